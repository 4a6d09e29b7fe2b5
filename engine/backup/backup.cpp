// The backup of a really-remove pass; see backup.h for its layout.
#include "engine/backup/backup.h"

#include <cstdio>
#include <vector>

#include "engine/folders/folder_paths.h"
#include "engine/folders/held_file.h"
#include "engine/folders/own_folders.h"
#include "engine/pass/local_time.h"
#include "engine/pass/pass_state.h"
#include "engine/regfile/reg_file.h"
#include "engine/registry/growing_buffer.h"
#include "engine/registry/value_bytes.h"
#include "platform/handles.h"

namespace {

constexpr int kExdev = 18;  // rename across volumes

const char kReadme[] =
    "This folder holds what The Quazium Removal Tool removed in one pass, as it was just before\r\n"
    "its removal.\r\n"
    "\r\n"
    "registry.reg  the removed registry keys and values. Double-click it (or run\r\n"
    "              regedit /s registry.reg) to put the registry entries back.\r\n"
    "files         the removed files and folders, below their drive letter and full path.\r\n"
    "items.txt     every removed item, in the order removed, and where its backup is.\r\n"
    "\r\n"
    "To put everything back (registry entries, files and folders), run\r\n"
    "    QZRemove.exe /restore \"<this folder>\"\r\n"
    "The restore never overwrites: what exists again at its place stays and is reported.\r\n";

// Added to README.txt when the pass covered every user.
const char kReadmeUsers[] =
    "\r\n"
    "Other users' registry entries are under HKEY_USERS\\<the user's SID> in registry.reg.\r\n"
    "A double-click on registry.reg reaches only the users who are logged on; the restore\r\n"
    "(QZRemove.exe /restore) reaches every user: it loads the registry of a user who is not\r\n"
    "logged on and unloads it again.\r\n";

// This pass's backup: its folder (also in g_pass.backupFolder) and its open files.
struct CPassBackup {
  std::string folder;
  CFileStream registry;  // registry.reg, binary
  CFileStream items;     // items.txt, binary
  bool broken = false;   // a write failed: nothing more can be trusted to it
  // Written since the last CommitPassBackup: only a file written to is committed.
  bool registryUncommitted = false;
  bool itemsUncommitted = false;
};
CPassBackup g_backup;

// Value names and data of the keys being backed up; they only grow.
std::vector<char> g_nameBuffer;
std::vector<char> g_dataBuffer;

std::string FolderStamp() {
  std::tm local{};
  if (!LocalTimeOf(g_ui->CalendarTime(), &local)) return "backup";
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d.%02d.%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Writes bytes to the stream and hands them to the system; CommitPassBackup puts them on the disk.
bool WriteFlushed(const CFileStream& stream, const std::string& bytes) {
  return g_platform->CrtFwrite(bytes, stream.Get()) == 0 &&
         g_platform->CrtFflush(stream.Get()) == 0;
}

// Opens folder\name, a new file, for writing; never through a link (IPlatform::OpenFileForWriting).
bool CreateNewFile(const std::string& folder, const std::string& name, CFileStream* stream) {
  return g_platform->OpenFileForWriting(folder, name, WriteOpening::kCreateNew, stream->Put()) ==
         0;
}

bool WriteWholeFile(const std::string& folder, const std::string& name,
                    const std::string& bytes) {
  CFileStream stream;
  return CreateNewFile(folder, name, &stream) && WriteFlushed(stream, bytes);
}

// The pass's backup folder with its files open, made at the first need; false when it cannot be.
bool EnsureBackup() {
  if (g_backup.broken) return false;
  if (!g_backup.folder.empty()) return true;
  const std::string base = g_run.backupRoot + "\\QZRemove Backup";
  if (MakeOwnFolderWithParents(base) != 0) return false;
  // Where other accounts could redirect or change the backup, no backup is made: every item that
  // needs one stays where it is. The refusal is told once.
  const std::string reason = UntrustedReason(base);
  if (!reason.empty()) {
    AppendResult(UntrustedFolderLine(base, reason));
    g_backup.broken = true;
    return false;
  }
  // Each backup folder is new, made with the tool's own descriptor: nothing in it can be a link
  // that another account planted.
  const std::string stamp = FolderStamp();
  std::string folder = base + "\\" + stamp;
  int error = g_platform->MakeOwnFolder(folder);
  for (int n = 2; error == kEexist && n < 100; ++n) {
    folder = base + "\\" + stamp + " (" + std::to_string(n) + ")";
    error = g_platform->MakeOwnFolder(folder);
  }
  if (error != 0) return false;
  g_backup.folder = folder;
  g_pass.backupFolder = folder;
  const std::string readme = g_run.allUsers ? std::string(kReadme) + kReadmeUsers : kReadme;
  if (!WriteWholeFile(folder, "README.txt", readme) ||
      !CreateNewFile(folder, "registry.reg", &g_backup.registry) ||
      !WriteFlushed(g_backup.registry, RegFileHeader()) ||
      !CreateNewFile(folder, "items.txt", &g_backup.items) ||
      !WriteFlushed(g_backup.items, std::string(kItemsHeader) + "\r\n")) {
    g_backup.broken = true;
    return false;
  }
  g_backup.registryUncommitted = true;
  g_backup.itemsUncommitted = true;
  return true;
}

bool WriteItemLine(ItemKind kind, const std::string& path, const std::string& where) {
  const std::string line = std::string(KindWord(kind)) + "\t" + EscapeItemField(path) + "\t" +
                           EscapeItemField(where) + "\r\n";
  if (!WriteFlushed(g_backup.items, line)) {
    g_backup.broken = true;
    return false;
  }
  g_backup.itemsUncommitted = true;
  return true;
}

// A later line for a file that says what became of it after all (see restore_parts.h): written
// when the file did not go as its first line said, so that a restore does not look for it.
void SupersedeFileLine(const std::string& path, const std::string& where) {
  if (!g_backup.broken) WriteItemLine(ItemKind::kFile, path, where);
}

// One registry item: its section in registry.reg, then its line in items.txt.
bool WriteRegistryItem(const CRegFileKey& section, ItemKind kind, const std::string& path) {
  if (!RegFileWritesExactly(section) || !EnsureBackup()) return false;
  if (!WriteFlushed(g_backup.registry, RegFileKeySection(section))) {
    g_backup.broken = true;
    return false;
  }
  g_backup.registryUncommitted = true;
  return WriteItemLine(kind, path, "registry.reg");
}

// The value at index of key, read whole into value; false when it cannot be read (or is gone).
bool ReadValueAt(RegKey key, std::uint32_t index, const CKeyCounts& counts, CRegFileValue* value) {
  GrowForName(g_nameBuffer, counts.longestValueName);
  GrowForData(g_dataBuffer, counts.longestData);
  std::uint32_t nameLength = 0;
  CValueBytes bytes;
  if (ReadValueBytesAt(key, index, g_nameBuffer, &nameLength, g_dataBuffer, kNoDataLimit,
                       &bytes) != kErrorSuccess) {
    return false;
  }
  value->name.assign(g_nameBuffer.data(), nameLength);
  value->type = bytes.type;
  value->data.assign(g_dataBuffer.data(), bytes.size);
  return true;
}

}  // namespace

bool BackupsKept() { return ReallyRemove() && !g_run.backupRoot.empty(); }

bool BackUpKey(RegKey key, const std::string& keyText, const CKeyCounts& counts) {
  CRegFileKey section;
  section.keyText = keyText;
  for (std::uint32_t index = 0; index < counts.values; ++index) {
    CRegFileValue value;
    if (!ReadValueAt(key, index, counts, &value)) return false;  // an unreadable value
    section.values.push_back(std::move(value));
  }
  return WriteRegistryItem(section, ItemKind::kRegistryKey, keyText);
}

bool BackUpValue(RegKey key, const std::string& keyText, const std::string& valueName) {
  CRegFileValue value;
  value.name = valueName;
  CValueBytes bytes;
  if (ReadValueBytes(key, valueName, g_dataBuffer, &bytes) != kErrorSuccess) return false;
  value.type = bytes.type;
  value.data.assign(g_dataBuffer.data(), bytes.size);
  CRegFileKey section;
  section.keyText = keyText;
  section.values.push_back(value);
  // A value removed on its own goes at once: its record goes to the disk now.
  return WriteRegistryItem(section, ItemKind::kRegistryValue, keyText + "\\" + valueName) &&
         CommitPassBackup();
}

FileBackupOutcome BackUpAndRemoveFile(const std::string& path, int* error) {
  *error = 0;
  const std::string relative = BackupRelativePath(path);
  if (relative.empty() || !EnsureBackup()) return FileBackupOutcome::kFailed;
  const std::string target = g_backup.folder + "\\" + relative;
  if (MakeOwnFolderWithParents(ParentFolderOf(target)) != 0) return FileBackupOutcome::kFailed;

  // The file's line is on the disk before the file moves: after a crash at any point a restore
  // finds every file that left its place. When the file does not go after all, a later line
  // says so.
  if (!WriteItemLine(ItemKind::kFile, path, relative) || !CommitPassBackup())
    return FileBackupOutcome::kFailed;

  // On the same volume a rename is the backup and the removal at once.
  const int renamed = g_platform->CrtRename(path, target);
  if (renamed == 0) return FileBackupOutcome::kRemoved;
  if (renamed == kEnoent) {
    SupersedeFileLine(path, kNotRemovedWhere);
    return FileBackupOutcome::kVanished;
  }
  if (renamed != kExdev && renamed != kEacces) {
    SupersedeFileLine(path, kNotRemovedWhere);
    *error = renamed;
    return FileBackupOutcome::kFailed;
  }

  // Another volume, or a file a running program holds: a copy first, on the disk before the
  // original goes.
  if (g_platform->CopyFileA(path, target, true) == kErrorSuccess) {
    const auto dropCopy = [&target]() {
      g_platform->CrtChmod(target, kModeReadWrite);  // the copy keeps a read-only attribute
      g_platform->CrtRemove(target);
    };
    if (g_platform->CommitFileA(target) != kErrorSuccess) {
      dropCopy();
      SupersedeFileLine(path, kNotRemovedWhere);
      return FileBackupOutcome::kFailed;
    }
    g_platform->CrtChmod(path, kModeReadWrite);
    const int removed = g_platform->CrtRemove(path);
    if (removed == 0 || removed == kEnoent) return FileBackupOutcome::kRemoved;
    *error = removed;
    // Until the restart the file is still at its place: its line says so before the restart is
    // asked for, so that a restore does not take it for one that is back.
    // Only a file that another program holds waits for the restart; one the account may not
    // delete stays.
    if (removed == kEacces && HeldByAnotherProgram(path) &&
        WriteItemLine(ItemKind::kFile, path, relative + kRemovedAtRestartSuffix) &&
        CommitPassBackup() &&
        g_platform->MoveFileExA(path, std::string(), kMoveFileDelayUntilReboot) == 0) {
      return FileBackupOutcome::kAtRestart;
    }
    // The file stays, and nothing of it stays in the backup.
    dropCopy();
    SupersedeFileLine(path, kNotRemovedWhere);
    return FileBackupOutcome::kFailed;
  }
  // A held file that cannot even be read moves into the backup at the next restart (not one that
  // the account may not move).
  if (renamed == kEacces && HeldByAnotherProgram(path) &&
      WriteItemLine(ItemKind::kFile, path, relative + kMovedAtRestartSuffix) &&
      CommitPassBackup() &&
      g_platform->MoveFileExA(path, target, kMoveFileDelayUntilReboot) == 0) {
    *error = renamed;
    return FileBackupOutcome::kAtRestart;
  }
  // Held: it stays (errno 13). On another volume its copy failed: its backup failed.
  SupersedeFileLine(path, kNotRemovedWhere);
  *error = renamed == kExdev ? 0 : renamed;
  return FileBackupOutcome::kFailed;
}

bool BackUpFolder(const std::string& path, bool isLink) {
  if (!EnsureBackup()) return false;
  if (isLink) return WriteItemLine(ItemKind::kLink, path, "(recorded only)") && CommitPassBackup();
  const std::string relative = BackupRelativePath(path);
  if (relative.empty() || MakeOwnFolderWithParents(g_backup.folder + "\\" + relative) != 0)
    return false;
  return WriteItemLine(ItemKind::kFolder, path, relative) && CommitPassBackup();
}

bool CommitPassBackup() {
  if (g_backup.broken) return false;
  // registry.reg first: a registry line of items.txt on the disk has its section there too.
  if (g_backup.registryUncommitted) {
    if (g_platform->CrtCommit(g_backup.registry.Get()) != 0) {
      g_backup.broken = true;
      return false;
    }
    g_backup.registryUncommitted = false;
  }
  if (g_backup.itemsUncommitted) {
    if (g_platform->CrtCommit(g_backup.items.Get()) != 0) {
      g_backup.broken = true;
      return false;
    }
    g_backup.itemsUncommitted = false;
  }
  return true;
}

// ---- items.txt fields ----

std::string EscapeItemField(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

bool UnescapeItemField(const std::string& field, std::string* text) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(field[i]);
    if (byte < 0x20 || byte == 0x7F) return false;  // written escaped, never as it is
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int high = digit(field[i + 1]);
    const int low = digit(field[i + 2]);
    if (high < 0 || low < 0) return false;
    const char decoded = static_cast<char>(high * 16 + low);
    const unsigned char value = static_cast<unsigned char>(decoded);
    if (value >= 0x20 && value != 0x7F && decoded != '%') return false;  // one text, one form
    out += decoded;
    i += 2;
  }
  *text = std::move(out);
  return true;
}

std::string BackupRootFor(const std::string& logFolder) {
  return logFolder.empty() ? ToolDataFolder() : logFolder;
}

std::string FinishPassBackup() {
  const std::string folder = g_backup.folder;
  g_backup = CPassBackup{};
  return folder;
}

std::string BackupRelativePath(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) return "files\\" + path.substr(0, 1) + path.substr(2);
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '?' && path[2] != '.')
    return "files\\UNC\\" + path.substr(2);
  return std::string();
}

std::string PathOfBackupCounterpart(const std::string& relative) {
  const std::string files = "files\\";
  if (relative.compare(0, files.size(), files) != 0) return std::string();
  const std::string rest = relative.substr(files.size());
  if (rest.compare(0, 4, "UNC\\") == 0 && rest.size() > 4) return "\\\\" + rest.substr(4);
  if (rest.size() >= 2 && rest[1] == '\\') return rest.substr(0, 1) + ":" + rest.substr(1);
  return std::string();
}
