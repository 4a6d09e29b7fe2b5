// Placeholder until stage 0 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage0Preparation() {}
