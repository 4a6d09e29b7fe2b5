// Placeholder until stage 9 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage9DeepScan() {}
