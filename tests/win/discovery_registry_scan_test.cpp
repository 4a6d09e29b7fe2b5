// The deep scan's walk over the real registry under Wine: the whole of HKEY_CURRENT_USER from its
// empty path (the four roots together take more than a minute here), planted traces shown.
//
// HKEY_CURRENT_USER\Software\QZDiscoveryTest
//   Handled\The Quazium        on the handled-keys list: not shown
//   Plain                      Recent = D:\Work\plan.qzp     shown as a value
//   The Quazium 5              Path = anything               shown as a key, nothing below it
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "engine/pass/pass_state.h"
#include "platform/win_platform.h"
#include "tests/support/saved_globals.h"

namespace {

using Lines = std::vector<std::string>;

const char kTestKey[] = "Software\\QZDiscoveryTest";

class CRecorder : public IPassUi {
 public:
  void YieldToUi() override { ++yields; }
  void AppendResult(const std::string& text) override { lines.push_back(text); }
  RemovalOptions Options() override {
    return RemovalOptions{RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kSearch, true};
  }
  Lines lines;
  long yields = 0;
};

void SetString(const std::string& path, const char* name, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

TEST(DeepScanUnderWine, WalksAWholeRealRootAndShowsWhatThePassLeft) {
  const std::string base = std::string(kTestKey);
  SetString(base + "\\Plain", "Recent", "D:\\Work\\plan.qzp");
  SetString(base + "\\The Quazium 5\\Sub", "Path", "anything");
  SetString(base + "\\Handled\\The Quazium", "Path", "C:\\Apps\\Quazapp.exe");

  CSavedGlobals saved;
  CWin32Platform platform;
  CRecorder ui;
  g_platform = &platform;
  g_ui = &ui;
  g_pass = CPassState{};
  g_pass.handledKeys.Add("HKEY_CURRENT_USER\\" + base + "\\Handled");

  ScanRegistryForProduct(kHkeyCurrentUser, "", ScanPurpose::kReportMatches);

  RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);

  Lines ours;
  for (const std::string& line : ui.lines) {
    if (line.find("QZDiscoveryTest") != std::string::npos) ours.push_back(line);
  }
  EXPECT_EQ(ours, (Lines{"Found registry value HKEY_CURRENT_USER\\" + base + "\\Plain\\Recent",
                         "Found registry key HKEY_CURRENT_USER\\" + base + "\\The Quazium 5"}));
  // A walk of a whole root: far more keys and values than the planted ones were visited.
  EXPECT_GT(ui.yields, 200);
  EXPECT_EQ(g_pass.failedCount, 0);
}

}  // namespace
