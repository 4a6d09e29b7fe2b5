// Placeholder until stage 5 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage5Shortcuts() {}
