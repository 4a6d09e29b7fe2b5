// A stand-in for the window in native tests of the stages and the engine: it records every report
// line and counts pump calls, and serves the choices a test sets.
#pragma once

#include <string>
#include <vector>

#include "engine/pass_state.h"
#include "platform/memory_platform.h"

class CRecordingUi : public IPassUi {
 public:
  void YieldToUi() override { ++yieldCount; }
  void AppendResult(const std::string& text) override { lines.push_back(text); }
  RemovalOptions Options() override { return options; }

  RemovalOptions options;
  std::vector<std::string> lines;
  int yieldCount = 0;
};

// Installs a fresh in-memory platform and recording window, resets the pass state and the
// already-handled lists, and restores the globals afterwards. Tests set fixture.ui.options and
// build their registry and files on fixture.platform.
struct CPassFixture {
  CPassFixture() {
    savedPlatform = g_platform;
    savedUi = g_ui;
    g_platform = &platform;
    g_ui = &ui;
    ResetPassState();
    g_emptyKeyParents.RemoveAll();
    ui.options.removalType = 1;
    ui.options.whatToRemove = 1;
    ui.options.reallyRemove = 1;
  }
  ~CPassFixture() {
    g_platform = savedPlatform;
    g_ui = savedUi;
  }
  CPassFixture(const CPassFixture&) = delete;
  CPassFixture& operator=(const CPassFixture&) = delete;

  CMemoryPlatform platform;
  CRecordingUi ui;
  IPlatform* savedPlatform = nullptr;
  IPassUi* savedUi = nullptr;
};
