// What every stage of a pass shares: the user's choices, the port to the window (pump, results
// pane and log), and the pass state that the removal engine keeps.
//
// engine/, plan/ and discovery/ reach the window only through IPassUi, which app/ implements; in
// native tests a recording implementation stands in for it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/string_array.h"

// The user's choices as the search dialog holds them.
struct RemovalOptions {
  std::int32_t removalType = -1;   // -1 none, 0 partial, 1 complete
  std::int32_t whatToRemove = -1;  // -1 none, 0 registry, installer files and shortcuts only,
                                   // 1 application files and folders too
  std::int32_t reallyRemove = -1;  // -1 none, 0 search and report only, 1 really remove
  bool deepScan = false;           // Ctrl and Alt were held at the last press of Start
};

// The window as the stages of a pass see it.
class IPassUi {
 public:
  virtual ~IPassUi() = default;
  // Handles pending window messages; holds while the user has paused the pass; may end the
  // process when the user closes the window.
  virtual void YieldToUi() = 0;
  // One report line to the log and the results pane (pumping the window on the way).
  virtual void AppendResult(const std::string& text) = 0;
  // The choices as the dialog holds them now.
  virtual RemovalOptions Options() = 0;
};

extern IPassUi* g_ui;

// Forwarders to g_ui, so that the stages read as plain procedures.
void YieldToUi();
void AppendResult(const std::string& text);
RemovalOptions CurrentOptions();

// Pass state, reset at every pass start (see ResetPassState).
extern std::int32_t g_failedCount;
extern CStringArray g_handledFolders;
extern CStringArray g_handledFiles;
extern CStringArray g_handledKeys;
extern CStringArray g_handledValues;
extern CStringArray g_examinedShortcuts;
// Folders that folder removal refused as system folders in this pass (each reported once).
extern CStringArray g_refusedFolders;
// Parents under which the installer cleanup may remove a key it emptied; never emptied.
extern CStringArray g_emptyKeyParents;

// Sets g_failedCount to 0 and empties the five already-handled lists and g_refusedFolders (not
// g_emptyKeyParents).
void ResetPassState();

// Facts read once at start-up and kept for the run (empty when the registry value is missing).
struct StartupFacts {
  std::string systemRootFolder;  // the Windows folder
  std::string personalFolder;    // the user's documents folder; the log lives here
  std::string appDataFolder;     // the user's application-data folder
  std::string versionText;       // " V5.0 revision 1 x64 Edition", or shorter
};
extern StartupFacts g_startupFacts;
