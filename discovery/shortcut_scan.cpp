#include "discovery/shortcut_scan.h"

#include <vector>

#include "discovery/shell_link.h"
#include "engine/folders/protected_folders.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "engine/pass/string_array.h"
#include "engine/registry/read_registry_path.h"
#include "engine/removal/removal.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

const char kProductShortcutPattern[] = "*The Quazium*";

namespace {

bool IsFolderEntry(const FindEntry& entry) { return (entry.attrib & kAttrSubdir) != 0; }

bool IsLinkEntry(const FindEntry& entry) { return (entry.attrib & kAttrReparsePoint) != 0; }

// Full paths of the shortcut files in folder whose names match pattern, in search order.
std::vector<std::string> CollectShortcuts(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> paths;
  FindEntry entry;
  CWin32Find search;
  if (!g_platform->FindFirstFileA(folder + "\\" + pattern, &entry, search.Put())) return paths;
  do {
    if (!IsFolderEntry(entry) && IsShortcutFileName(entry.name)) {
      // The search matched the whole name: the product's shortcut, which the code page cannot
      // name, so it is neither read nor removed.
      if (entry.nameNotInCodePage)
        ReportItem(ItemKind::kFile, folder + "\\" + entry.name, kNameNotInCodePage);
      else
        paths.push_back(folder + "\\" + entry.name);
    }
  } while (g_platform->FindNextFileA(search.Get(), &entry));
  return paths;
}

}  // namespace

bool IsShortcutFileName(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string extension = UpperAnsi(name.substr(name.size() - 4));
  return extension == ".LNK" || extension == ".URL" || extension == ".PIF";
}

void ScanShellFolder(RegKey root, const std::string& keyPath, const std::string& valueName,
                     const std::string& pattern, bool takeEmptiedFolders) {
  std::string lossyFolder;
  const std::string folder = ReadRegistryPath(root, keyPath, valueName, &lossyFolder);
  // A shell folder the code page cannot name (a profile named in another script) is not searched:
  // its line names it by the lossy form of its path.
  if (!lossyFolder.empty()) ReportItem(ItemKind::kFolder, lossyFolder, kNameNotInCodePage);
  if (folder.empty()) return;
  ScanFolderForShortcuts(folder, "", pattern, takeEmptiedFolders);
}

namespace {

// Whether the folder is left with nothing of its own once the pass is done with it: in
// really-remove mode it is empty; in search mode it holds nothing but the product shortcuts that
// this pass found in it and the folders below it that this scan took.
bool LeftEmpty(const std::string& folder, const CStringArray& takenFolders) {
  const bool reallyRemove = ReallyRemove();
  FindEntry entry;
  CWin32Find search;
  if (!g_platform->FindFirstFileA(folder + "\\*", &entry, search.Put())) return true;
  do {
    if (entry.name == "." || entry.name == "..") continue;
    if (reallyRemove) return false;
    const std::string path = folder + "\\" + entry.name;
    const bool ours = IsFolderEntry(entry) ? takenFolders.Contains(path)
                                           : g_pass.examinedShortcuts.Contains(path);
    if (!ours) return false;
  } while (g_platform->FindNextFileA(search.Get(), &entry));
  return true;
}

}  // namespace

bool ScanFolderForShortcuts(const std::string& base, const std::string& sub,
                            const std::string& pattern, bool takeEmptiedFolders) {
  const std::string folder = sub.empty() ? base : base + "\\" + sub;
  StatInfo info;
  if (g_platform->CrtStat(folder, &info) != 0 || !info.isFolder) return false;

  const std::vector<std::string> shortcuts = CollectShortcuts(folder, pattern);
  for (const std::string& path : shortcuts) ExamineShortcut(path);

  // The sub-folders are gathered before any is walked, since the walk may remove them. A folder
  // that is a link (junction, directory link) is not entered: it leads elsewhere, to another
  // drive or back to a folder above, and what lies there is not the scan's.
  std::vector<std::string> subFolders;
  {
    FindEntry entry;
    CWin32Find search;
    if (g_platform->FindFirstFileA(folder + "\\*", &entry, search.Put())) {
      do {
        // A folder the code page cannot name is not entered: its lossy name would match others.
        if (IsFolderEntry(entry) && !IsLinkEntry(entry) && !entry.nameNotInCodePage &&
            entry.name != "." && entry.name != "..") {
          subFolders.push_back(entry.name);
        }
      } while (g_platform->FindNextFileA(search.Get(), &entry));
    }
  }
  CStringArray takenFolders;
  for (const std::string& name : subFolders) {
    if (ScanFolderForShortcuts(folder, name, pattern, takeEmptiedFolders))
      takenFolders.Add(folder + "\\" + name);
  }

  // Below a Start-menu program folder, a folder that held the product's shortcuts, or a folder
  // that this leaves empty, goes with them when nothing else is in it; the program folder itself
  // (sub empty) never does, nor a system folder below it (Startup, Administrative Tools): it is
  // the system's, not the product's, so it stays without a failure.
  if (!takeEmptiedFolders || sub.empty() || (shortcuts.empty() && takenFolders.GetSize() == 0))
    return false;
  if (!LeftEmpty(folder, takenFolders) || IsProtectedFolder(folder)) return false;
  RemoveFolderTree(folder, FileKind::kInstallerOrShortcut);
  return !ReallyRemove() || g_platform->CrtAccess(folder, 0) == kEnoent;
}
