// Placeholder until stage 4 is built; delete this file when its real procedure exists.
#include "plan/stages.h"

void RunStage4SharedInstallerTrees() {}
