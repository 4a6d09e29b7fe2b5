// Stage 7: the system's cached program-list entry of the product and the application
// registration of its executable.
#include <string>

#include "engine/removal.h"
#include "engine/removal_places.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

void RunStage7ProgramListCache() {
  for (const CRemovedKey& key : kProgramListCacheKeys) {
    for (const std::string& parent : PathsInViews(key.root, key.parentPath, key.keyName))
      RemoveRegistryKeyTree(key.root, parent, key.keyName, false);
  }
}
