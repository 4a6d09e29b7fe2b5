// Stage 7: the system's cached program-list entry of the product and the application
// registration of its executable.
#include <string>

#include "engine/places/removal_places.h"
#include "engine/removal/removal.h"
#include "plan/other_users.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

namespace {

// Another user's application registration, in the user's classes.
void RemoveUsersApplicationKeys(const CUserVisit& user) {
  if (user.classesKey.empty()) return;
  for (const CRemovedKey& key : kProgramListCacheKeys) {
    if (key.root != kHkeyClassesRoot) continue;
    const std::string parent = key.parentPath;
    RemoveRegistryKeyTree(kHkeyUsers,
                          parent.empty() ? user.classesKey : user.classesKey + "\\" + parent,
                          key.keyName, OpenFailures::kQuiet);
  }
}

}  // namespace

void RunStage7ProgramListCache() {
  for (const CRemovedKey& key : kProgramListCacheKeys) {
    for (const std::string& parent : PathsInViews(key.root, key.parentPath, key.keyName))
      RemoveRegistryKeyTree(key.root, parent, key.keyName, OpenFailures::kQuiet);
  }
  ForEachOtherUser(RemoveUsersApplicationKeys);
}
