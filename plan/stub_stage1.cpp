// Placeholder until stage 1 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage1UninstallEntries() {}
