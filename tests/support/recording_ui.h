// A stand-in for the window in native tests of the stages and the engine: it records every report
// line and counts pump calls, and serves the choices a test sets.
#pragma once

#include <string>
#include <vector>

#include "engine/backup/backup.h"
#include "engine/pass/pass_state.h"
#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

class CRecordingUi : public IPassUi {
 public:
  void YieldToUi() override { ++yieldCount; }
  void AppendResult(const std::string& text) override { lines.push_back(text); }
  RemovalOptions Options() override { return options; }
  void ItemReported(const CReportedItem& item) override { items.push_back(item); }
  std::int64_t CalendarTime() override { return calendarTime; }

  RemovalOptions options;
  std::vector<std::string> lines;
  std::vector<CReportedItem> items;
  std::int64_t calendarTime = 1173189909;  // Tue Mar 06 14:05:09 2007 UTC
  int yieldCount = 0;
};

// Installs a fresh in-memory platform and recording window and a new pass state, and restores
// the globals afterwards. Tests set fixture.ui.options and build their registry and files on
// fixture.platform.
struct CPassFixture {
  CPassFixture() {
    g_platform = &platform;
    g_ui = &ui;
    g_pass = CPassState{};
    ui.options.removalType = RemovalType::kComplete;
    ui.options.whatToRemove = WhatToRemove::kFilesToo;
    ui.options.passMode = PassMode::kRemove;
  }
  ~CPassFixture() { FinishPassBackup(); }  // a backup this test made is closed with its platform
  CPassFixture(const CPassFixture&) = delete;
  CPassFixture& operator=(const CPassFixture&) = delete;

  CSavedGlobals saved;
  CMemoryPlatform platform;
  CRecordingUi ui;
};
