// Removal of single files and of folder trees, sub-folders first; in search mode they are only
// reported. Application items are left alone unless the user chose application files and folders.
#include <string>
#include <vector>

#include "engine/pass_state.h"
#include "engine/protected_folders.h"
#include "engine/removal.h"
#include "engine/status_detail.h"
#include "platform/handles.h"

namespace {

struct SubFolder {
  std::string name;
  bool isLink = false;
};

bool IsLink(std::uint32_t attributes) { return (attributes & kAttrReparsePoint) != 0; }

bool ReallyRemove() { return CurrentOptions().reallyRemove != 0; }

// The first checks every file and folder request goes through: an application item under the
// choice "registry entries, installer files and shortcuts only" is not handled, and neither is a
// path that does not exist (any other outcome of _access counts as existing).
bool OutOfScope(const std::string& path, bool isAppItem) {
  if (isAppItem && CurrentOptions().whatToRemove == 0) return true;
  return g_platform->CrtAccess(path, 0) == kEnoent;
}

void RemoveFolderLevel(const std::string& path, bool isAppItem, bool isLink);

// A folder met inside a tree: the same steps as a request from outside, less the protected-folder
// check (a folder inside an allowed tree neither is nor holds a system folder, since links are not
// followed).
void RemoveSubFolder(const std::string& path, bool isAppItem, bool isLink) {
  if (OutOfScope(path, isAppItem)) return;
  if (g_handledFolders.Contains(path)) return;
  g_handledFolders.Add(path);
  RemoveFolderLevel(path, isAppItem, isLink);
}

// One folder that is already entered in g_handledFolders: its sub-folders, its own files, then
// the folder itself. A folder that is a link (junction or directory symbolic link) is neither
// listed nor descended into; only the link itself is removed, and its target stays as it is.
void RemoveFolderLevel(const std::string& path, bool isAppItem, bool isLink) {
  std::uint32_t attributes = 0;
  if (!isLink && g_platform->GetFileAttributesA(path, &attributes) && IsLink(attributes))
    isLink = true;

  std::vector<SubFolder> subFolders;
  std::vector<std::string> fileNames;
  if (!isLink) {
    CCrtFind find;
    FindEntry entry;
    for (bool found = g_platform->CrtFindFirst(path + "\\*", &entry, find.Put()) == 0; found;
         found = g_platform->CrtFindNext(find.Get(), &entry) == 0) {
      if (entry.attrib & kAttrSubdir)
        subFolders.push_back({entry.name, IsLink(entry.attrib)});
      else
        fileNames.push_back(entry.name);
    }
  }

  for (const SubFolder& subFolder : subFolders) {
    if (subFolder.name == "." || subFolder.name == "..") continue;
    RemoveSubFolder(path + "\\" + subFolder.name, isAppItem, subFolder.isLink);
  }

  const std::string item = "folder " + path;
  if (ReallyRemove()) {
    for (const std::string& fileName : fileNames) {
      const std::string filePath = path + "\\" + fileName;
      g_platform->CrtChmod(filePath, kModeReadWrite);
      const int error = g_platform->CrtRemove(filePath);
      if (error != 0 && error != kEnoent) ReportItem("file " + filePath, ErrnoDetail(error));
    }
    // Changing a link's attributes could reach its target; a link is removed as it is.
    if (!isLink) g_platform->CrtChmod(path, kModeReadWrite);
    const int error = g_platform->CrtRmdir(path);
    if (error != 0) {
      if (error != kEnoent) ReportItem(item, ErrnoDetail(error));
      return;
    }
  }
  ReportItem(item, "");
}

}  // namespace

void RemoveFile(const std::string& path, bool isAppItem) {
  if (OutOfScope(path, isAppItem)) return;
  if (g_handledFiles.Contains(path)) return;
  g_handledFiles.Add(path);

  const std::string item = "file " + path;
  if (!ReallyRemove()) {
    ReportItem(item, "");
    return;
  }
  g_platform->CrtChmod(path, kModeReadWrite);
  const int error = g_platform->CrtRemove(path);
  if (error != 0) {
    if (error != kEnoent) ReportItem(item, ErrnoDetail(error));
    return;
  }
  ReportItem(item, "");
}

void RemoveFolderTree(const std::string& path, bool isAppItem) {
  if (OutOfScope(path, isAppItem)) return;
  if (g_handledFolders.Contains(path)) return;
  // A drive, a relative path or a system folder is refused with one line per pass. It is kept out
  // of g_handledFolders: that list leads to the removal of the folder's installer registrations,
  // which a refused folder must keep.
  if (IsProtectedFolder(path)) {
    if (g_refusedFolders.Contains(path)) return;
    g_refusedFolders.Add(path);
    ReportItem("folder " + path, "protected folder");
    return;
  }
  g_handledFolders.Add(path);
  RemoveFolderLevel(path, isAppItem, false);
}
