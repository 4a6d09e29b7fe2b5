// Stage 0: the known-product table is rebuilt, then the uninstall entries teach it the further
// editions that are installed, in both registry views.
#include <string>

#include "discovery/registry_scan.h"
#include "engine/pass/known_products.h"
#include "plan/installer_paths.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

void RunStage0Preparation() {
  BuildKnownProductTable();
  for (const std::string& uninstallKey : PathsInViews(kHkeyLocalMachine, kUninstallKey)) {
    ScanRegistryForProduct(kHkeyLocalMachine, uninstallKey, ScanPurpose::kLearnProductCodes);
  }
}
