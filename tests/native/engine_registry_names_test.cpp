// The one walk of registry names: every walk that uses it reads names that take more bytes than
// RegQueryInfoKeyA counts, as long names do on a double-byte ANSI code page (932: two bytes a
// character) and in UTF-8 (65001: up to three bytes a UTF-16 unit), in both code pages.
#include "engine/registry/registry_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discovery/app_folder.h"
#include "discovery/registry_scan.h"
#include "discovery/wise_repair.h"
#include "engine/folders/protected_folders.h"
#include "engine/pass/known_products.h"
#include "engine/removal/removal.h"
#include "platform/handles.h"
#include "tests/support/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

std::string Repeat(const char* unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

// A code page the in-memory platform stands for, and a long name in it that takes more bytes than
// a buffer sized at two bytes a counted unit holds, even with its margin of growth.
struct CodePage {
  const char* name;
  bool utf8;
  std::string longName;
  std::uint32_t longNameUnits;
};

const CodePage kCodePages[] = {
    // 120 characters of hiragana "a" (0x82 0xA0 in code page 932): 240 bytes.
    {"code page 932", false, Repeat("\x82\xA0", 120), 120},
    // 180 times the CJK character U+540D (three bytes in UTF-8): 540 bytes.
    {"UTF-8", true, Repeat("\xE5\x90\x8D", 180), 180},
};

const char kPacked[] = "5400ED0C300000040800000000000030";  // The Quazium Onyx Edition 4.5

struct CodePageFixture : CPassFixture {
  explicit CodePageFixture(const CodePage& page) {
    platform.SetDoubleByteNames(!page.utf8);
    platform.SetUtf8Names(page.utf8);
    BuildKnownProductTable();
  }
};

TEST(RegistryNames, GathersNamesLongerInBytesThanInCharacters) {
  for (const CodePage& page : kCodePages) {
  SCOPED_TRACE(page.name);
  const std::string& kLong = page.longName;
  CodePageFixture fixture(page);
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\K\\" + kLong, kLong, "x");
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\K\\Short", "a", "x");
  CRegKey key;
  ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\K", 0, kKeyRead, key.Put()),
            kErrorSuccess);
  CKeyCounts counts;
  ASSERT_EQ(QueryKeyCounts(key.Get(), &counts), kErrorSuccess);
  EXPECT_EQ(counts.longestSubkeyName, page.longNameUnits);  // fewer than the name's bytes
  EXPECT_EQ(GatherSubkeyNames(key.Get(), counts), (Lines{"Short", kLong}));
  EXPECT_EQ(fixture.ui.yieldCount, 2);  // once per name

  CRegKey sub;
  ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\K\\" + kLong, 0, kKeyRead,
                                      sub.Put()),
            kErrorSuccess);
  ASSERT_EQ(QueryKeyCounts(sub.Get(), &counts), kErrorSuccess);
  EXPECT_EQ(GatherValueNames(sub.Get(), counts), Lines{kLong});
  }
}

// Each walk meets a long double-byte name where a short one would be; the case says what the walk
// must then do.
TEST(RegistryNames, EveryWalkReadsLongNamesInEveryCodePage) {
  for (const CodePage& page : kCodePages) {
  SCOPED_TRACE(page.name);
  const std::string& kLong = page.longName;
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
                               OpenFailures::kQuiet);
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
         ScanRegistryForProduct(kHkeyCurrentUser, "Software", ScanPurpose::kReportMatches);
         return Lines{};
       },
       {"Found registry value HKEY_CURRENT_USER\\Software\\" + kLong + "\\Quazium " + kLong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    CodePageFixture fixture(page);
    c.build(fixture.platform);
    Lines lines = c.run();
    lines.insert(lines.begin(), fixture.ui.lines.begin(), fixture.ui.lines.end());
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(g_pass.failedCount, 0);
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
  }
}

// In UTF-8 a short CJK name takes three bytes a counted unit: five characters are counted 5 and
// take 15 bytes and the terminator, more than twice the count and one.
TEST(RegistryNames, ShortCjkNamesReadWholeInUtf8) {
  const std::string cjk = Repeat("\xE5\x90\x8D", 5);
  CodePageFixture fixture(kCodePages[1]);
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\Scan\\" + cjk, cjk, "C:\\Quazium");
  ScanRegistryForProduct(kHkeyCurrentUser, "Software\\Scan", ScanPurpose::kReportMatches);
  EXPECT_EQ(fixture.ui.lines,
            Lines{"Found registry value HKEY_CURRENT_USER\\Software\\Scan\\" + cjk + "\\" + cjk});
  CRegKey key;
  ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\Scan", 0, kKeyRead, key.Put()),
            kErrorSuccess);
  CKeyCounts counts;
  ASSERT_EQ(QueryKeyCounts(key.Get(), &counts), kErrorSuccess);
  EXPECT_EQ(counts.longestSubkeyName, 5u);
  EXPECT_EQ(GatherSubkeyNames(key.Get(), counts), Lines{cjk});
}

// A name written after the key was counted can be longer than the count said: the enumeration
// gives 234, and the walk reads the same index again into a larger buffer instead of skipping it.
TEST(RegistryNames, NameLongerThanCountedIsReadAgain) {
  const std::string grown = Repeat("\xE5\x90\x8D", 2000);  // 6000 bytes, beyond any margin
  for (const char* kind : {"subkey", "value"}) {
    SCOPED_TRACE(kind);
    CodePageFixture fixture(kCodePages[1]);
    fixture.platform.SetString(kHkeyCurrentUser, "Software\\K\\A", "A", "x");
    fixture.platform.SetString(kHkeyCurrentUser, "Software\\K\\B", "B", "x");
    CRegKey key;
    ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\K", 0, kKeyRead, key.Put()),
              kErrorSuccess);
    CKeyCounts counts;
    ASSERT_EQ(QueryKeyCounts(key.Get(), &counts), kErrorSuccess);
    const bool subkey = std::string(kind) == "subkey";
    if (!subkey) {
      // Values enumerate in creation order: "B" gives way to the long name at the second index.
      fixture.platform.SetString(kHkeyCurrentUser, "Software\\K", "A", "x");
      fixture.platform.SetString(kHkeyCurrentUser, "Software\\K", "B", "x");
      CRegKey all;
      ASSERT_EQ(g_platform->RegOpenKeyExA(kHkeyCurrentUser, "Software\\K", 0, kKeyAllAccess,
                                          all.Put()),
                kErrorSuccess);
      ASSERT_EQ(QueryKeyCounts(all.Get(), &counts), kErrorSuccess);
      ASSERT_EQ(g_platform->RegDeleteValueA(all.Get(), "B"), kErrorSuccess);
      fixture.platform.SetString(kHkeyCurrentUser, "Software\\K", grown, "x");
      EXPECT_EQ(GatherValueNames(all.Get(), counts), (Lines{"A", grown}));
    } else {
      // Sorts between "A" and "B": the second index of the two counted.
      fixture.platform.AddKey(kHkeyCurrentUser, "Software\\K\\A" + grown);
      EXPECT_EQ(GatherSubkeyNames(key.Get(), counts), (Lines{"A", "A" + grown}));
    }
  }
}

}  // namespace
