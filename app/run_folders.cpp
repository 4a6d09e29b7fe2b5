#include "app/run_folders.h"

#include "engine/folder_paths.h"
#include "engine/read_registry_path.h"
#include "engine/shell_folders.h"
#include "platform/platform.h"

std::string CommandLineLogFolder(const std::string& logSwitchFolder, bool localSystem) {
  if (!logSwitchFolder.empty()) return WithoutTrailingSeparators(logSwitchFolder);
  if (localSystem) {
    const std::string toolData = ToolDataFolder();
    if (!toolData.empty()) return toolData;
  }
  return ReadRegistryPath(kHkeyCurrentUser, kShellFoldersKey, "Personal");
}
