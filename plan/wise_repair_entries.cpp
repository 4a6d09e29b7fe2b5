// Stage 2: the Wise installer's repair entries of the product, with their application folders.
#include <string>

#include "discovery/wise_repair.h"
#include "engine/pass/pass_state.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

void RunStage2WiseRepairEntries() {
  // The Wise installer is a 32-bit program: on 64-bit Windows its entries are in the 32-bit view.
  for (const std::string& repairKey : PathsInViews(kHkeyLocalMachine, kWiseRepairKey)) {
    RemoveWiseRepairEntries(repairKey);
    YieldToUi();
  }
}
