// Stage 7: the system's cached program-list entry of the product and the application
// registration of its executable.
#include "engine/removal.h"
#include "plan/stages.h"

void RunStage7ProgramListCache() {
  RemoveRegistryKeyTree(kHkeyLocalMachine,
                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache",
                        "The Quazium V4", false);
  RemoveRegistryKeyTree(kHkeyClassesRoot, "Applications", "Quazapp.exe", false);
}
