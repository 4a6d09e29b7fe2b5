// Folders the tool writes into: the log's folder, "%ProgramData%\QZRemove", "QZRemove Backup",
// each backup folder and a report's folder. A folder the tool makes gets a protected descriptor
// of its own (see IPlatform::MakeOwnFolder), so nothing is inherited from the folder above, where
// other accounts may be allowed to write (all users may add to "%ProgramData%"). A folder that
// exists already is used only when no one else can redirect or change it: it is not a link, and,
// when the tool runs elevated or as the local system account, its owner is SYSTEM, Administrators
// or TrustedInstaller and no other account may write to it. The same rule as the system's own
// rollback folder follows.
#pragma once

#include <string>

// Why the existing folder (or file) at path cannot be trusted, or the empty text when it can:
// "it is a link", "its owner is not SYSTEM, Administrators or TrustedInstaller", "another
// account may write to it", "its security cannot be read (errno <n>)". A missing path gives
// "it does not exist".
// owners: whose folders an elevated run writes into. Besides SYSTEM, Administrators and
// TrustedInstaller, those of the account the tool runs as: its own documents folder (the log's
// folder when no other is named), and a "QZRemove Backup" that an earlier version made there with
// the documents folder's permissions. No other account can change such a folder; the account's
// own programs that run without elevation could, which is why nothing is ever written there
// through a link. A backup to restore from must have been written by an administrator.
enum class TrustedOwners { kAdministrativeOrRunningAccount, kAdministrative };
std::string UntrustedReason(const std::string& path,
                            TrustedOwners owners = TrustedOwners::kAdministrativeOrRunningAccount);

// "The folder <folder> cannot be trusted (<reason>)".
std::string UntrustedFolderLine(const std::string& folder, const std::string& reason);

// Makes folder and every missing folder above it, each with the tool's own descriptor. Either
// separator counts; trailing ones are ignored. 0 when the folder exists afterwards, else the errno
// of the step that failed (EEXIST when a file has the name of the folder or of one above it).
int MakeOwnFolderWithParents(const std::string& folder);

// Makes folder (and the folders above it) as MakeOwnFolderWithParents does and checks that the
// folder, made now or found, can be trusted. Returns the empty text when the tool may write into
// it, else the one line that says why not: "The folder <folder> cannot be trusted (<reason>)", or
// "Unable to create the <what> <folder> (errno <n>)" (what: "folder", "log folder", ...).
std::string PrepareOwnFolder(const std::string& folder, const std::string& what = "folder");

// Whether a backup folder may be restored from: when the tool runs elevated or as the local system
// account, the folder, its items.txt and its registry.reg (those that exist) must not be links,
// must be owned by SYSTEM or Administrators (or TrustedInstaller) and writable by no other
// account, else anyone could forge what the restore writes with the tool's rights. A plain user's
// run restores only what that user may write anyway: always true.
bool WrittenByAdministrator(const std::string& backupFolder);
