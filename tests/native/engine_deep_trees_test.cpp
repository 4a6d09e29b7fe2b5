// Key trees of any depth: the walks open each subkey relative to its parent's open handle, since
// the ANSI calls refuse a subkey path of more than 260 characters (the in-memory platform refuses
// it as they do). A tree 300 levels deep has paths of about 2,000 characters.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "engine/pass/known_products.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

// 300 levels of "Level" joined by backslashes make DeepPath(300) 300 × 6 − 1 = 1,799 characters,
// far past the 260 the ANSI calls accept.
constexpr int kDepth = 300;

// "Level\Level\...\Level", depth names long.
std::string DeepPath(int depth) {
  std::string path;
  // A backslash goes before every name but the first, so DeepPath(2) is "Level\Level" and
  // DeepPath(0) is empty.
  for (int i = 0; i < depth; ++i) path += (i == 0 ? "" : "\\") + std::string("Level");
  return path;
}

TEST(DeepKeyTrees, EveryWalkReachesTheBottomOfATreeThreeHundredLevelsDeep) {
  const std::string settings = "Software\\Brindlewick\\The Quazium";
  const std::string shared = "Software\\Shared";
  const std::string packed = "5400ED0C300000040800000000000030";  // Onyx Edition 4.5
  struct Case {
    const char* walk;
    std::function<void(CMemoryPlatform&)> build;
    std::function<void()> run;
    std::function<void(const CPassFixture&)> check;
  };
  const Case cases[] = {
      {"key-tree removal",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, settings + "\\" + DeepPath(kDepth), "Bottom", "x");
       },
       [&] {
         RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium",
                               OpenFailures::kQuiet);
       },
       [&](const CPassFixture& f) {
         EXPECT_FALSE(f.platform.KeyExists(kHkeyCurrentUser, settings));
         // There is one line per removed key: the 300 Level keys plus The Quazium itself, 301 in
         // all.
         ASSERT_EQ(f.ui.lines.size(), static_cast<std::size_t>(kDepth + 1));
         // The deepest key comes first and the settings key last, so every child goes before its
         // parent.
         EXPECT_EQ(f.ui.lines.front(), "Removed registry key HKEY_CURRENT_USER\\" + settings +
                                           "\\" + DeepPath(kDepth));
         EXPECT_EQ(f.ui.lines.back(), "Removed registry key HKEY_CURRENT_USER\\" + settings);
       }},
      {"preserving cleanup",
       [&](CMemoryPlatform& p) {
         // The bottom key holds a value named by the packed string, a Keep value and a subkey of
         // the same name; only the packed value and that subkey may go.
         p.SetString(kHkeyLocalMachine, shared + "\\" + DeepPath(kDepth), packed, "");
         p.SetString(kHkeyLocalMachine, shared + "\\" + DeepPath(kDepth), "Keep", "1");
         p.SetString(kHkeyLocalMachine, shared + "\\" + DeepPath(kDepth) + "\\" + packed, "x", "");
       },
       [&] { RemoveKeyPreserving(kHkeyLocalMachine, "Software", "Shared", {}); },
       [&](const CPassFixture& f) {
         const std::string bottom = "HKEY_LOCAL_MACHINE\\" + shared + "\\" + DeepPath(kDepth);
         // Exactly two lines are expected: the packed value first, then its subkey, with nothing
         // above the bottom key removed.
         EXPECT_EQ(f.ui.lines, (Lines{"Removed registry value " + bottom + "\\" + packed,
                                      "Removed registry key " + bottom + "\\" + packed}));
         EXPECT_TRUE(f.platform.ValueExists(kHkeyLocalMachine, shared + "\\" + DeepPath(kDepth),
                                            "Keep"));
       }},
      {"deep scan",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, "Software\\Other\\" + DeepPath(kDepth), "Recent",
                     "D:\\plan.qzp");
       },
       [&] { ScanRegistryForProduct(kHkeyCurrentUser, "", ScanPurpose::kReportMatches); },
       [&](const CPassFixture& f) {
         // The scan reports the value 300 levels below Software\Other under its full path.
         EXPECT_EQ(f.ui.lines, Lines{"Found registry value HKEY_CURRENT_USER\\Software\\Other\\" +
                                     DeepPath(kDepth) + "\\Recent"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    CPassFixture fixture;
    BuildKnownProductTable();
    c.build(fixture.platform);
    c.run();
    c.check(fixture);
    // Every case must end with no failed item.
    EXPECT_EQ(g_pass.failedCount, 0);
    // Every case must also leave no handle open, though each level is opened from its parent's
    // handle.
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}

}  // namespace
