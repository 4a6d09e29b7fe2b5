// Stage 6: the Windows Installer's registrations of every folder the pass has handled so far.
#include <cstddef>
#include <string>

#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "plan/installer_paths.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

void RunStage6FolderRegistrations() {
  // The installer names each folder by a value under its Folders key, usually with a trailing
  // backslash; both forms are tried, in the 64-bit view, then in the 32-bit view.
  for (std::size_t i = 0; i < g_pass.handledFolders.GetSize(); ++i) {
    const std::string folder = g_pass.handledFolders[i];
    for (const std::string& foldersKey : PathsInViews(kHkeyLocalMachine, kInstallerFoldersKey)) {
      RemoveRegistryValue(kHkeyLocalMachine, foldersKey, folder, OpenFailures::kQuiet);
      RemoveRegistryValue(kHkeyLocalMachine, foldersKey, folder + "\\", OpenFailures::kQuiet);
    }
  }
}
