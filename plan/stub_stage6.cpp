// Placeholder until stage 6 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage6FolderRegistrations() {}
