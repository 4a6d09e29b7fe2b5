#include "app/results_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/pump.h"
#include "tests/support/memory_platform.h"
#include "tests/native/expected_log.h"
#include "tests/support/scripted_window.h"
#include "tests/support/saved_globals.h"

namespace {

const char kLog[] = "C:\\Docs\\QZRemove.txt";
const char kBackup[] = "C:\\Docs\\QZRemove.bak";

// Files:
//   C:\Docs\              the documents folder, empty unless a test adds the old log or backup
class ResultsLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    g_platform = &platform;
    platform.AddFolder("C:\\Docs");
    StartLogRun();
    window.paused = false;
    g_workInProgress = false;
    ClearResults(window);  // no lines of an earlier test wait for the pane
    window.paneReplacements = 0;
  }
  void TearDown() override {
    ClosePassLog();
    g_workInProgress = false;
  }

  std::optional<std::string> File(const char* path) {
    if (!platform.PathExists(path)) return std::nullopt;
    return platform.FileContents(path);
  }

  CSavedGlobals saved_;
  CMemoryPlatform platform;
  CScriptedWindow window;
};

TEST_F(ResultsLogTest, TimeTextIsCtimeWithoutLineFeed) {
  struct Case {
    std::int64_t seconds;
    const char* expected;
  } cases[] = {
      {1173189909, "Tue Mar 06 14:05:09 2007"},  // the day of the month with a leading zero
      {0, "Thu Jan 01 00:00:00 1970"},
      {1797394385, "Wed Dec 16 04:13:05 2026"},
      {INT64_MAX, ""},  // beyond what the C runtime converts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(LogTimeText(c.seconds), c.expected);
  }
}

TEST_F(ResultsLogTest, FirstPassOfARunRotatesTheLog) {
  struct Case {
    const char* name;
    std::optional<std::string> oldLog;
    std::optional<std::string> oldBackup;
    const char* faultCall;  // fails on the log path with EACCES
    std::optional<std::string> expectedLog;
    std::optional<std::string> expectedBackup;
  } cases[] = {
      {"old log becomes the backup, replacing the older one", "old log", "older backup", nullptr,
       OnDisk(kSeparator), "old log"},
      {"no old log: the backup stays", std::nullopt, "older backup", nullptr, OnDisk(kSeparator),
       "older backup"},
      {"no old log, no backup: a fresh log only", std::nullopt, std::nullopt, nullptr,
       OnDisk(kSeparator), std::nullopt},
      // The rotation is one replacement: when it fails, the older backup stays too.
      {"failed rotation: the old log is appended to", "old log", "older backup",
       "ReplaceFileInFolder", "old log" + OnDisk(kSeparator), "older backup"},
      {"log cannot be opened: no log, rotation done", "old log", std::nullopt,
       "OpenFileForWriting", std::nullopt, "old log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryPlatform fresh;
    CInstalledPlatform installed(fresh);
    fresh.AddFolder("C:\\Docs");
    if (c.oldLog) fresh.AddFile(kLog, *c.oldLog);
    if (c.oldBackup) fresh.AddFile(kBackup, *c.oldBackup);
    if (c.faultCall) fresh.InjectFault(c.faultCall, kLog, 13);
    StartLogRun();

    OpenPassLog("C:\\Docs");
    EXPECT_EQ(IsPassLogOpen(), c.expectedLog.has_value());
    ClosePassLog();

    auto contents = [&](const char* path) -> std::optional<std::string> {
      if (!fresh.PathExists(path)) return std::nullopt;
      return fresh.FileContents(path);
    };
    EXPECT_EQ(contents(kLog), c.expectedLog);
    EXPECT_EQ(contents(kBackup), c.expectedBackup);
    EXPECT_EQ(fresh.OpenHandleCount(), 0);
  }
}

TEST_F(ResultsLogTest, LaterPassesAppendUnderTheirOwnSeparator) {
  platform.AddFile(kLog, "previous run");
  OpenPassLog("C:\\Docs");
  WriteLogLine(window, "first pass");
  ClosePassLog();
  OpenPassLog("C:\\Docs");
  WriteLogLine(window, "second pass");
  ClosePassLog();

  EXPECT_EQ(File(kBackup), "previous run");
  EXPECT_EQ(File(kLog), OnDisk(kSeparator + kStamp + ". first pass\n" + kSeparator + kStamp +
                               ". second pass\n"));

  // The next run rotates again.
  StartLogRun();
  OpenPassLog("C:\\Docs");
  ClosePassLog();
  EXPECT_EQ(File(kBackup), OnDisk(kSeparator + kStamp + ". first pass\n" + kSeparator + kStamp +
                                  ". second pass\n"));
  EXPECT_EQ(File(kLog), OnDisk(kSeparator));
}

TEST_F(ResultsLogTest, LogLinesCarryTheTimeStamp) {
  OpenPassLog("C:\\Docs");
  WriteLogLine(window, "Removed file C:\\Program Files\\Example\\a.txt");
  WriteLogLine(window, "");
  WriteLogLine(window, "Removal complete\n3 items could not be removed");
  WriteLogLine(window, "100% done, %s %d");  // the text is never a format
  ClosePassLog();
  WriteLogLine(window, "after close");  // no log open: dropped

  EXPECT_EQ(File(kLog),
            OnDisk(kSeparator + kStamp + ". Removed file C:\\Program Files\\Example\\a.txt\n" +
                   kStamp + ". \n" + kStamp + ". Removal complete\n3 items could not be removed\n" +
                   kStamp + ". 100% done, %s %d\n"));
}

TEST_F(ResultsLogTest, AppendResultGoesToLogAndToTheEndOfThePane) {
  OpenPassLog("C:\\Docs");
  window.pane = "earlier\r\n";
  window.PaneSetSel(0, 3);  // the user selected text at the top

  AppendResultLine(window, "Removed key HKEY_CURRENT_USER\\Software\\Example");
  AppendResultLine(window, "Removed value X");
  // The first line after clearing shows at once; the second waits for the next update.
  EXPECT_EQ(window.pane, "earlier\r\nRemoved key HKEY_CURRENT_USER\\Software\\Example\r\n");
  FlushResults(window);
  ClosePassLog();

  EXPECT_EQ(window.pane,
            "earlier\r\nRemoved key HKEY_CURRENT_USER\\Software\\Example\r\nRemoved value X\r\n");
  EXPECT_EQ(File(kLog),
            OnDisk(kSeparator + kStamp + ". Removed key HKEY_CURRENT_USER\\Software\\Example\n" +
                   kStamp + ". Removed value X\n"));
}

// A name that holds control characters cannot make a line of its own: the pane and the log show
// them escaped, one line per report line; a backslash stays itself.
TEST_F(ResultsLogTest, ControlCharactersInALineAreShownEscaped) {
  static const char kEscapes[] = "esc\x1b[2J nul\0 del\x7f";
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"Removed registry value HKEY_CURRENT_USER\\Software\\QZ\\a\r\nRemoved file C:\\x",
       "Removed registry value HKEY_CURRENT_USER\\Software\\QZ\\a\\r\\nRemoved file C:\\x"},
      {"tab\there", "tab\\there"},
      {std::string(kEscapes, sizeof kEscapes - 1), "esc\\x1B[2J nul\\x00 del\\x7F"},
      {"C:\\n\\r and 100%", "C:\\n\\r and 100%"},
      {"\x83\x5c\x83\x74", "\x83\x5c\x83\x74"},  // double-byte characters stay
  };
  for (const Case& c : cases) EXPECT_EQ(OneLineText(c.text), c.shown);

  OpenPassLog("C:\\Docs");
  AppendResultLine(window, cases[0].text);
  FlushResults(window);
  ClosePassLog();
  EXPECT_EQ(window.pane, cases[0].shown + "\r\n");
  EXPECT_EQ(File(kLog), OnDisk(kSeparator + kStamp + ". " + cases[0].shown + "\n"));
}

TEST_F(ResultsLogTest, PaneUpdatesComeInBatchesPacedByTheirCost) {
  // One report line or one pump at a time on the scripted clock (milliseconds after the start);
  // the pane's lines and the number of replacements so far after each step.
  struct Step {
    int at;
    const char* line;  // nullptr: only the pump runs (a walk between two lines)
    int replaceCost;   // what each pane update takes from now on
    const char* expectedPane;
    int expectedReplacements;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"cheap updates: every 100 ms",
       {{0, "a", 0, "a", 1},
        {50, "b", 0, "a", 1},
        {99, "c", 0, "a", 1},
        {100, nullptr, 0, "abc", 2},  // the pump of a walk brings them without a new line
        {150, "d", 0, "abc", 2},
        {250, "e", 0, "abcd", 3},  // the pump inside brings d; e waits for the next update
        {350, nullptr, 0, "abcde", 4}}},
      {"an update of 300 ms: the next one waits four times as long",
       {{0, "a", 300, "a", 1},         // ends at 300
        {1000, "b", 300, "a", 1},
        {1499, nullptr, 300, "a", 1},  // 1,199 ms after the last update ended
        {1500, nullptr, 10, "ab", 2},  // this update is cheap again, ends at 1510
        {1600, "c", 10, "ab", 2},
        {1610, "d", 10, "abc", 3},
        {1720, nullptr, 10, "abcd", 4}}},
      {"a clock that went back brings the lines at once",
       {{5000, "a", 0, "a", 1}, {5010, "b", 0, "a", 1}, {1000, "c", 0, "ab", 2},
        {1100, nullptr, 0, "abc", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptedWindow window;
    window.paused = false;
    ClearResults(window);
    window.paneReplacements = 0;
    const PumpTime start{2000000000, 0};
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.at);
      window.now = start;
      window.Advance(step.at);
      window.paneReplaceCost = step.replaceCost;
      if (step.line != nullptr) {
        AppendResultLine(window, step.line);
      } else {
        PumpYieldToUi(window);
      }
      std::string expected;
      for (const char* l = step.expectedPane; *l != '\0'; ++l) expected += std::string(1, *l) + "\r\n";
      EXPECT_EQ(window.pane, expected);
      EXPECT_EQ(window.paneReplacements, step.expectedReplacements);
    }
  }
}

TEST_F(ResultsLogTest, WaitingLinesReachThePaneBeforeAPauseHoldsOrAQuestionIsAsked) {
  g_workInProgress = true;
  window.options = Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove);
  AppendResultLine(window, "a");  // at once
  AppendResultLine(window, "b");  // waits

  // Pause arrives; the pump holds the pass in its wait for Resume.
  window.Post({CScriptedWindow::Action::kPress, {}, false, std::nullopt});
  window.Press();
  AppendResultLine(window, "c");
  ASSERT_EQ(window.paneAtPump.size(), 2u);
  EXPECT_EQ(window.paneAtPump[1], "a\r\nb\r\n");  // what the paused user sees
  EXPECT_FALSE(window.paused);

  // Close during the removal: the question is asked with every line so far in the pane.
  window.Post({CScriptedWindow::Action::kClose, {}, false, std::nullopt});
  window.Answer(kIdNo);
  AppendResultLine(window, "d");
  ASSERT_EQ(window.paneAtMessageBox.size(), 1u);
  EXPECT_EQ(window.paneAtMessageBox[0], "a\r\nb\r\nc\r\n");
  FlushResults(window);
  EXPECT_EQ(window.pane, "a\r\nb\r\nc\r\nd\r\n");
}

TEST_F(ResultsLogTest, CloseConfirmedInsideAppendLeavesTheLineInTheLogOnly) {
  OpenPassLog("C:\\Docs");
  g_workInProgress = true;
  window.options = Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove);
  window.Post({CScriptedWindow::Action::kClose, {}, false, std::nullopt});
  window.Answer(kIdYes);

  EXPECT_THROW(AppendResultLine(window, "Removed file C:\\a.txt"), CProcessExit);

  EXPECT_EQ(window.pane, "");
  EXPECT_EQ(window.paneAtMessageBox, std::vector<std::string>{""});
  EXPECT_EQ(File(kLog), OnDisk(kSeparator + kStamp + ". Removed file C:\\a.txt\n"));
}

TEST_F(ResultsLogTest, ClearResultsEmptiesThePane) {
  window.pane = "line 1\r\nline 2\r\n";
  window.PaneSetSel(3, 3);
  ClearResults(window);
  EXPECT_EQ(window.pane, "");
  AppendResultLine(window, "next");  // no log open: the pane still works
  EXPECT_EQ(window.pane, "next\r\n");
  EXPECT_FALSE(platform.PathExists(kLog));
}

}  // namespace
