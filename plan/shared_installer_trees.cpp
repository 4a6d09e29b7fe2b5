// Stage 4: the Windows Installer's shared registration trees, cleaned selectively of the known
// product codes. Keys the cleanup empties are removed only below the upgrade-code and component
// trees, where an empty key means nothing; anywhere else they stay and are reported.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/places/removal_places.h"
#include "engine/registry/registry_names.h"
#include "engine/removal/removal.h"
#include "plan/other_users.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

namespace {

// The parent as the registry holds it: a name kAnyUser stands for each subkey at its place.
std::vector<std::string> ExpandedParent(RegKey root, const std::string& parent) {
  const std::string marker = std::string("\\") + kAnyUser + "\\";
  const std::size_t at = parent.find(marker);
  if (at == std::string::npos) return {parent};
  std::vector<std::string> parents;
  for (const std::string& name : SubkeyNamesOf(root, parent.substr(0, at)))
    parents.push_back(parent.substr(0, at) + "\\" + name + parent.substr(at + marker.size() - 1));
  return parents;
}

// Another user's per-user installations in the user's own hive: the user's copy of the row of
// kSharedInstallerTrees under HKEY_CURRENT_USER.
void CleanUsersInstallerTree(const CUserVisit& user) {
  for (const CSharedTree& tree : kSharedInstallerTrees) {
    if (tree.root != kHkeyCurrentUser) continue;
    std::vector<std::string> parents;
    for (const char* parent : tree.emptyKeyParents)
      parents.push_back(RegistryPathText(kHkeyUsers, user.UserPath(parent)));
    RemoveKeyPreserving(kHkeyUsers, user.UserPath(tree.path), "", parents);
  }
}

}  // namespace

void RunStage4SharedInstallerTrees() {
  for (const CSharedTree& tree : kSharedInstallerTrees) {
    // Each tree in the 64-bit view, then its 32-bit copy, which leaves out the keys shared by
    // both views: the 64-bit walk has visited them.
    const std::vector<std::string> views = PathsInViews(tree.root, tree.path);
    for (std::size_t view = 0; view < views.size(); ++view) {
      std::vector<std::string> parents;
      for (const char* parent : tree.emptyKeyParents) {
        const std::vector<std::string> parentViews = PathsInViews(tree.root, parent);
        if (view >= parentViews.size()) continue;
        for (const std::string& expanded : ExpandedParent(tree.root, parentViews[view]))
          parents.push_back(RegistryPathText(tree.root, expanded));
      }
      RemoveKeyPreserving(tree.root, views[view], "", parents,
                          view == 0 ? std::vector<std::string>()
                                    : SharedKeysBelow32BitCopy(tree.root, tree.path));
      YieldToUi();
    }
  }
  ForEachOtherUser(CleanUsersInstallerTree);
}
