#include "discovery/wise_repair.h"

#include <string>
#include <vector>

#include "discovery/app_folder.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/registry_names.h"
#include "engine/removal/removal.h"
#include "platform/platform.h"

void RemoveWiseRepairEntries(const std::string& repairPath) {
  // The names are gathered and the repair key closed before any entry is examined.
  for (const std::string& name : SubkeyNamesOf(kHkeyLocalMachine, repairPath)) {
    const std::string folder =
        FindProductFolderInRegistry(kHkeyLocalMachine, repairPath + "\\" + name);
    if (folder.empty()) continue;
    RemoveRegistryKeyTree(kHkeyLocalMachine, repairPath, name, OpenFailures::kQuiet);
    RemoveFolderTree(folder, FileKind::kApplication);
    YieldToUi();
  }
}
