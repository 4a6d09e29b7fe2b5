// Removal of single registry values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"

namespace {

// HKEY_LOCAL_MACHINE\Software\Example
//   Name = "x"
//   Other = "y"
const char kKey[] = "Software\\Example";
// Full path of the tested value as reports show it; it is also the text faults are keyed on and
// the entry handledValues must hold.
const char kValueText[] = "HKEY_LOCAL_MACHINE\\Software\\Example\\Name";

// Other is a neighbour in the same key that no outcome may remove.
void BuildExample(CMemoryPlatform& platform) {
  platform.SetString(kHkeyLocalMachine, kKey, "Name", "x");
  platform.SetString(kHkeyLocalMachine, kKey, "Other", "y");
}

TEST(EngineRegistryValue, EachOutcomeInBothModes) {
  struct Case {
    const char* name;
    PassMode passMode;
    OpenFailures openFailures;
    std::function<void(CMemoryPlatform&)> arrange;
    std::vector<std::string> lines;
    int failed;
    // Whether Name still exists afterwards: true whenever the removal failed or ran in search
    // mode.
    bool valueStays;
  } cases[] = {
      {"removed", PassMode::kRemove, OpenFailures::kQuiet, [](CMemoryPlatform&) {},
       {"Removed registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name"}, 0, false},
      {"found", PassMode::kSearch, OpenFailures::kQuiet, [](CMemoryPlatform&) {},
       {"Registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name"}, 0, true},
      {"key missing, silent", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegOpenKeyExA", "HKEY_LOCAL_MACHINE\\Software\\Example", 2); },
       {}, 0, true},
      {"key missing, reported", PassMode::kRemove, OpenFailures::kReport,
       [](CMemoryPlatform& p) { p.InjectFault("RegOpenKeyExA", "HKEY_LOCAL_MACHINE\\Software\\Example", 2); },
       {"Unable to remove registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name "
        "(RegOpenKeyEx returned 2)"},
       1, true},
      {"key missing, reported in search mode", PassMode::kSearch, OpenFailures::kReport,
       [](CMemoryPlatform& p) { p.InjectFault("RegOpenKeyExA", "HKEY_LOCAL_MACHINE\\Software\\Example", 2); },
       {"Unable to open registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name "
        "(RegOpenKeyEx returned 2)"},
       1, true},
      // Full access is asked in search mode too: a key the user may only read is passed over.
      {"key read-only, search mode", PassMode::kSearch, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.RestrictAccess(kHkeyLocalMachine, kKey, kKeyRead); }, {}, 0, true},
      {"key read-only, reported", PassMode::kSearch, OpenFailures::kReport,
       [](CMemoryPlatform& p) { p.RestrictAccess(kHkeyLocalMachine, kKey, kKeyRead); },
       {"Unable to open registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name "
        "(RegOpenKeyEx returned 5)"},
       1, true},
      {"value unreadable, silent", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegQueryValueExA", kValueText, 5); }, {}, 0, true},
      {"value unreadable, reported", PassMode::kRemove, OpenFailures::kReport,
       [](CMemoryPlatform& p) { p.InjectFault("RegQueryValueExA", kValueText, 5); },
       {"Unable to remove registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name "
        "(RegQueryValueEx returned 5)"},
       1, true},
      // A refused deletion is reported whatever openFailures says.
      {"deletion refused", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegDeleteValueA", kValueText, 5); },
       {"Unable to remove registry value HKEY_LOCAL_MACHINE\\Software\\Example\\Name "
        "(RegDeleteValue returned 5)"},
       1, true},
  };
  // kQuiet hides failures to open the key or read the value, but not a refused deletion; kReport
  // turns each into one line and one failure, worded "Unable to open" in search mode and "Unable
  // to remove" in remove mode.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    BuildExample(fixture.platform);
    fixture.ui.options.passMode = c.passMode;
    // The fault or restriction is applied to the built key before the single call.
    c.arrange(fixture.platform);
    RemoveRegistryValue(kHkeyLocalMachine, kKey, "Name", c.openFailures);
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, c.failed);
    // Only Name is touched: it goes in the removed case alone, and Other stays in every case.
    EXPECT_EQ(fixture.platform.ValueExists(kHkeyLocalMachine, kKey, "Name"), c.valueStays);
    EXPECT_TRUE(fixture.platform.ValueExists(kHkeyLocalMachine, kKey, "Other"));
    // No outcome leaves a key handle open.
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    // Whatever happened, the value is entered once and not tried again in this pass.
    EXPECT_EQ(g_pass.handledValues.GetSize(), 1u);
    EXPECT_TRUE(g_pass.handledValues.Contains(kValueText));
  }
}

TEST(EngineRegistryValue, MissingValueIsMarkedHandledWithoutALine) {
  CPassFixture fixture;
  BuildExample(fixture.platform);
  // Later is absent: the call reports nothing and counts no failure, yet records the value as
  // handled.
  RemoveRegistryValue(kHkeyLocalMachine, kKey, "Later", OpenFailures::kQuiet);
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_EQ(g_pass.failedCount, 0);
  // The value appears after the first attempt: the pass does not look again.
  fixture.platform.SetString(kHkeyLocalMachine, kKey, "Later", "z");
  // Later now exists, but the repeat request finds it recorded and does nothing: no line, and the
  // value stays.
  RemoveRegistryValue(kHkeyLocalMachine, kKey, "Later", OpenFailures::kQuiet);
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_TRUE(fixture.platform.ValueExists(kHkeyLocalMachine, kKey, "Later"));
}

// Three requests in search mode: matching ignores letter case but otherwise compares the names
// exactly.
TEST(EngineRegistryValue, SecondRequestMatchesByLetterCaseOnly) {
  // HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\Folders
  //   C:\Apps\The Quazium  = ""
  //   C:\Apps\The Quazium\ = ""
  const char folders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
  CPassFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine, folders, "C:\\Apps\\The Quazium", "");
  fixture.platform.SetString(kHkeyLocalMachine, folders, "C:\\Apps\\The Quazium\\", "");
  fixture.ui.options.passMode = PassMode::kSearch;

  // First request: reported as found and recorded.
  RemoveRegistryValue(kHkeyLocalMachine, folders, "C:\\Apps\\The Quazium", OpenFailures::kQuiet);
  // Differs only in letter case, in both the key path and the value name, so it matches the
  // recorded value and gives no line.
  RemoveRegistryValue(kHkeyLocalMachine, "SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Installer\\FOLDERS",
                      "c:\\apps\\the quazium", OpenFailures::kQuiet);
  // Differs by a trailing backslash, so it names the other value and gives the second line.
  RemoveRegistryValue(kHkeyLocalMachine, folders, "C:\\Apps\\The Quazium\\", OpenFailures::kQuiet);

  const std::vector<std::string> expected = {
      "Registry value HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer"
      "\\Folders\\C:\\Apps\\The Quazium",
      // A value name ending in a backslash is another value and keeps its backslash in the line.
      "Registry value HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer"
      "\\Folders\\C:\\Apps\\The Quazium\\",
  };
  EXPECT_EQ(fixture.ui.lines, expected);
  // Search mode leaves both values in place.
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, folders).size(), 2u);
}

}  // namespace
