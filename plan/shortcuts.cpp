// Stage 5: the product's shortcuts in the Start menu's program folders, on the user's desktop and
// in Quick Launch.
#include <string>

#include "discovery/shortcut_scan.h"
#include "engine/folders/shell_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "plan/other_users.h"
#include "plan/stages.h"

namespace {

// Another user's Start-menu programs, desktop and Quick Launch, from the user's own shell folders.
void ScanUsersShortcuts(const CUserVisit& user) {
  const struct {
    const char* valueName;
    bool takeEmptiedFolders;
  } shellFolders[] = {{"Programs", true}, {"Desktop", false}};
  for (const auto& shellFolder : shellFolders) {
    const std::string folder = UserShellFolder(user, shellFolder.valueName);
    if (!folder.empty())
      ScanFolderForShortcuts(folder, "", kProductShortcutPattern, shellFolder.takeEmptiedFolders);
  }
  const std::string appData = UserShellFolder(user, "AppData");
  if (!appData.empty()) {
    ScanFolderForShortcuts(appData + "\\Microsoft\\Internet Explorer\\Quick Launch", "",
                           kProductShortcutPattern);
  }
}

}  // namespace

void RunStage5Shortcuts() {
  // The Start menu's program folders give up the folders that the product's shortcuts leave
  // empty; the desktop keeps its folders.
  const struct {
    RegKey root;
    const char* valueName;
    bool takeEmptiedFolders;
  } shellFolders[] = {
      {kHkeyLocalMachine, "Common Programs", true},
      {kHkeyCurrentUser, "Programs", true},
      {kHkeyCurrentUser, "Desktop", false},
  };
  for (const auto& shellFolder : shellFolders) {
    const std::string plain = ReadRegistryPath(shellFolder.root, kShellFoldersKey,
                                               shellFolder.valueName);
    const std::string user = ReadRegistryPath(shellFolder.root, kUserShellFoldersKey,
                                              shellFolder.valueName);
    ScanShellFolder(shellFolder.root, kShellFoldersKey, shellFolder.valueName,
                    kProductShortcutPattern, shellFolder.takeEmptiedFolders);
    if (!user.empty() && user != plain) {
      ScanShellFolder(shellFolder.root, kUserShellFoldersKey, shellFolder.valueName,
                      kProductShortcutPattern, shellFolder.takeEmptiedFolders);
    }
  }
  // Without the application-data folder the path would be taken from the current drive's root.
  if (!g_run.startupFacts.appDataFolder.empty()) {
    ScanFolderForShortcuts(
        g_run.startupFacts.appDataFolder + "\\Microsoft\\Internet Explorer\\Quick Launch", "",
        kProductShortcutPattern);
  }
  ForEachOtherUser(ScanUsersShortcuts);
}
