#include "app/run_folders.h"

#include "engine/folders/folder_paths.h"
#include "engine/folders/shell_folders.h"
#include "engine/registry/read_registry_path.h"
#include "platform/platform.h"

std::string CommandLineLogFolder(const std::string& logSwitchFolder, bool localSystem) {
  if (!logSwitchFolder.empty()) return WithoutTrailingSeparators(logSwitchFolder);
  if (localSystem) {
    const std::string toolData = ToolDataFolder();
    if (!toolData.empty()) return toolData;
  }
  return ReadRegistryPath(kHkeyCurrentUser, kShellFoldersKey, "Personal");
}
