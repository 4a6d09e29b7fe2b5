// The file half of a restore: the folders the pass removed made again, parents first, then each
// file copied back from the backup's files\ folder; nothing is overwritten, and nothing is written
// through a link.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/backup/backup.h"
#include "engine/backup/restore.h"
#include "engine/backup/restore_parts.h"
#include "engine/folders/folder_paths.h"
#include "engine/folders/protected_folders.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

constexpr long kErrorFileExists = 80;

// The number of backslashes in path (never a trail byte of a double-byte character).
std::size_t Depth(const std::string& path) {
  std::size_t depth = 0;
  for (std::size_t at = FindAnsi(path, "\\"); at != std::string::npos;
       at = FindAnsi(path, "\\", at + 1)) {
    ++depth;
  }
  return depth;
}

bool Attributes(const std::string& path, std::uint32_t* attributes) {
  return g_platform->GetFileAttributesA(path, attributes);
}

// "a link stands at <folder>" for the nearest folder above path that is a link (a junction, a
// directory link), or the empty text: a restore never makes folders or copies files through one.
std::string LinkOnTheWay(const std::string& path) {
  for (std::string folder = ParentFolderOf(path); !folder.empty();
       folder = ParentFolderOf(folder)) {
    std::uint32_t attributes = 0;
    if (Attributes(folder, &attributes) && (attributes & kAttrReparsePoint) != 0)
      return "a link stands at " + folder;
  }
  return std::string();
}

// True when the two files hold the same bytes; false when they differ or one cannot be read.
bool SameBytes(const std::string& a, const std::string& b) {
  StatInfo statA;
  StatInfo statB;
  if (g_platform->CrtStat(a, &statA) != 0 || g_platform->CrtStat(b, &statB) != 0 ||
      statA.isFolder || statB.isFolder || statA.size != statB.size) {
    return false;
  }
  CFileStream streamA;
  CFileStream streamB;
  if (g_platform->CrtFopen(a, "rb", streamA.Put()) != 0 ||
      g_platform->CrtFopen(b, "rb", streamB.Put()) != 0) {
    return false;
  }
  std::vector<char> blockA(65536);
  std::vector<char> blockB(65536);
  std::uint64_t compared = 0;
  for (;;) {
    const std::size_t readA = g_platform->CrtFread(blockA.data(), blockA.size(), streamA.Get());
    const std::size_t readB = g_platform->CrtFread(blockB.data(), blockB.size(), streamB.Get());
    if (readA != readB || !std::equal(blockA.begin(), blockA.begin() + readA, blockB.begin()))
      return false;
    compared += readA;
    if (readA < blockA.size()) return compared == statA.size;
  }
}

// The folders the pass removed, as this restore left them: by their case-blind path, the empty
// text for a folder that is there now (made again or found), else why it is not restored.
class CRecordedFolders {
 public:
  void Record(const std::string& path, const std::string& reason) {
    reasons_[FoldCaseAnsi(path)] = reason;
  }
  // Why nothing may be restored at path: a removed folder above it that is not there again (a
  // link or a file may stand at its place, and the restore writes through neither). Empty when
  // path may be written.
  std::string Blocked(const std::string& path) const {
    for (std::string folder = ParentFolderOf(path); !folder.empty(); folder = ParentFolderOf(folder)) {
      const auto it = reasons_.find(FoldCaseAnsi(folder));
      if (it != reasons_.end() && !it->second.empty())
        return "its folder " + folder + " was not restored";
    }
    return std::string();
  }

 private:
  std::map<std::string, std::string> reasons_;
};

// Why path is not a plain path, or the empty text when it is: a plain path is a drive-letter path
// ("C:\...") or a share path ("\\server\share\..."), each name below its root a real name (no
// "." or "..", none empty, none ending in a dot or a blank, which the system would drop), without
// a device prefix ("\\?\", "\\.\"), a stream name (a colon after the drive's), a forward slash
// or a control character. Only such a path names one place however the system reads it.
std::string PlainPathProblem(const std::string& path) {
  for (const char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "not a plain path: a control character";
  }
  std::size_t rest = 0;
  const unsigned char first = path.empty() ? 0 : static_cast<unsigned char>(path[0]);
  const bool driveLetter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  if (path.size() >= 3 && driveLetter && path[1] == ':' && path[2] == '\\') {
    rest = 3;
  } else if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    if (path[2] == '?' || path[2] == '.') return "not a plain path: a device path";
    rest = 2;
  } else {
    return "not a plain path: neither a drive nor a share path";
  }
  const bool share = rest == 2;
  std::size_t names = 0;
  for (std::size_t start = rest; start <= path.size();) {
    std::size_t end = FindAnsi(path, "\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    ++names;
    if (name == "." || name == "..") return "not a plain path: a . or .. part";
    if (name.empty() || name.back() == '.' || name.back() == ' ')
      return "not a plain path: an empty name or one that ends in a dot or a blank";
    if (name.find(':') != std::string::npos) return "not a plain path: a stream name";
    if (name.find('/') != std::string::npos) return "not a plain path: a forward slash";
  }
  if (share && names < 3) return "not a plain path: a share without a name below it";
  return std::string();
}

// Why the item's line cannot be trusted: its path must be plain and its backup's counterpart
// below files\ must stand for the item's own path, so a damaged or edited items.txt can neither
// send a file elsewhere nor copy one from outside the backup's files\ folder. Then the place
// itself: a restore writes only where a removal may take (IsProtectedPlace). Empty when the item
// may be restored.
std::string CounterpartProblem(const CBackupItem& item) {
  std::string problem = PlainPathProblem(item.path);
  if (!problem.empty()) return problem;
  const std::string original = PathOfBackupCounterpart(item.where);
  if (original.empty() || !EqualNoCaseAnsi(original, item.path))
    return "items.txt gives it the backup " + item.where + ", which stands for another path";
  if (IsProtectedPlace(item.path)) return "protected folder";
  return std::string();
}

// Why the folder is not there now, or the empty text when it is (*made: made by this restore).
std::string RestoreFolder(const CBackupItem& item, const CRecordedFolders& recorded, bool* made) {
  std::string reason = CounterpartProblem(item);
  if (reason.empty()) reason = recorded.Blocked(item.path);
  if (!reason.empty()) return reason;
  std::uint32_t attributes = 0;
  if (Attributes(item.path, &attributes)) {
    if (attributes & kAttrReparsePoint) return "a link stands at its place";
    if ((attributes & kAttrSubdir) == 0) return "a file stands at its place";
    return std::string();
  }
  reason = LinkOnTheWay(item.path);
  if (!reason.empty()) return reason;
  if (const int error = MakeFolderWithParents(item.path)) return ErrnoDetail(error);
  *made = true;
  return std::string();
}

// Why the file is not restored; the empty text when it is restored now (restored says so) or was
// before (its place holds the backup's bytes).
std::string RestoreFile(const std::string& backupFolder, const CBackupItem& item,
                        const CRecordedFolders& recorded, bool* restored) {
  std::string reason = CounterpartProblem(item);
  if (reason.empty()) reason = recorded.Blocked(item.path);
  if (!reason.empty()) return reason;
  const std::string backup = backupFolder + "\\" + item.where;
  std::uint32_t attributes = 0;
  if (!Attributes(backup, &attributes) || (attributes & kAttrSubdir) != 0)
    return item.atNextRestart ? kRestoreAtNextRestart : "its backup " + backup + " is missing";
  if (Attributes(item.path, &attributes)) {
    const bool restoredBefore = (attributes & kAttrSubdir) == 0 && SameBytes(backup, item.path);
    // Still at its place before the restart that removes it: not back, however alike.
    if (restoredBefore && item.removedAtNextRestart) return kRestoreRemovedAtNextRestart;
    return restoredBefore ? std::string() : kRestoreExists;
  }
  reason = LinkOnTheWay(item.path);
  if (!reason.empty()) return reason;
  if (const int error = MakeFolderWithParents(ParentFolderOf(item.path)))
    return "cannot make its folder: " + ErrnoDetail(error);
  const long status = g_platform->CopyFileA(backup, item.path, true);
  if (status == kErrorFileExists) return kRestoreExists;  // made meanwhile by someone else
  if (status != kErrorSuccess) return StatusDetail("CopyFile", status);
  *restored = true;
  return std::string();
}

}  // namespace

void RestoreFileItems(const std::string& backupFolder,
                      const std::vector<const CBackupItem*>& items) {
  std::vector<const CBackupItem*> folders;
  std::vector<const CBackupItem*> files;
  std::vector<const CBackupItem*> links;
  for (const CBackupItem* item : items) {
    switch (item->kind) {
      case ItemKind::kFolder: folders.push_back(item); break;
      case ItemKind::kLink: links.push_back(item); break;
      default: files.push_back(item); break;
    }
  }
  // items.txt lists a folder after what was in it (the order of removal): by depth, each level
  // in the order of its lines, parents come first.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const CBackupItem* a, const CBackupItem* b) {
                     return Depth(a->path) < Depth(b->path);
                   });

  CRecordedFolders recorded;
  for (const CBackupItem* folder : folders) {
    YieldToUi();
    bool made = false;
    const std::string reason = RestoreFolder(*folder, recorded, &made);
    recorded.Record(folder->path, reason);
    if (!reason.empty()) {
      ReportNotRestored(ItemKind::kFolder, folder->path, reason);
    } else if (made) {
      ReportRestored(ItemKind::kFolder, folder->path);
    }
  }
  // Its target is not recorded, so a link cannot be made again.
  for (const CBackupItem* link : links)
    ReportNotRestored(ItemKind::kFolder, link->path, kRestoreLinkRecorded);
  for (const CBackupItem* file : files) {
    YieldToUi();
    bool restored = false;
    const std::string reason = RestoreFile(backupFolder, *file, recorded, &restored);
    if (!reason.empty()) {
      ReportNotRestored(ItemKind::kFile, file->path, reason);
    } else if (restored) {
      ReportRestored(ItemKind::kFile, file->path);
    }
  }
}
