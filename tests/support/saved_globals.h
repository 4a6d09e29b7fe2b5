// Saves the tool's process-wide state when a test scope begins and puts it back when it ends: the
// platform, the window port, what a pass keeps and what the run keeps. A fixture that installs
// its own platform or window, or changes the pass or run state, holds one of these as its first
// member (so it is restored last), or a test holds one as its first local.
#pragma once

#include "engine/pass/pass_state.h"
#include "platform/platform.h"

class CSavedGlobals {
 public:
  CSavedGlobals() : platform_(g_platform), ui_(g_ui), pass_(g_pass), run_(g_run) {}
  ~CSavedGlobals() {
    g_platform = platform_;
    g_ui = ui_;
    g_pass = pass_;
    g_run = run_;
  }
  CSavedGlobals(const CSavedGlobals&) = delete;
  CSavedGlobals& operator=(const CSavedGlobals&) = delete;

 private:
  IPlatform* platform_;
  IPassUi* ui_;
  CPassState pass_;
  CRunState run_;
};

// Installs platform as the tool's platform for one scope (a case of a table that needs a world of
// its own) and puts the previous one back at the scope's end, also when an ASSERT ends the case
// early: no case leaves the platform pointing at a world that is gone.
class CInstalledPlatform {
 public:
  explicit CInstalledPlatform(IPlatform& platform) : previous_(g_platform) {
    g_platform = &platform;
  }
  ~CInstalledPlatform() { g_platform = previous_; }
  CInstalledPlatform(const CInstalledPlatform&) = delete;
  CInstalledPlatform& operator=(const CInstalledPlatform&) = delete;

 private:
  IPlatform* previous_;
};
