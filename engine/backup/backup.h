// The backup of a really-remove pass: everything the pass removes is written here first, so that
// it can be put back (engine/backup/restore.h) and, for the registry, imported by the system's
// registry editor. A search pass makes no backup.
//
// The backup folder is "<root>\QZRemove Backup\<yyyy-mm-dd hh.mm.ss>" (local time), where root is
// g_run.backupRoot (the log's folder; empty: no backups, as in engine tests that do not ask for
// them). It is made when the pass first removes something (" (2)", " (3)"... are appended when a
// folder of that name exists already) and holds:
//   registry.reg  every removed registry key and value as it was just before its removal, in the
//                 registry editor's format (engine/regfile/reg_file.h): a key tree parents first,
//                 one section per key with all its values; a value removed on its own as a section
//                 of its key with that value alone.
//   items.txt     a first line kItemsHeader, then one line per backed-up item, in the order
//                 removed (ANSI text, CRLF):
//                   registry key<TAB><key text><TAB>registry.reg
//                   registry value<TAB><key text>\<value name><TAB>registry.reg
//                   file<TAB><path><TAB>files\<drive>\<path below the drive>
//                   file<TAB><path><TAB>files\<drive>\<path below the drive> (at the next restart)
//                   file<TAB><path><TAB>files\<drive>\<path below the drive> (removed at the next restart)
//                   file<TAB><path><TAB>(not removed)
//                   folder<TAB><path><TAB>files\<drive>\<path below the drive>
//                   link<TAB><path><TAB>(recorded only)
//                 Each field is written with EscapeItemField, so a name that holds a TAB or a line
//                 break stays one field of one line. A file's line is written before the file
//                 moves; when it does not go as that line says (it vanished, a removal failed,
//                 it waits for the restart), a later line for the same path says what became of
//                 it, and a restore reads the last line of a path ("(not removed)": nothing).
//                 The i-th "registry key" or "registry value" line belongs to the i-th section of
//                 registry.reg.
//   files\        every removed file, moved there under its drive letter and full path (a share's
//                 files under UNC\<server>\<share>)
//                 ("C:\Program Files\The Quazium\Quazapp.exe" as
//                 "files\C\Program Files\The Quazium\Quazapp.exe"): by rename on the same volume,
//                 which keeps its attributes and modification time, else copied (CopyFileA keeps
//                 them too) and then removed. Each removed folder is made there too, empty but for
//                 what was in it, so that a restore makes it again. A file that a running program
//                 holds is copied there now and removed at the next restart ("(removed at the
//                 next restart)": until then it is still at its place), or, when it cannot be
//                 read, recorded to move there at the next restart ("(at the next restart)"). A
//                 folder link (reparse point) is recorded in items.txt, never followed or copied.
//   README.txt    how to restore.
// "QZRemove Backup" and every folder below it are made with the tool's own descriptor; an existing
// "QZRemove Backup" is used only when it can be trusted (engine/folders/own_folders.h), else its
// refusal is told once ("The folder <folder> cannot be trusted (<reason>)") and no item needing a
// backup is removed. The backup's files are new files, opened so that no link is followed.
// An item is removed only after its backup has been written and is on the disk (CommitPassBackup:
// registry.reg, then items.txt, each written through to the disk; a file's copy on another volume
// is written through too, CommitFileA). A key tree's records are written for a group of keys and
// go to the disk once, before the first key of the group goes
// (engine/removal/registry_key_tree.cpp). When that fails (the folder cannot be made, a write or a
// commit fails, a value cannot be read), the item is not removed and its line says "backup failed".
#pragma once

#include <string>

#include "engine/registry/registry_names.h"
#include "platform/platform.h"

constexpr char kBackupFailed[] = "backup failed";

// The endings of a file's "where" in items.txt: it moves into the backup at the next restart, or
// it was copied there and is removed from its place at the next restart.
constexpr char kMovedAtRestartSuffix[] = " (at the next restart)";
constexpr char kRemovedAtRestartSuffix[] = " (removed at the next restart)";

// The first line of items.txt: the fields of the lines below it are escaped (EscapeItemField). A
// file without it was written before fields were escaped, and is read as it was then.
constexpr char kItemsHeader[] =
    "QZRemove items, version 2: in a field, %XX is the byte XX, for a control character or %";

// The "where" of a file's later line when the file did not leave its place after all.
constexpr char kNotRemovedWhere[] = "(not removed)";

// An items.txt field: every byte below 0x20, 0x7F and % written as % and two upper-case
// hexadecimal digits ("a%b<TAB>" gives "a%25b%09"); every other byte as it is, so paths read as
// they are. No such byte is ever the trail byte of a double-byte character, so the bytes of a
// double-byte code page are never split.
std::string EscapeItemField(const std::string& text);
// The text of a field; false for a field that EscapeItemField cannot have written (a raw control
// character, a % not followed by two upper-case digits, an escape of a byte that is written as
// it is).
bool UnescapeItemField(const std::string& field, std::string* text);

// Puts on the disk every record written since the last call (registry.reg, then items.txt);
// the removal of a recorded item waits for it. False when that fails: the backup is then broken
// and nothing more is removed into it.
bool CommitPassBackup();

// The line that ends a really-remove pass that made a backup, followed by the backup's folder.
constexpr char kBackupLine[] = "Backup of the removed items: ";

// True when the pass keeps a backup of what it removes: really-remove mode and a backup root.
bool BackupsKept();

// The backup of key (open with KEY_QUERY_VALUE, counts as QueryKeyCounts gave them): its section
// with every value, and its items.txt line, handed to the system; the caller commits them
// (CommitPassBackup) before the key goes. False when they could not be written whole.
bool BackUpKey(RegKey key, const std::string& keyText, const CKeyCounts& counts);

// The backup of one value of key before it is removed on its own: a section of keyText with that
// value alone, and its items.txt line, on the disk. False when it could not be written whole.
bool BackUpValue(RegKey key, const std::string& keyText, const std::string& valueName);

// What became of a file handed to BackUpAndRemoveFile.
enum class FileBackupOutcome {
  kRemoved,      // in the backup now, gone from its place
  kVanished,     // it was gone already (ENOENT)
  kAtRestart,    // held by a running program: its backup is made (or will be, at the restart) and
                 // it is recorded for removal at the next restart
  kFailed,       // not removed: *error holds the errno of the removal, or 0 when the backup failed
};

// Removes the file at path into the backup (see above). error receives the errno that kept it.
FileBackupOutcome BackUpAndRemoveFile(const std::string& path, int* error);

// Records a folder about to be removed (its counterpart below files\, and its items.txt line);
// isLink: a link, recorded only. False when the record could not be made.
bool BackUpFolder(const std::string& path, bool isLink);

// Where a pass whose log lives in logFolder keeps its backups: beside the log, or, for a run
// without a log folder, in "%ProgramData%\QZRemove" (empty when even that cannot be named: the
// pass then keeps no backup).
std::string BackupRootFor(const std::string& logFolder);

// The pass's end: closes the backup's files. Returns the backup folder, or the empty text when the
// pass made none. A new pass starts a new backup.
std::string FinishPassBackup();

// The backup's counterpart of a file or folder path, below the backup folder: "C:\A\b.txt" gives
// "files\C\A\b.txt", a share's "\\server\share\b.txt" gives "files\UNC\server\share\b.txt".
// Empty for a path that is neither (not absolute).
std::string BackupRelativePath(const std::string& path);

// The path that a backup's counterpart stands for: the inverse of BackupRelativePath ("files\C\A"
// gives "C:\A"); empty when relative is not such a counterpart.
std::string PathOfBackupCounterpart(const std::string& relative);
