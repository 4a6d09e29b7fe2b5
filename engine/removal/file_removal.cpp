// Removal of single files and of folder trees, sub-folders first; in search mode they are only
// reported. Application items are left alone unless the user chose application files and folders.
// A file held open by a running program is removed at the next restart instead, and so is each
// folder that only such files keep from being removed.
#include <string>
#include <utility>
#include <vector>

#include "engine/backup/backup.h"
#include "engine/folders/held_file.h"
#include "engine/folders/protected_folders.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/handles.h"

namespace {

const char kAtRestart[] = "; removed at the next restart";

struct SubFolder {
  std::string name;
  bool isLink = false;
};

// What became of an item in really-remove mode, as the folder that holds it needs to know.
enum class Fate {
  kRemoved,    // removed now
  kVanished,   // not there any more (removed meanwhile by someone else)
  kScheduled,  // removed at the next restart
  kKept,       // still there
};

bool IsLink(std::uint32_t attributes) { return (attributes & kAttrReparsePoint) != 0; }

// The first checks every file and folder request goes through: an application item under the
// choice "registry entries, installer files and shortcuts only" is not handled (with no choice
// made it is), and neither is a path that does not exist (any other outcome of _access counts as
// existing).
bool OutOfScope(const std::string& path, FileKind kind) {
  if (kind == FileKind::kApplication &&
      CurrentOptions().whatToRemove == WhatToRemove::kRegistryOnly)
    return true;
  return g_platform->CrtAccess(path, 0) == kEnoent;
}

// Reports an item that could not be removed (error is the errno value). When scheduleAtRestart is
// set the item is recorded for removal at the next restart; the line says so when that worked.
Fate ReportUnremoved(ItemKind kind, const std::string& path, int error, bool scheduleAtRestart) {
  if (scheduleAtRestart &&
      g_platform->MoveFileExA(path, std::string(), kMoveFileDelayUntilReboot) == kErrorSuccess) {
    ReportItem(kind, path, ErrnoDetail(error) + kAtRestart, true);
    return Fate::kScheduled;
  }
  ReportItem(kind, path, ErrnoDetail(error));
  return Fate::kKept;
}

// Removes one file into the pass's backup (engine/backup/backup.h): a file that a running program
// holds is copied there and removed at the next restart.
Fate RemoveOneFileIntoBackup(const std::string& path) {
  int error = 0;
  switch (BackUpAndRemoveFile(path, &error)) {
    case FileBackupOutcome::kRemoved:
      return Fate::kRemoved;
    case FileBackupOutcome::kVanished:
      return Fate::kVanished;
    case FileBackupOutcome::kAtRestart:
      ReportItem(ItemKind::kFile, path, ErrnoDetail(error) + kAtRestart, true);
      return Fate::kScheduled;
    case FileBackupOutcome::kFailed:
      break;
  }
  ReportItem(ItemKind::kFile, path, error == 0 ? std::string(kBackupFailed) : ErrnoDetail(error));
  return Fate::kKept;
}

// Removes one file (its read-only state cleared first). A file that another program holds open
// (EACCES after the chmod, and the account may delete it) is removed at the next restart; one that
// the account may not delete stays.
Fate RemoveOneFile(const std::string& path) {
  if (BackupsKept()) return RemoveOneFileIntoBackup(path);
  g_platform->CrtChmod(path, kModeReadWrite);
  const int error = g_platform->CrtRemove(path);
  if (error == 0) return Fate::kRemoved;
  if (error == kEnoent) return Fate::kVanished;
  return ReportUnremoved(ItemKind::kFile, path, error,
                         error == kEacces && HeldByAnotherProgram(path));
}

Fate RemoveFolderLevel(const std::string& path, FileKind kind, bool isLink);

// A folder met inside a tree: the same steps as a request from outside, less the protected-folder
// check (a folder inside an allowed tree neither is nor holds a system folder, since links are not
// followed).
Fate RemoveSubFolder(const std::string& path, FileKind kind, bool isLink) {
  if (OutOfScope(path, kind)) return Fate::kVanished;
  if (g_pass.handledFolders.Contains(path)) return Fate::kKept;
  g_pass.handledFolders.Add(path);
  return RemoveFolderLevel(path, kind, isLink);
}

// One folder that is already entered in g_pass.handledFolders: its sub-folders, its own files, then
// the folder itself. A folder that is a link (junction or directory symbolic link) is neither
// listed nor descended into; only the link itself is removed, and its target stays as it is.
Fate RemoveFolderLevel(const std::string& path, FileKind kind, bool isLink) {
  std::uint32_t attributes = 0;
  if (!isLink && g_platform->GetFileAttributesA(path, &attributes) && IsLink(attributes))
    isLink = true;

  std::vector<SubFolder> subFolders;
  std::vector<std::string> fileNames;
  // Entries whose names the code page cannot hold: their kinds and lossy paths, for their lines.
  std::vector<std::pair<ItemKind, std::string>> notInCodePage;
  if (!isLink) {
    CCrtFind find;
    FindEntry entry;
    for (bool found = g_platform->CrtFindFirst(path + "\\*", &entry, find.Put()) == 0; found;
         found = g_platform->CrtFindNext(find.Get(), &entry) == 0) {
      // A lossy name with its '?' would match other names in a search below it, and would
      // name nothing to a removal: the entry only gets its line, and keeps this folder.
      if (entry.nameNotInCodePage)
        notInCodePage.emplace_back(
            (entry.attrib & kAttrSubdir) ? ItemKind::kFolder : ItemKind::kFile,
            path + "\\" + entry.name);
      else if (entry.attrib & kAttrSubdir)
        subFolders.push_back({entry.name, IsLink(entry.attrib)});
      else
        fileNames.push_back(entry.name);
    }
  }

  // What keeps this folder: items that stay for good, and items that go at the next restart.
  int kept = 0;
  int scheduled = 0;
  const auto count = [&](Fate fate) {
    kept += fate == Fate::kKept ? 1 : 0;
    scheduled += fate == Fate::kScheduled ? 1 : 0;
  };
  for (const SubFolder& subFolder : subFolders) {
    if (subFolder.name == "." || subFolder.name == "..") continue;
    count(RemoveSubFolder(path + "\\" + subFolder.name, kind, subFolder.isLink));
  }
  for (const auto& [kind, lossyPath] : notInCodePage) {
    ReportItem(kind, lossyPath, kNameNotInCodePage);
    count(Fate::kKept);
  }

  if (!ReallyRemove()) {
    ReportItem(ItemKind::kFolder, path, "");
    return Fate::kKept;
  }
  for (const std::string& fileName : fileNames) {
    const std::string filePath = path + "\\" + fileName;
    count(RemoveOneFile(filePath));
  }
  if (BackupsKept() && !BackUpFolder(path, isLink)) {
    ReportItem(ItemKind::kFolder, path, kBackupFailed);
    return Fate::kKept;
  }
  // Changing a link's attributes could reach its target; a link is removed as it is.
  if (!isLink) g_platform->CrtChmod(path, kModeReadWrite);
  const int error = g_platform->CrtRmdir(path);
  if (error == kEnoent) return Fate::kVanished;
  if (error != 0) {
    // Scheduled after everything in it: the restart removes the folder once they are gone.
    return ReportUnremoved(ItemKind::kFolder, path, error,
                           error == kEnotempty && kept == 0 && scheduled > 0);
  }
  ReportItem(ItemKind::kFolder, path, "");
  return Fate::kRemoved;
}

}  // namespace

void RemoveFile(const std::string& path, FileKind kind) {
  if (OutOfScope(path, kind)) return;
  if (g_pass.handledFiles.Contains(path)) return;
  g_pass.handledFiles.Add(path);

  // Nothing inside the Windows folder goes, except the installer's cached packages below its
  // Installer folder: a registration's package path or a shortcut's target could name any file.
  if (IsInsideWindowsFolder(path)) {
    ReportItem(ItemKind::kFile, path, "protected folder");
    return;
  }
  if (!ReallyRemove()) {
    ReportItem(ItemKind::kFile, path, "");
    return;
  }
  if (RemoveOneFile(path) == Fate::kRemoved) ReportItem(ItemKind::kFile, path, "");
}

void RemoveFolderTree(const std::string& path, FileKind kind) {
  if (OutOfScope(path, kind)) return;
  if (g_pass.handledFolders.Contains(path)) return;
  // A drive, a relative path or a system folder is refused with one line per pass. It is kept out
  // of g_pass.handledFolders: that list leads to the removal of the folder's installer
  // registrations, which a refused folder must keep.
  if (IsProtectedFolder(path)) {
    if (g_pass.refusedFolders.Contains(path)) return;
    g_pass.refusedFolders.Add(path);
    ReportItem(ItemKind::kFolder, path, "protected folder");
    return;
  }
  g_pass.handledFolders.Add(path);
  RemoveFolderLevel(path, kind, /*isLink=*/false);
}
