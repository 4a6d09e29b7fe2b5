// Placeholder until stage 8 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage8Settings() {}
