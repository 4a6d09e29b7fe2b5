// Stage 9: the deep scan of four registry roots for what the pass left of the product.
#include <string>

#include "discovery/registry_scan.h"
#include "engine/pass/pass_state.h"
#include "plan/other_users.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

namespace {

// Another user's HKEY_CURRENT_USER, and the user's classes.
void ScanUsersRegistry(const CUserVisit& user) {
  ScanRegistryForProduct(kHkeyUsers, user.userKey, ScanPurpose::kReportMatches);
  if (!user.classesKey.empty())
    ScanRegistryForProduct(kHkeyUsers, user.classesKey, ScanPurpose::kReportMatches);
}

}  // namespace

void RunStage9DeepScan() {
  AppendResult("");
  AppendResult(std::string(50, '-'));
  AppendResult("");
  // The walk of HKEY_LOCAL_MACHINE takes in Software\Wow6432Node, the 32-bit view, where Windows
  // also shows the shared keys and the 32-bit classes under second names. Entered as handled, those
  // names are neither walked nor reported: each of their keys is reached under its own name.
  if (g_run.visits32BitView) {
    for (const std::string& alias : Wow64AliasTexts()) g_pass.handledKeys.Add(alias);
  }
  for (RegKey root : {kHkeyClassesRoot, kHkeyCurrentUser, kHkeyLocalMachine, kHkeyCurrentConfig}) {
    ScanRegistryForProduct(root, "", ScanPurpose::kReportMatches);
  }
  ForEachOtherUser(ScanUsersRegistry);
}
