// Removal of registry key trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"

namespace {

// HKEY_CURRENT_USER\Software\Maker
//   Product            (value Version)
//     Alpha
//       Deep           (value Data)
//     Beta
//   Keep
const char kMaker[] = "Software\\Maker";
// Full paths in the form the removal reports and records them: root name, parent path and subkey
// joined by backslashes. kMaker carries no root name because it is passed as the parent path, with
// the root given separately.
const char kProduct[] = "HKEY_CURRENT_USER\\Software\\Maker\\Product";
const char kAlpha[] = "HKEY_CURRENT_USER\\Software\\Maker\\Product\\Alpha";
const char kDeep[] = "HKEY_CURRENT_USER\\Software\\Maker\\Product\\Alpha\\Deep";
const char kBeta[] = "HKEY_CURRENT_USER\\Software\\Maker\\Product\\Beta";

// Setting a value under a path also creates every key along it, so Alpha exists only through
// Deep's value; Keep is a sibling of Product that no removal below may touch.
void BuildMaker(CMemoryPlatform& platform) {
  platform.SetString(kHkeyCurrentUser, "Software\\Maker\\Product", "Version", "5.0");
  platform.SetString(kHkeyCurrentUser, "Software\\Maker\\Product\\Alpha\\Deep", "Data", "1");
  platform.AddKey(kHkeyCurrentUser, "Software\\Maker\\Product\\Beta");
  platform.AddKey(kHkeyCurrentUser, "Software\\Maker\\Keep");
}

// Builds one expected UI line and appends a detail in parentheses when given, so Line("Unable to
// remove registry key ", kProduct, "RegOpenKeyEx returned 2") ends in "Product (RegOpenKeyEx
// returned 2)".
std::string Line(const char* prefix, const char* keyText, const char* detail = nullptr) {
  std::string line = std::string(prefix) + keyText;
  if (detail) line += std::string(" (") + detail + ")";
  return line;
}

TEST(EngineRegistryKeyTree, RemovesOrReportsChildrenBeforeTheirParent) {
  // Remove and search walk the same tree; only the line prefix and whether the keys survive
  // differ.
  struct Case {
    PassMode passMode;
    const char* prefix;
    bool treeStays;
  } cases[] = {
      {PassMode::kRemove, "Removed registry key ", false},
      {PassMode::kSearch, "Registry key ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // A fresh fixture and tree per case, so the pass state checked below starts empty for the
    // second mode too.
    CPassFixture fixture;
    BuildMaker(fixture.platform);
    fixture.ui.options.passMode = c.passMode;

    // The tree's top is named apart from its parent path: Product under
    // HKEY_CURRENT_USER\Software\Maker. kQuiet only concerns a failed open at the top, which this
    // case never meets.
    RemoveRegistryKeyTree(kHkeyCurrentUser, kMaker, "Product", OpenFailures::kQuiet);

    // Lines come children first, each subtree finished before the next sibling: Deep before Alpha,
    // Alpha's subtree before Beta, and Product last once it has no subkeys left.
    const std::vector<std::string> expected = {
        Line(c.prefix, kDeep), Line(c.prefix, kAlpha), Line(c.prefix, kBeta),
        Line(c.prefix, kProduct)};
    EXPECT_EQ(fixture.ui.lines, expected);
    EXPECT_EQ(g_pass.failedCount, 0);
    // Removal takes the whole tree; search only reports, so every key stays.
    EXPECT_EQ(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Product\\Alpha\\Deep"),
              c.treeStays);
    EXPECT_EQ(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Product"), c.treeStays);
    EXPECT_TRUE(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Keep"));
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    // The key is entered before its subkeys, each with its full path.
    ASSERT_EQ(g_pass.handledKeys.GetSize(), 4u);
    // handledKeys is filled in the opposite order to the lines: Product is entered first although
    // its line comes last.
    EXPECT_EQ(g_pass.handledKeys[0], kProduct);
    EXPECT_EQ(g_pass.handledKeys[1], kAlpha);
    EXPECT_EQ(g_pass.handledKeys[2], kDeep);
    EXPECT_EQ(g_pass.handledKeys[3], kBeta);
    // The pump runs once for every subkey index: two below Product, one below Alpha.
    EXPECT_EQ(fixture.ui.yieldCount, 3);
  }
}

// Each case breaks one step of the walk and checks the lines, the failure count and that Product
// survives.
TEST(EngineRegistryKeyTree, FailuresOfEachStep) {
  struct Case {
    const char* name;
    PassMode passMode;
    OpenFailures openFailures;
    // Breaks one step on the built tree: InjectFault makes the named call fail with the given code
    // for one path, and RestrictAccess limits the rights a key grants.
    std::function<void(CMemoryPlatform&)> arrange;
    std::vector<std::string> lines;
    int failed;
    bool productStays;
  } cases[] = {
      {"parent missing, silent at the top", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegOpenKeyExA", "HKEY_CURRENT_USER\\Software\\Maker", 2); },
       {}, 0, true},
      {"parent missing, reported", PassMode::kRemove, OpenFailures::kReport,
       [](CMemoryPlatform& p) { p.InjectFault("RegOpenKeyExA", "HKEY_CURRENT_USER\\Software\\Maker", 2); },
       {Line("Unable to remove registry key ", kProduct, "RegOpenKeyEx returned 2")}, 1, true},
      {"top key refuses full access, silent", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.RestrictAccess(kHkeyCurrentUser, "Software\\Maker\\Product", kKeyRead); },
       {}, 0, true},
      {"top key counts unreadable, reported", PassMode::kRemove, OpenFailures::kReport,
       [](CMemoryPlatform& p) { p.InjectFault("RegQueryInfoKeyA", kProduct, 6); },
       {Line("Unable to remove registry key ", kProduct, "RegQueryInfoKey returned 6")}, 1, true},
      {"subkey refuses full access", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) {
         // Alpha grants only read access, so its full-access open fails although Alpha exists. A
         // subkey failure is reported even under kQuiet, and Product's deletion then fails because
         // Alpha is still below it: two failures, with Beta removed in between.
         p.RestrictAccess(kHkeyCurrentUser, "Software\\Maker\\Product\\Alpha", kKeyRead);
       },
       {Line("Unable to remove registry key ", kAlpha, "RegOpenKeyEx returned 5"),
        Line("Removed registry key ", kBeta),
        Line("Unable to remove registry key ", kProduct, "RegDeleteKey returned 5")},
       2, true},
      {"subkey refuses full access, search mode", PassMode::kSearch, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) {
         // Search mode still opens subkeys for full access, so the same restriction is reported as
         // "Unable to open" and counts one failure; nothing is deleted, so Product gets its
         // ordinary search line.
         p.RestrictAccess(kHkeyCurrentUser, "Software\\Maker\\Product\\Alpha", kKeyRead);
       },
       {Line("Unable to open registry key ", kAlpha, "RegOpenKeyEx returned 5"),
        Line("Registry key ", kBeta), Line("Registry key ", kProduct)},
       1, true},
      {"subkey counts unreadable", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegQueryInfoKeyA", kAlpha, 6); },
       {Line("Unable to remove registry key ", kAlpha, "RegQueryInfoKey returned 6"),
        Line("Removed registry key ", kBeta),
        Line("Unable to remove registry key ", kProduct, "RegDeleteKey returned 5")},
       2, true},
      // A subkey whose name cannot be read is left out silently; it then blocks its parent.
      {"subkey name unreadable", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegEnumKeyExA", kAlpha, 234); },
       {Line("Removed registry key ", kBeta),
        Line("Unable to remove registry key ", kProduct, "RegDeleteKey returned 5")},
       1, true},
      {"deletion refused", PassMode::kRemove, OpenFailures::kQuiet,
       [](CMemoryPlatform& p) { p.InjectFault("RegDeleteKeyA", kDeep, 5); },
       {Line("Unable to remove registry key ", kDeep, "RegDeleteKey returned 5"),
        Line("Unable to remove registry key ", kAlpha, "RegDeleteKey returned 5"),
        Line("Removed registry key ", kBeta),
        Line("Unable to remove registry key ", kProduct, "RegDeleteKey returned 5")},
       3, true},
  };
  // A refused deletion at Deep cascades upward: Deep, Alpha and Product each keep a child, giving
  // three failures, while Beta, outside that chain, is still removed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    BuildMaker(fixture.platform);
    fixture.ui.options.passMode = c.passMode;
    c.arrange(fixture.platform);

    RemoveRegistryKeyTree(kHkeyCurrentUser, kMaker, "Product", c.openFailures);

    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, c.failed);
    EXPECT_EQ(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Product"),
              c.productStays);
    // Handles are closed on every failure path, not only after success.
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    // Product is entered as handled even when its parent could not be opened.
    EXPECT_TRUE(g_pass.handledKeys.Contains(kProduct));
  }
}

TEST(EngineRegistryKeyTree, MissingKeyIsMarkedSoLaterRequestsOpenNothing) {
  CPassFixture fixture;
  BuildMaker(fixture.platform);
  // Later does not exist: nothing is reported and nothing fails, yet the name is recorded for the
  // pass.
  RemoveRegistryKeyTree(kHkeyCurrentUser, kMaker, "Later", OpenFailures::kQuiet);
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_EQ(g_pass.failedCount, 0);

  fixture.platform.AddKey(kHkeyCurrentUser, "Software\\Maker\\Later");
  fixture.platform.ClearCallLog();
  // The key now exists, but the request differs only in letter case and still matches the recorded
  // name; the empty call log shows no registry call was made at all.
  RemoveRegistryKeyTree(kHkeyCurrentUser, "SOFTWARE\\maker", "LATER", OpenFailures::kQuiet);
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_TRUE(fixture.platform.CallLog().empty());
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Later"));
}

TEST(EngineRegistryKeyTree, AnEmptyKeyNameNamesNoKey) {
  // An empty name would open the parent itself: its whole tree, or a whole root, would go.
  CPassFixture fixture;
  BuildMaker(fixture.platform);
  // Neither an empty subkey under a parent nor an empty parent and subkey reaches the registry: no
  // line, no failure, and the deepest key and the sibling Keep remain.
  RemoveRegistryKeyTree(kHkeyCurrentUser, kMaker, "", OpenFailures::kQuiet);
  RemoveRegistryKeyTree(kHkeyCurrentUser, "", "", OpenFailures::kQuiet);
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Product\\Alpha\\Deep"));
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Maker\\Keep"));
}

TEST(EngineRegistryKeyTree, KeyDirectlyUnderTheRoot) {
  // HKEY_CLASSES_ROOT\.qzm
  //   shell
  //     open
  CPassFixture fixture;
  // Adding a path creates each key along it, so .qzm, shell and open all exist; .txt is a sibling
  // under the same root.
  fixture.platform.AddKey(kHkeyClassesRoot, ".qzm\\shell\\open");
  fixture.platform.AddKey(kHkeyClassesRoot, ".txt");

  // An empty parent path puts the key directly under the root, and the reported path gets no
  // doubled backslash after the root name.
  RemoveRegistryKeyTree(kHkeyClassesRoot, "", ".qzm", OpenFailures::kQuiet);

  const std::vector<std::string> expected = {
      "Removed registry key HKEY_CLASSES_ROOT\\.qzm\\shell\\open",
      "Removed registry key HKEY_CLASSES_ROOT\\.qzm\\shell",
      "Removed registry key HKEY_CLASSES_ROOT\\.qzm",
  };
  EXPECT_EQ(fixture.ui.lines, expected);
  EXPECT_FALSE(fixture.platform.KeyExists(kHkeyClassesRoot, ".qzm"));
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyClassesRoot, ".txt"));
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  // Three entries, .qzm, shell and open, in the order the walk enters them; only the first two are
  // checked.
  ASSERT_EQ(g_pass.handledKeys.GetSize(), 3u);
  EXPECT_EQ(g_pass.handledKeys[0], "HKEY_CLASSES_ROOT\\.qzm");
  EXPECT_EQ(g_pass.handledKeys[1], "HKEY_CLASSES_ROOT\\.qzm\\shell");
}

TEST(EngineRegistryKeyTree, LongerNamesThanAnySeenBeforeAreStillRead) {
  // The shared name buffer must grow when a later key has longer subkey names than every key
  // walked before it (a first walk sizes it for short names).
  CPassFixture fixture;
  fixture.platform.AddKey(kHkeyCurrentUser, "Software\\Short\\a");
  // A 200-character subkey holding a 255-character one, far longer than Short's one-character
  // name.
  const std::string longName(200, 'L');
  const std::string longest(255, 'M');
  fixture.platform.AddKey(kHkeyCurrentUser, "Software\\Long\\" + longName + "\\" + longest);

  // Short runs first, so the walk meets one-character names before Long's subkeys need far more
  // room.
  RemoveRegistryKeyTree(kHkeyCurrentUser, "Software", "Short", OpenFailures::kQuiet);
  RemoveRegistryKeyTree(kHkeyCurrentUser, "Software", "Long", OpenFailures::kQuiet);

  const std::vector<std::string> expected = {
      "Removed registry key HKEY_CURRENT_USER\\Software\\Short\\a",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Short",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Long\\" + longName + "\\" + longest,
      "Removed registry key HKEY_CURRENT_USER\\Software\\Long\\" + longName,
      "Removed registry key HKEY_CURRENT_USER\\Software\\Long",
  };
  EXPECT_EQ(fixture.ui.lines, expected);
  EXPECT_FALSE(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Long"));
}

// A window stand-in that checks, at each pump, that no key below the tree's parent is open:
// the walk closes each key before it descends, so only parent handles stay open.
class CHandleCheckingUi : public CRecordingUi {
 public:
  explicit CHandleCheckingUi(CMemoryPlatform& platform) : platform_(platform) {}
  // Records after each pump how many handles the platform has open, keeping the highest count
  // seen.
  void YieldToUi() override {
    CRecordingUi::YieldToUi();
    maxOpen = std::max(maxOpen, platform_.OpenHandleCount());
  }
  int maxOpen = 0;

 private:
  CMemoryPlatform& platform_;
};

TEST(EngineRegistryKeyTree, KeepsOneParentHandlePerLevelOpen) {
  // HKEY_CURRENT_USER\Software\Deep\L1\L2\L3\L4: at the pump inside L3, the parents of L1, L2
  // and L3 and the key L3 itself are open, nothing more.
  CPassFixture fixture;
  fixture.platform.AddKey(kHkeyCurrentUser, "Software\\Deep\\L1\\L2\\L3\\L4");
  CHandleCheckingUi ui(fixture.platform);
  // Copies the fixture's options so the walk runs in the same pass mode, then points the global UI
  // at this one for the call.
  ui.options = fixture.ui.options;
  g_ui = &ui;
  RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Deep", "L1", OpenFailures::kQuiet);
  // Restores the fixture's UI before this local one goes out of scope, so g_ui never points at a
  // destroyed object.
  g_ui = &fixture.ui;
  // One removal line each for L4, L3, L2 and L1.
  EXPECT_EQ(ui.lines.size(), 4u);
  // Pumps run only inside keys that have subkeys, L1, L2 and L3, so the deepest pump, inside L3,
  // sets the highest count.
  EXPECT_EQ(ui.maxOpen, 4);
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

}  // namespace
