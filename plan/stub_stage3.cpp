// Placeholder until stage 3 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage3InstallerRegistrations() {}
