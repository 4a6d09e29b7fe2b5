#include "app/pass_loop.h"
// Placeholder: only pumps messages until the pass loop is written.

void RunRemovalTool(IPassWindow& window, const std::string& versionText, bool showX64Message) {
  (void)versionText;
  (void)showX64Message;
  window.CreateSearchWindow();
  for (;;) {
    if (!window.PumpMessage()) window.ShutDownAndExit(1);
  }
}
