// Stage 4: the Windows Installer's shared registration trees, cleaned selectively of the known
// product codes. Keys the cleanup empties are removed only below the upgrade-code and component
// trees, where an empty key means nothing; anywhere else they stay and are reported.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/pass_state.h"
#include "engine/removal.h"
#include "engine/removal_places.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

void RunStage4SharedInstallerTrees() {
  for (const CSharedTree& tree : kSharedInstallerTrees) {
    // Each tree in the 64-bit view, then its 32-bit copy, which leaves out the keys shared by
    // both views: the 64-bit walk has visited them.
    const std::vector<std::string> views = PathsInViews(tree.root, tree.path);
    for (std::size_t view = 0; view < views.size(); ++view) {
      std::vector<std::string> parents;
      for (const char* parent : tree.emptyKeyParents) {
        const std::vector<std::string> parentViews = PathsInViews(tree.root, parent);
        if (view < parentViews.size())
          parents.push_back(RegistryPathText(tree.root, parentViews[view]));
      }
      RemoveKeyPreserving(tree.root, views[view], "", parents,
                          view == 0 ? std::vector<std::string>()
                                    : SharedKeysBelow32BitCopy(tree.root, tree.path));
      YieldToUi();
    }
  }
}
