// Stage 6: the Windows Installer's registrations of every folder the pass has handled so far.
#include <cstddef>
#include <string>

#include "engine/pass_state.h"
#include "engine/removal.h"
#include "plan/installer_paths.h"
#include "plan/stages.h"

void RunStage6FolderRegistrations() {
  // The installer names each folder by a value under its Folders key, usually with a trailing
  // backslash; both forms are tried.
  for (std::size_t i = 0; i < g_handledFolders.GetSize(); ++i) {
    const std::string folder = g_handledFolders[i];
    RemoveRegistryValue(kHkeyLocalMachine, kInstallerFoldersKey, folder, false);
    RemoveRegistryValue(kHkeyLocalMachine, kInstallerFoldersKey, folder + "\\", false);
  }
}
