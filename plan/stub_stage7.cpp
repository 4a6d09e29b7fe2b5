// Placeholder until stage 7 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage7ProgramListCache() {}
