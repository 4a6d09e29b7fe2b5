// Placeholder until stage 2 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage2WiseRepairEntries() {}
