// Outcome lines and registry path texts of the removal engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/lines/report.h"
#include "tests/support/recording_ui.h"

namespace {

// Each case calls ReportItem once in its own fixture. It checks the single text line that reaches
// the recording UI and how far g_pass.failedCount rises. In every case here, a non-empty detail
// marks a failure and is shown in parentheses after the path.
TEST(EngineReport, WordsEachOutcomeByModeAndCountsFailures) {
  const ItemKind key = ItemKind::kRegistryKey;
  const ItemKind value = ItemKind::kRegistryValue;
  const ItemKind file = ItemKind::kFile;
  const ItemKind folder = ItemKind::kFolder;
  struct Case {
    PassMode passMode;
    ItemKind kind;
    const char* path;
    const char* detail;
    const char* line;
    // How much failedCount must grow: 1 exactly in the cases whose detail is non-empty, 0
    // otherwise.
    int counted;
  } cases[] = {
      {PassMode::kRemove, file, "C:\\Data\\a.txt", "", "Removed file C:\\Data\\a.txt", 0},
      {PassMode::kRemove, file, "C:\\Data\\a.txt", "errno 13", "Unable to remove file C:\\Data\\a.txt (errno 13)",
       1},
      {PassMode::kRemove, key, "HKEY_CURRENT_USER\\Software\\Example", "RegDeleteKey returned 5",
       "Unable to remove registry key HKEY_CURRENT_USER\\Software\\Example (RegDeleteKey returned 5)",
       1},
      // No pass mode chosen is worded as really-remove mode: only kSearch merely reports.
      {PassMode::kNone, folder, "C:\\Data", "", "Removed folder C:\\Data", 0},
      {PassMode::kSearch, key, "HKEY_CURRENT_USER\\Software\\Example", "",
       "Registry key HKEY_CURRENT_USER\\Software\\Example", 0},
      {PassMode::kSearch, value, "HKEY_LOCAL_MACHINE\\Software\\Example\\Name", "",
       "Registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name", 0},
      {PassMode::kSearch, file, "C:\\Data\\a.txt", "", "File C:\\Data\\a.txt", 0},
      {PassMode::kSearch, folder, "C:\\Data", "", "Folder C:\\Data", 0},
      {PassMode::kSearch, key, "HKEY_LOCAL_MACHINE\\Software\\Example", "RegOpenKeyEx returned 5",
       "Unable to open registry key HKEY_LOCAL_MACHINE\\Software\\Example (RegOpenKeyEx returned 5)",
       1},
      // Search mode words every failure alike, whatever the detail says.
      {PassMode::kSearch, key, "HKEY_LOCAL_MACHINE\\Software\\Example", "preserved empty key",
       "Unable to open registry key HKEY_LOCAL_MACHINE\\Software\\Example (preserved empty key)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CPassFixture fixture;
    fixture.ui.options.passMode = c.passMode;
    // Starting from 4 rather than 0 shows that ReportItem adds to the count instead of setting it.
    // For example, the errno 13 case expects 5.
    g_pass.failedCount = 4;
    ReportItem(c.kind, c.path, c.detail);
    // Comparing whole vectors also fails when the call writes no line or several lines.
    EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(g_pass.failedCount, 4 + c.counted);
  }
}

// The same outcomes in structured form, one item per line, for the unattended mode's report.
TEST(EngineReport, EveryItemLineIsReportedInStructuredFormToo) {
  struct Case {
    PassMode passMode;
    ItemKind kind;
    const char* path;
    const char* detail;
    // Passed as ReportItem's fourth argument. In the one case that sets it, the outcome is
    // kScheduled rather than kFailed, although the detail is non-empty.
    bool scheduled;
    ItemOutcome outcome;
    // Expected absolute value of g_pass.scheduledCount: 1 only for the scheduled case.
    int scheduledCounted;
  } cases[] = {
      {PassMode::kRemove, ItemKind::kFile, "C:\\a.txt", "", false, ItemOutcome::kRemoved, 0},
      {PassMode::kSearch, ItemKind::kFolder, "C:\\Data", "", false, ItemOutcome::kFound, 0},
      {PassMode::kRemove, ItemKind::kRegistryValue, "HKEY_CURRENT_USER\\K\\V", "RegDeleteValue returned 5", false,
       ItemOutcome::kFailed, 0},
      {PassMode::kSearch, ItemKind::kRegistryKey, "HKEY_CURRENT_USER\\K", "RegOpenKeyEx returned 5", false,
       ItemOutcome::kFailed, 0},
      {PassMode::kRemove, ItemKind::kFile, "C:\\held.dll", "errno 13; removed at the next restart", true,
       ItemOutcome::kScheduled, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CPassFixture fixture;
    fixture.ui.options.passMode = c.passMode;
    ReportItem(c.kind, c.path, c.detail, c.scheduled);
    // ASSERT ends this case before items[0] is read if no structured item was recorded.
    ASSERT_EQ(fixture.ui.items.size(), 1u);
    const CReportedItem& item = fixture.ui.items[0];
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.path, c.path);
    EXPECT_EQ(item.outcome, c.outcome);
    EXPECT_EQ(item.detail, c.detail);
    // An absolute compare, so the test relies on each new fixture starting scheduledCount at zero.
    EXPECT_EQ(g_pass.scheduledCount, c.scheduledCounted);
    // The structured item is recorded beside the text line, not instead of it.
    EXPECT_EQ(fixture.ui.lines.size(), 1u);
  }

  // With no pass mode set on this fixture, ReportFound words its line with "Found". It records an
  // item with outcome kFound and counts no failure.
  CPassFixture fixture;
  ReportFound(ItemKind::kRegistryValue, "HKEY_CURRENT_USER\\Software\\Q\\Path");
  EXPECT_EQ(fixture.ui.lines,
            std::vector<std::string>{"Found registry value HKEY_CURRENT_USER\\Software\\Q\\Path"});
  ASSERT_EQ(fixture.ui.items.size(), 1u);
  EXPECT_EQ(fixture.ui.items[0].kind, ItemKind::kRegistryValue);
  EXPECT_EQ(fixture.ui.items[0].outcome, ItemOutcome::kFound);
  EXPECT_EQ(g_pass.failedCount, 0);
}

// Known roots are named by their text and joined to the path with one backslash. An empty path
// gives the root alone, and a leading backslash in the path is not doubled. Any other root is
// written as 0x and eight lowercase hex digits.
TEST(EngineReport, RegistryPathTextNamesTheRootAndJoinsWithOneBackslash) {
  struct Case {
    RegKey root;
    const char* path;
    const char* text;
  } cases[] = {
      {kHkeyClassesRoot, "Example", "HKEY_CLASSES_ROOT\\Example"},
      {kHkeyClassesRoot, "\\Example", "HKEY_CLASSES_ROOT\\Example"},
      {kHkeyCurrentUser, "", "HKEY_CURRENT_USER"},
      {kHkeyLocalMachine, "Software\\X", "HKEY_LOCAL_MACHINE\\Software\\X"},
      {kHkeyUsers, ".DEFAULT", "HKEY_USERS\\.DEFAULT"},
      {0x80000004u, "Counter", "HKEY_PERFORMANCE_DATA\\Counter"},
      {kHkeyCurrentConfig, "Software", "HKEY_CURRENT_CONFIG\\Software"},
      {0x80000006u, "", "HKEY_DYN_DATA"},
      {0x80000007u, "X", "0x80000007\\X"},
      {0x1u, "X", "0x00000001\\X"},
      {0x1234ABCDu, "", "0x1234abcd"},
      // A 64-bit handle is named by its low 32 bits (predefined roots are sign-extended there).
      {static_cast<RegKey>(0xFFFFFFFF80000002ull), "Software", "HKEY_LOCAL_MACHINE\\Software"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // For example, 0x1234ABCD with an empty path gives "0x1234abcd" with no trailing backslash. A
    // 64-bit 0xFFFFFFFF80000002 keeps only its low 32 bits, 0x80000002, and so reads as
    // HKEY_LOCAL_MACHINE.
    EXPECT_EQ(RegistryPathText(c.root, c.path), c.text);
  }
}

}  // namespace
