// The parts of a restore (engine/backup/restore.h): the backup's items as items.txt lists them, the
// restore's report lines, and its registry and file halves. Used by engine/backup/restore*.cpp only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/pass/item_kind.h"

// One line of items.txt: "<kind><TAB><path><TAB><where>", where is "registry.reg", the backup's
// counterpart "files\C\..." (with " (at the next restart)" when the file moves there at the next
// restart, " (removed at the next restart)" when it was copied there and leaves its place at the
// next restart), or "(recorded only)" for a link.
struct CBackupItem {
  ItemKind kind = ItemKind::kFile;  // any kind but kBackup
  std::string path;  // the key text; the key text, a backslash and the value name; the path
  std::string where;  // the third field, without either ending
  bool atNextRestart = false;         // " (at the next restart)"
  bool removedAtNextRestart = false;  // " (removed at the next restart)"
  std::size_t line = 0;  // where in items.txt the item begins (1 is the first line)
};

// The items of items.txt (ANSI text, each line ending in CR LF).
// A file that begins with the line kItemsHeader (engine/backup/backup.h) holds escaped fields: each
// line is the kind word and two fields, cut at its two TABs, each read with UnescapeItemField.
// A file without it was written before fields were escaped, and is read as then: the kind word is
// the text before the first TAB and where the text after the last one, so a registry name holding
// a TAB stays whole; a line that does not begin with a kind word and a TAB goes on the line before
// it (a registry name that holds a line break), joined with the CR LF that ended that line.
// Either way, lines before the first item, and items without their fields, are not items:
// *badLines receives their numbers. The first line that holds a NUL (a zero-filled tail: power
// lost), or in an escaped file a last line without its CR LF (half written), is where the file is
// damaged: nothing from there on is read, and *damagedLine (when given) receives its number (0
// for a whole file). A "file" line for a path listed before stands for that file in place of the
// earlier line (the removal wrote what became of it after all); one whose where is
// kNotRemovedWhere leaves the file out.
std::vector<CBackupItem> ParseBackupItems(const std::string& text,
                                          std::vector<std::size_t>* badLines,
                                          std::size_t* damagedLine = nullptr);

// The largest items.txt or registry.reg a restore reads: 256 MiB. A backup's files grow with what a
// pass removed, and even a removal that took a whole large software hive writes far less; the
// restore holds a file whole and its parse about three times as much again, which a 32-bit
// process can still hold at this size. A larger file is refused unread instead of running the
// process out of memory.
constexpr std::size_t kMaxRestoreFileBytes = std::size_t{256} << 20;

// errno EFBIG: the file is larger than the limit ReadWholeFile was given.
constexpr int kFileTooLarge = 27;

// A whole file's bytes ("rb"), at most limit of them; 0, kFileTooLarge for a larger file (bytes
// untouched), or the C runtime's errno.
int ReadWholeFile(const std::string& path, std::string* bytes,
                  std::size_t limit = kMaxRestoreFileBytes);

// Why a backup file could not be read: "cannot read <name>: errno <n>", or for one that is too
// large "<name> is larger than 256 MiB".
std::string ReadFailure(const std::string& name, int error);

// "Unable to restore from <folder> (<reason>)": the backup, or a part of it, cannot be read.
// Outcome kFailed as kind kBackup, counted in g_pass.failedCount.
void ReportBackupUnreadable(const std::string& folder, const std::string& reason);

// "Restored <kind> <path>", outcome kRestored.
void ReportRestored(ItemKind kind, const std::string& path);
// "Unable to restore <kind> <path> (<reason>)", outcome kFailed, counted in g_pass.failedCount.
void ReportNotRestored(ItemKind kind, const std::string& path, const std::string& reason);

// The items of kinds kRegistryKey and kRegistryValue, in items.txt order, from
// backupFolder\registry.reg.
void RestoreRegistryItems(const std::string& backupFolder,
                          const std::vector<const CBackupItem*>& items);

// The items of kinds kFolder, kFile and kLink, in items.txt order, from backupFolder\files.
void RestoreFileItems(const std::string& backupFolder,
                      const std::vector<const CBackupItem*>& items);
