// An in-memory registry and file tree behind IPlatform, for native tests.
//
// Registry: the five roots HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS
// and HKEY_CURRENT_CONFIG (HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\Software\Classes, as on
// Wine); key and value names compared without regard to letter case; subkeys enumerate in name
// order, values in creation order; typed values; keys that refuse access beyond a mask.
// Files: folders and files below drive letters ("C:\..."), case-blind names and "*" wildcards,
// read-only files, files in use, reparse-point folders, Windows errno values.
//
// Fault injection: InjectFault(call, path, code) makes the named call fail with code whenever it
// acts on path (compared without regard to letter case). Registry paths are written as a root
// name and the key path, "HKEY_LOCAL_MACHINE\Software\Example"; for calls on a value or a subkey
// name, the path is the key's path, a backslash and the name. A path ending in "*" names every
// path that begins with the rest ("C:\Logs\run.json.*" for a temporary file of a random name). Call names are the IPlatform method
// names ("RegOpenKeyExA", "RegDeleteKeyA", "CrtRemove", ...). A key under HKEY_CLASSES_ROOT may
// be named either way ("HKEY_CLASSES_ROOT\.x" or "HKEY_LOCAL_MACHINE\Software\Classes\.x").
// RegEnumKeyExA and RegEnumValueA fail on the key's path for every index, or on the key's path
// and one name for that name's index only. CrtFindFirst and FindFirstFileA fail on the searchPath
// or
// on its folder. Calls on a stream or search handle are named by the path it was opened on.
// OpenFileForWriting fails on folder\name or on the folder; ReplaceFileInFolder on folder\from.
//
// A handle to a key deleted since it was opened answers 1018 (ERROR_KEY_DELETED), as on Windows.
// RegOpenKeyExA and RegCreateKeyExA refuse a subkey path of more than 260 characters with 234, as
// the ANSI calls do: deep trees are reached relative to an open parent.
// The environment for ExpandEnvironmentStringsA is empty until SetEnvironment fills it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

class CMemoryPlatform : public IPlatform {
 public:
  CMemoryPlatform();
  ~CMemoryPlatform() override;

  // ---- Registry fixtures (every missing parent key is created) ----
  void AddKey(RegKey root, const std::string& path);
  void SetString(RegKey root, const std::string& path, const std::string& name,
                 const std::string& value, std::uint32_t type = kRegSz);
  void SetDword(RegKey root, const std::string& path, const std::string& name,
                std::uint32_t value);
  void SetBinary(RegKey root, const std::string& path, const std::string& name,
                 const std::string& bytes, std::uint32_t type = kRegBinary);
  bool KeyExists(RegKey root, const std::string& path) const;
  bool ValueExists(RegKey root, const std::string& path, const std::string& name) const;
  // Subkey names and value names of a key, in enumeration order (empty when missing).
  std::vector<std::string> SubkeyNames(RegKey root, const std::string& path) const;
  std::vector<std::string> ValueNames(RegKey root, const std::string& path) const;
  // An open of this key asking for more than allowedMask fails with 5.
  void RestrictAccess(RegKey root, const std::string& path, std::uint32_t allowedMask);

  // ---- File fixtures (every missing parent folder is created) ----
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& contents = std::string());
  void SetReadOnly(const std::string& path, bool readOnly);
  // remove of a file in use fails with EACCES, as for a file held open without delete sharing.
  void SetInUse(const std::string& path, bool inUse);
  // Deletion of path is refused for lack of rights: remove and rename give EACCES, and
  // ProbeDeleteAccessA gives 5; the file can still be read. The next restart (which runs with
  // every right) can still remove it.
  void SetDeleteDenied(const std::string& path, bool denied);
  // Makes path a folder that is a reparse point (a junction or directory link) to target: its
  // listing shows target's entries, and _rmdir removes only the link.
  void AddFolderLink(const std::string& path, const std::string& target);
  // Makes root (a drive "U:" or a share "\\localhost\C$") stand for the folder target ("C:\Users",
  // "C:"): every path below root reaches the same files as below target. A drive's final path is
  // the target's, as for a drive made with subst; a share's keeps the share's name.
  void AddRootAlias(const std::string& root, const std::string& target);
  // The operations MoveFileExA recorded for the next restart, in order: (existing, new name), the
  // new name empty for a removal.
  std::vector<std::pair<std::string, std::string>> RestartOperations() const;
  // The next restart: no file is in use any more, then the recorded operations run in order, as
  // the session manager runs them (a folder that is not empty stays; an operation that cannot be
  // done is dropped), and the record is emptied.
  void Restart();
  bool PathExists(const std::string& path) const;
  bool IsFolder(const std::string& path) const;
  std::string FileContents(const std::string& path) const;
  // Every path below and including folder, sorted; folders end in a backslash.
  std::vector<std::string> ListTree(const std::string& folder) const;
  void SetEnvironment(const std::string& name, const std::string& value);
  // A file's last-write time (kept by renames and by CopyFileA; 0 unless set).
  void SetModifiedTime(const std::string& path, std::uint64_t modified);
  std::uint64_t ModifiedTime(const std::string& path) const;
  bool IsReadOnly(const std::string& path) const;
  // Names as on a double-byte ANSI code page (932): RegQueryInfoKeyA counts their lengths in
  // characters, a lead byte and its trail byte being one, while the enumeration calls still need
  // room for every byte. Off by default (one byte, one character, as on Windows-1252).
  void SetDoubleByteNames(bool on);

  // ---- The UTF-8 code page ----
  // Names as in code page 65001 (the process's ANSI code page when its manifest asks for UTF-8):
  // RegQueryInfoKeyA counts their lengths in UTF-16 units, while a unit takes up to three bytes.
  // Off by default; it takes precedence over SetDoubleByteNames.
  void SetUtf8Names(bool on);

  // ---- Owners, links at any step, and elevation (the tool's own folders and files) ----
  // Whether the process stands for one that runs elevated or as the local system account (off by
  // default: a plain user's run).
  void SetElevated(bool elevated);
  // Who may change path: whether its owner is SYSTEM, Administrators or TrustedInstaller, and
  // whether another account may write to it. Fixture files and folders are owned by
  // Administrators and writable by no one else until this is called.
  void SetPathTrust(const std::string& path, bool ownerIsAdministrative, bool othersMayWrite);
  // Makes path owned by the account the process runs as, with write rights for that account,
  // SYSTEM and Administrators alone (a user's own documents folder).
  void SetPathOwnedByRunningAccount(const std::string& path);
  // Makes path a file that is a reparse point (a symbolic link) to the file target: opens, reads
  // and writes by path reach target, unless the caller refuses a link at the last name.
  void AddFileLink(const std::string& path, const std::string& target);
  // Whether the folder at path was made by MakeOwnFolder with the protected descriptor, and
  // whether that descriptor named Administrators as the owner (an elevated process) rather than
  // the user.
  bool HasOwnDescriptor(const std::string& path) const;
  bool OwnDescriptorIsAdministrative(const std::string& path) const;

  // ---- Other users' registries ----
  // HKEY_USERS holds what the tests put there and the hives loaded into it. A hive file is a file
  // of the file tree with a stored registry tree behind it: RegLoadUserHiveA copies that tree to
  // HKEY_USERS\name, RegUnLoadUserHiveA writes the tree back to the file, as Windows does, and
  // refuses with 5 while any handle is open in the hive (Windows' rule; Wine's is only the root's).
  // Unloading a name that is no hive deletes that key with everything below it, as Wine does.
  // The stored tree of the file at file becomes a copy of the key root\path with everything
  // below it (the file is made, or its stored tree replaced), as RegSaveKeyA writes one.
  void SaveHiveFile(RegKey root, const std::string& path, const std::string& file);
  // Whether the account holds SeBackupPrivilege and SeRestorePrivilege (held by default, not
  // enabled until EnableHivePrivileges; taking them away disables them).
  void SetHivePrivilegesHeld(bool held);
  // The account the process runs as (default "S-1-5-21-0-0-0-1000", Wine's user); "S-1-5-18"
  // stands for the local system account.
  void SetRunningAccount(const std::string& sid);
  // The names loaded as hives under HKEY_USERS now, in name order.
  std::vector<std::string> LoadedHiveNames() const;

  // ---- Faults and bookkeeping ----
  void InjectFault(const std::string& call, const std::string& path, long code);
  void ClearFaults();
  // Registry keys, streams and searches open now (a leak check for tests).
  int OpenHandleCount() const;
  // Every call made so far, as "CallName path" lines, for tests that check what was touched.
  const std::vector<std::string>& CallLog() const;
  void ClearCallLog();

  // ---- IPlatform ----
  long RegOpenKeyExA(RegKey key, const std::string& subKey, std::uint32_t options,
                     std::uint32_t samDesired, RegKey* result) override;
  long RegCreateKeyExA(RegKey key, const std::string& subKey, std::uint32_t samDesired,
                       RegKey* result) override;
  long RegCloseKey(RegKey key) override;
  long RegQueryInfoKeyA(RegKey key, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLen,
                        std::uint32_t* values, std::uint32_t* maxValueNameLen,
                        std::uint32_t* maxValueLen) override;
  long RegEnumKeyExA(RegKey key, std::uint32_t index, char* name,
                     std::uint32_t* nameLen) override;
  long RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameLen,
                     std::uint32_t* type, std::uint8_t* data,
                     std::uint32_t* dataSize) override;
  long RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* type,
                        std::uint8_t* data, std::uint32_t* dataSize) override;
  long RegSetValueExA(RegKey key, const std::string& valueName, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t dataSize) override;
  long RegDeleteValueA(RegKey key, const std::string& valueName) override;
  long RegDeleteKeyA(RegKey key, const std::string& subKey) override;
  std::uint32_t ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                          std::uint32_t size) override;
  int CrtAccess(const std::string& path, int mode) override;
  int CrtChmod(const std::string& path, int mode) override;
  int CrtRemove(const std::string& path) override;
  int CrtRmdir(const std::string& path) override;
  int CrtMkdir(const std::string& path) override;
  int CrtRename(const std::string& from, const std::string& to) override;
  int CrtStat(const std::string& path, StatInfo* info) override;
  int CrtFindFirst(const std::string& searchPath, FindEntry* entry, FindHandle* handle) override;
  int CrtFindNext(FindHandle handle, FindEntry* entry) override;
  int CrtFindClose(FindHandle handle) override;
  int CrtFopen(const std::string& path, const std::string& mode, FileStream* stream) override;
  int CrtFseek(FileStream stream, long offset, int origin) override;
  long CrtFtell(FileStream stream) override;
  std::size_t CrtFread(void* buffer, std::size_t size, FileStream stream) override;
  int CrtFputs(const std::string& text, FileStream stream) override;
  int CrtFwrite(const std::string& bytes, FileStream stream) override;
  int CrtFflush(FileStream stream) override;
  int CrtFclose(FileStream stream) override;
  bool FindFirstFileA(const std::string& searchPath, FindEntry* entry, FindHandle* handle) override;
  bool FindNextFileA(FindHandle handle, FindEntry* entry) override;
  bool FindClose(FindHandle handle) override;
  bool GetFileAttributesA(const std::string& path, std::uint32_t* attributes) override;
  bool GetFileIdentityA(const std::string& path, FileIdentity* identity) override;
  long MoveFileExA(const std::string& existing, const std::string& newName,
                   std::uint32_t flags) override;
  long CopyFileA(const std::string& existing, const std::string& newName,
                 bool failIfExists) override;
  bool IsElevated() override;
  int MakeOwnFolder(const std::string& path) override;
  int ReadPathTrust(const std::string& path, PathTrust* trust) override;
  int OpenFileForWriting(const std::string& folder, const std::string& name, WriteOpening how,
                         FileStream* stream) override;
  int ReplaceFileInFolder(const std::string& folder, const std::string& from,
                          const std::string& to) override;
  std::string UnguessableName() override;

  // ---- Why a file cannot be removed ----
  long ProbeDeleteAccessA(const std::string& path) override;

  // ---- Durability ----
  // A file's bytes as the disk holds them: as of its last CrtCommit or CommitFileA (a fixture's
  // file counts as on the disk; a file written and never committed holds nothing there).
  std::string DurableContents(const std::string& path) const;
  // Power lost: every file keeps its size, but only its bytes on the disk; the rest reads as
  // zeros, as a file system that recorded the size but not the data leaves it. Open streams end.
  void LosePower();
  int CrtCommit(FileStream stream) override;
  long CommitFileA(const std::string& path) override;

  // ---- Names the code page cannot hold ----
  // Stands for a process in code page 1252 on a system that holds names whole: a name or string
  // with a character beyond Latin-1 (code point 0x100 or more; fixtures write names in UTF-8) does
  // not convert, and the calls hand on its lossy form as IPlatform says, each such character a
  // '?'. Other names come back as they are. Off by default.
  void SetNamesOutsideCodePage(bool on);
  bool NamesMayNotConvert() override;
  long ExpandEnvironmentTextA(const std::string& src, std::string* expanded) override;
  // ---- Other users' registries ----
  std::string RunningAccountSid() override;
  bool RunsAsLocalSystem() override;
  long EnableHivePrivileges() override;
  long RegLoadUserHiveA(const std::string& name, const std::string& path) override;
  long RegUnLoadUserHiveA(const std::string& name) override;

 private:
  // A link (a folder link when folder) at path to target: the fixture behind AddFolderLink and
  // AddFileLink.
  void AddLink(const std::string& path, const std::string& target, bool folder);
  int WriteStream(const char* call, const std::string& text, FileStream stream);

  struct State;
  std::unique_ptr<State> state_;
};
