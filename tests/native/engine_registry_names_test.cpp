// The one walk of registry names: every walk that uses it reads names that take more bytes than
// characters, as long names do on a double-byte ANSI code page (932), where RegQueryInfoKeyA
// counts characters and the enumeration calls need room for every byte.
#include "engine/registry_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discovery/app_folder.h"
#include "discovery/registry_scan.h"
#include "discovery/wise_repair.h"
#include "engine/known_products.h"
#include "engine/protected_folders.h"
#include "engine/removal.h"
#include "platform/handles.h"
#include "tests/native/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

// 120 characters of hiragana "a" (0x82 0xA0 in code page 932): 240 bytes, more than a buffer
// sized for 120 characters holds even with its margin of growth.
std::string LongName() {
  std::string name;
  for (int i = 0; i < 120; ++i) name += "\x82\xA0";
  return name;
}

const std::string kLong = LongName();
const char kPacked[] = "5400ED0C300000040800000000000030";  // The Quazium Onyx Edition 4.5

struct DoubleByteFixture : CPassFixture {
  DoubleByteFixture() {
    platform.SetDoubleByteNames(true);
    BuildKnownProductTable();
  }
};

TEST(RegistryNames, GathersNamesLongerInBytesThanInCharacters) {
  DoubleByteFixture fixture;
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\K\\" + kLong, kLong, "x");
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\K\\Short", "a", "x");
  CRegKey key;
  ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\K", 0, kKeyRead, key.Put()),
            kErrorSuccess);
  CKeyCounts counts;
  ASSERT_EQ(QueryKeyCounts(key.Get(), &counts), kErrorSuccess);
  EXPECT_EQ(counts.longestSubkeyName, 120u);  // characters, while the name takes 240 bytes
  EXPECT_EQ(GatherSubkeyNames(key.Get(), counts), (Lines{"Short", kLong}));
  EXPECT_EQ(fixture.ui.yieldCount, 2);  // once per name

  CRegKey sub;
  ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\K\\" + kLong, 0, kKeyRead,
                                      sub.Put()),
            kErrorSuccess);
  ASSERT_EQ(QueryKeyCounts(sub.Get(), &counts), kErrorSuccess);
  EXPECT_EQ(GatherValueNames(sub.Get(), counts), Lines{kLong});
}

// Each walk meets a long double-byte name where a short one would be; the case says what the walk
// must then do.
TEST(RegistryNames, EveryWalkReadsLongDoubleByteNames) {
  const std::string settings = "Software\\Brindlewick\\The Quazium\\Profiles";
  const std::string repair = "Software\\Wise Solutions\\Wise Installation System\\Repair";
  const std::string profileList = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  struct Case {
    const char* walk;
    std::function<void(CMemoryPlatform&)> build;
    std::function<Lines()> run;  // the lines reported, or a result turned into a line
    Lines expected;
  };
  const Case cases[] = {
      {"key-tree removal",
       [&](CMemoryPlatform& p) { p.SetString(kHkeyCurrentUser, settings + "\\" + kLong, kLong, "x"); },
       [&] {
         RemoveRegistryKeyTree(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium", "Profiles",
                               false);
         return Lines{};
       },
       {"Removed registry key HKEY_CURRENT_USER\\" + settings + "\\" + kLong,
        "Removed registry key HKEY_CURRENT_USER\\" + settings}},
      {"preserving cleanup",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyLocalMachine, "Software\\Shared\\" + kLong, kPacked + kLong, "");
         p.SetString(kHkeyLocalMachine, "Software\\Shared\\" + kLong, "Keep", "1");
       },
       [&] {
         RemoveKeyPreserving(kHkeyLocalMachine, "Software", "Shared", {});
         return Lines{};
       },
       {"Removed registry value HKEY_LOCAL_MACHINE\\Software\\Shared\\" + kLong + "\\" + kPacked +
        kLong}},
      {"Wise repair entries",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyLocalMachine, repair + "\\" + kLong, "Exe", "C:\\Apps\\Q\\Quazapp.exe");
       },
       [&] {
         RemoveWiseRepairEntries();
         return Lines{};
       },
       {"Removed registry key HKEY_LOCAL_MACHINE\\" + repair + "\\" + kLong}},
      {"application-folder search",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, "Software\\Search\\" + kLong, kLong, "D:\\Q\\Quazapp.exe");
       },
       [&] { return Lines{FindProductFolderInRegistry(kHkeyCurrentUser, "Software\\Search")}; },
       {"D:\\Q"}},
      {"protected-folder check",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyLocalMachine, profileList + "\\" + kLong, "ProfileImagePath",
                     "E:\\Profiles\\taro");
         p.AddFolder("E:\\Profiles\\taro");  // its identity readable: protected by comparison
       },
       [&] { return Lines{IsProtectedFolder("E:\\Profiles\\taro") ? "protected" : "allowed"}; },
       {"protected"}},
      {"deep scan",
       [&](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, "Software\\" + kLong, "Quazium " + kLong, "");
       },
       [&] {
         ScanRegistryForProduct(kHkeyCurrentUser, "Software", true, false);
         return Lines{};
       },
       {"Found registry value HKEY_CURRENT_USER\\Software\\" + kLong + "\\Quazium " + kLong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    DoubleByteFixture fixture;
    c.build(fixture.platform);
    Lines lines = c.run();
    lines.insert(lines.begin(), fixture.ui.lines.begin(), fixture.ui.lines.end());
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(g_failedCount, 0);
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}

}  // namespace
