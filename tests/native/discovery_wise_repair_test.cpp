// The application folder from the registry and the Wise installer's repair entries (stage 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/app_folder.h"
#include "discovery/wise_repair.h"
#include "plan/stages.h"
#include "tests/support/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

// Key under HKEY_LOCAL_MACHINE; kRepairText is the form it takes in report lines.
const char kRepair[] = "Software\\Wise Solutions\\Wise Installation System\\Repair";
const std::string kRepairText = std::string("HKEY_LOCAL_MACHINE\\") + kRepair;

// HKEY_CURRENT_USER\Software\Search
//   (values that name nothing)
//   A\B              a REG_SZ value with the executable's path, two levels down
//   C                the same path, found only if the walk reaches it first
TEST(FindProductFolderInRegistry, SearchesDepthFirstForTheExecutablesPath) {
  // None of the root key's own values gives a folder: the lower-case name fails the exact-name
  // rule, and neither the REG_EXPAND_SZ value nor the DWORD is taken. The walk then goes down into
  // A\B before reaching C.
  CPassFixture fixture;
  auto& reg = fixture.platform;
  reg.SetString(kHkeyCurrentUser, "Software\\Search", "Name", "Something");
  reg.SetString(kHkeyCurrentUser, "Software\\Search", "Exe", "C:\\Apps\\quazapp.exe");
  reg.SetString(kHkeyCurrentUser, "Software\\Search", "Expand", "%ProgramFiles%\\Q\\Quazapp.exe",
                kRegExpandSz);
  reg.SetDword(kHkeyCurrentUser, "Software\\Search", "Count", 3);
  reg.SetString(kHkeyCurrentUser, "Software\\Search\\A\\B", "Path", "D:\\Q\\Quazapp.exe");
  reg.SetString(kHkeyCurrentUser, "Software\\Search\\C", "Path", "E:\\Other\\Quazapp.exe");

  // Enumeration reaches A before C, so A\B's path wins. Starting at C finds C's own value, and a
  // missing key gives "" with no report line.
  EXPECT_EQ(FindProductFolderInRegistry(kHkeyCurrentUser, "Software\\Search"), "D:\\Q");
  EXPECT_EQ(FindProductFolderInRegistry(kHkeyCurrentUser, "Software\\Search\\C"), "E:\\Other");
  EXPECT_EQ(FindProductFolderInRegistry(kHkeyCurrentUser, "Software\\Missing"), "");
  EXPECT_TRUE(fixture.ui.lines.empty());
  // Every key the walk opened, including the failed and nested ones, must be closed again.
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

TEST(FindProductFolderInRegistry, FallsBackToQueryAndEnumerateAccess) {
  CPassFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Locked", "Exe",
                             "C:/Apps/The Quazium/Quazapp.exe");
  // The key allows only query and enumerate, so a wider open is refused and the lookup must retry
  // with those rights. The slashed path comes back with backslashes.
  fixture.platform.RestrictAccess(kHkeyLocalMachine, "Software\\Locked",
                                  kKeyQueryValue | kKeyEnumerateSubKeys);
  EXPECT_EQ(FindProductFolderInRegistry(kHkeyLocalMachine, "Software\\Locked"),
            "C:\\Apps\\The Quazium");
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

// Long names and data after short ones pass through the shared buffer.
TEST(FindProductFolderInRegistry, GrowsItsBufferForLongNamesAndData) {
  CPassFixture fixture;
  const std::string folder = "C:\\" + std::string(600, 'f');
  // The short value is read first, so the buffer sized for it must grow for a 255-character subkey
  // name, a 400-character value name and data over 600 characters.
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\S", "a", "b");
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\S\\" + std::string(255, 'k'),
                             std::string(400, 'v'), folder + "\\Quazapp.exe");
  EXPECT_EQ(FindProductFolderInRegistry(kHkeyCurrentUser, "Software\\S"), folder);
}

// Repair
//   {Product}\Files     InstallDir = C:\Apps\The Quazium\Quazapp.exe
//   {Other}             App = C:\Apps\Other\other.exe
struct WiseFixture : CPassFixture {
  // One repair entry names the product's executable and one names another program. Both files
  // exist, so only the rule decides which entry is taken.
  WiseFixture() {
    platform.SetString(kHkeyLocalMachine, std::string(kRepair) + "\\{Product}\\Files",
                       "InstallDir", "C:\\Apps\\The Quazium\\Quazapp.exe");
    platform.SetString(kHkeyLocalMachine, std::string(kRepair) + "\\{Other}", "App",
                       "C:\\Apps\\Other\\other.exe");
    platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe", "MZ");
    platform.AddFile("C:\\Apps\\Other\\other.exe", "MZ");
  }
};

TEST(RemoveWiseRepairEntries, RemovesTheProductsEntryAndItsFolderByChoice) {
  struct Case {
    const char* name;
    WhatToRemove whatToRemove;
    PassMode passMode;
    Lines lines;
  };
  // The product's keys are reported child first, then parent. The folder follows only under
  // kFilesToo, and the search mode reports the same lines without removing anything.
  const Case cases[] = {
      {"application folders too, really remove", WhatToRemove::kFilesToo, PassMode::kRemove,
       {"Removed registry key " + kRepairText + "\\{Product}\\Files",
        "Removed registry key " + kRepairText + "\\{Product}",
        "Removed folder C:\\Apps\\The Quazium"}},
      {"shortcuts only, really remove", WhatToRemove::kRegistryOnly, PassMode::kRemove,
       {"Removed registry key " + kRepairText + "\\{Product}\\Files",
        "Removed registry key " + kRepairText + "\\{Product}"}},
      {"application folders too, search", WhatToRemove::kFilesToo, PassMode::kSearch,
       {"Registry key " + kRepairText + "\\{Product}\\Files",
        "Registry key " + kRepairText + "\\{Product}", "Folder C:\\Apps\\The Quazium"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WiseFixture fixture;
    fixture.ui.options.whatToRemove = c.whatToRemove;
    fixture.ui.options.passMode = c.passMode;
    RunStage2WiseRepairEntries();
    EXPECT_EQ(fixture.ui.lines, c.lines);
    // The key is gone only in remove mode, and the folder only in remove mode with kFilesToo.
    // {Other} and its program stay in every case.
    const bool removed = c.passMode == PassMode::kRemove;
    EXPECT_EQ(fixture.platform.KeyExists(kHkeyLocalMachine, std::string(kRepair) + "\\{Product}"),
              !removed);
    EXPECT_EQ(fixture.platform.PathExists("C:\\Apps\\The Quazium"),
              !(removed && c.whatToRemove == WhatToRemove::kFilesToo));
    EXPECT_TRUE(fixture.platform.KeyExists(kHkeyLocalMachine, std::string(kRepair) + "\\{Other}"));
    EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\Other\\other.exe"));
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}

// {Product 2} is reached first: its key goes, then the shared folder. {Product} later loses its
// keys but reports no second folder line.
TEST(RemoveWiseRepairEntries, TwoEntriesNamingOneFolderHandleItOnce) {
  WiseFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine, std::string(kRepair) + "\\{Product 2}", "Exe",
                             "C:/Apps/The Quazium/Quazapp.exe");
  RemoveWiseRepairEntries();
  EXPECT_EQ(fixture.ui.lines, (Lines{"Removed registry key " + kRepairText + "\\{Product 2}",
                                     "Removed folder C:\\Apps\\The Quazium",
                                     "Removed registry key " + kRepairText + "\\{Product}\\Files",
                                     "Removed registry key " + kRepairText + "\\{Product}"}));
}

// Without the Repair key nothing is reported, no failure is counted and the product stays.
TEST(RemoveWiseRepairEntries, WithoutTheRepairKeyNothingHappens) {
  CPassFixture fixture;
  fixture.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe", "MZ");
  RemoveWiseRepairEntries();
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\The Quazium\\Quazapp.exe"));
}

}  // namespace
