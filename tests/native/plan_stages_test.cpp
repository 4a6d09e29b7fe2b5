// The stages of the plan one by one: what each visits, in which order, and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "plan/stages.h"
#include "tests/support/recording_ui.h"

namespace {

#define UNINSTALL "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define PRODUCTS \
  "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products"
#define FOLDERS "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders"
// HKLM ends in a backslash, so a relative key path can follow it directly. It is how the machine
// root is spelled in report lines and handled-key lookups, while keys are created through
// kHkeyLocalMachine.
#define HKLM "HKEY_LOCAL_MACHINE\\"

// A pass with the Windows folder C:\Windows and the built-in product table.
struct StageFixture : CPassFixture {
  // Each test, and each case of a looped test, builds its own fixture. The keys, files and
  // recorded lines of one case are therefore not seen by the next.
  StageFixture() {
    // The installer cache paths expected in the stage 3 test, such as C:\Windows\Installer\50.msi
    // and the cache folder of the 0042 row, lie below this folder.
    g_run.startupFacts.systemRootFolder = "C:\\Windows";
    // Fills the built-in rows, which stage 3 visits before any row added later with
    // AddKnownProduct.
    BuildKnownProductTable();
  }
};

// HKLM\...\Uninstall\The Quazium   InstallLocation = <case>   (or no such value)
// C:\Program Files\The Quazium\quazapp.exe
TEST(Stage1UninstallEntries, RemovesTheFolderTheEntryNamesWhateverItsTrailingBackslashes) {
  // One uninstall entry per case. location is what the stage reads, lines is the exact expected
  // report, and folderGone says whether the application folder is absent afterwards.
  struct Case {
    const char* location;  // nullptr: no InstallLocation value
    std::vector<std::string> lines;
    bool folderGone;
  };
  const std::string entryLine = "Removed registry key " HKLM UNINSTALL "\\The Quazium";
  const std::string folderLine = "Removed folder C:\\Program Files\\The Quazium";
  // Zero, one and two trailing backslashes all name the same folder and give the same two lines.
  // An empty value and no value both remove only the entry and leave the folder in place.
  const Case cases[] = {
      {"C:\\Program Files\\The Quazium\\", {entryLine, folderLine}, true},
      {"C:\\Program Files\\The Quazium", {entryLine, folderLine}, true},
      {"C:\\Program Files\\The Quazium\\\\", {entryLine, folderLine}, true},
      {"", {entryLine}, false},
      {nullptr, {entryLine}, false},
      // A drive keeps its backslash, and the folder removal refuses it.
      {"C:\\", {entryLine, "Unable to remove folder C:\\ (protected folder)"}, false},
  };
  for (const Case& c : cases) {
    // The label must be a string, so the case without a value is given a readable label instead of
    // a null pointer.
    SCOPED_TRACE(c.location ? c.location : "(no value)");
    StageFixture fixture;
    // The key is added on its own so that the entry exists even in the case that sets no
    // InstallLocation value.
    fixture.platform.AddKey(kHkeyLocalMachine, UNINSTALL "\\The Quazium");
    if (c.location) {
      fixture.platform.SetString(kHkeyLocalMachine, UNINSTALL "\\The Quazium", "InstallLocation",
                                 c.location);
    }
    fixture.platform.AddFile("C:\\Program Files\\The Quazium\\quazapp.exe");
    RunStage1UninstallEntries();
    // The entry line always comes before its folder line.
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(fixture.platform.PathExists("C:\\Program Files\\The Quazium"), !c.folderGone);
  }
}

// Uninstall\The Quazium V5, The Quazium V4, The Quazium, each naming its own folder; with the
// choice "registry entries, installer files and shortcuts only" in search mode.
TEST(Stage1UninstallEntries, VisitsTheThreeEntriesInOrderEachBeforeItsFolder) {
  StageFixture fixture;
  // Entries are created V5, V4, then the plain name, which is the reverse of the order the report
  // expects.
  const char* const names[] = {"The Quazium V5", "The Quazium V4", "The Quazium"};
  for (const char* name : names) {
    const std::string folder = std::string("C:\\Program Files\\") + name;
    fixture.platform.SetString(kHkeyLocalMachine, std::string(UNINSTALL "\\") + name,
                               "InstallLocation", folder);
    fixture.platform.AddFile(folder + "\\quazapp.exe");
  }
  // Search mode reports without removing, so the lines read "Registry key" and "Folder" with no
  // "Removed".
  fixture.ui.options.passMode = PassMode::kSearch;

  RunStage1UninstallEntries();
  // The expected order is alphabetical by entry name. "The Quazium" sorts before "The Quazium V4"
  // because it is a prefix of it, and each folder line follows its own entry.
  EXPECT_EQ(fixture.ui.lines, (std::vector<std::string>{
                                  "Registry key " HKLM UNINSTALL "\\The Quazium",
                                  "Folder C:\\Program Files\\The Quazium",
                                  "Registry key " HKLM UNINSTALL "\\The Quazium V4",
                                  "Folder C:\\Program Files\\The Quazium V4",
                                  "Registry key " HKLM UNINSTALL "\\The Quazium V5",
                                  "Folder C:\\Program Files\\The Quazium V5",
                              }));

  // Registry entries only: the application folders are not even listed.
  StageFixture registryOnly;
  // This second fixture sets up the same three entries and folders. Its pass mode stays at the
  // default, which the expected "Removed" lines show to be removal.
  for (const char* name : names) {
    registryOnly.platform.SetString(kHkeyLocalMachine, std::string(UNINSTALL "\\") + name,
                                    "InstallLocation", std::string("C:\\Program Files\\") + name);
    registryOnly.platform.AddFile(std::string("C:\\Program Files\\") + name + "\\quazapp.exe");
  }
  // With registry entries only, the application folders get neither a report line nor a removal.
  registryOnly.ui.options.whatToRemove = WhatToRemove::kRegistryOnly;
  RunStage1UninstallEntries();
  EXPECT_EQ(registryOnly.ui.lines, (std::vector<std::string>{
                                       "Removed registry key " HKLM UNINSTALL "\\The Quazium",
                                       "Removed registry key " HKLM UNINSTALL "\\The Quazium V4",
                                       "Removed registry key " HKLM UNINSTALL "\\The Quazium V5",
                                   }));
  // The folders are not even recorded as handled. Stage 6 matches folder registrations against
  // this list, so an entry here would cost a folder its registration.
  EXPECT_EQ(g_pass.handledFolders.GetSize(), 0u);
}

// Uninstall\{C0DE0042-0002-...}                     (no LocalPackage)
// Uninstall\{C0DE0050-0001-...}                     LocalPackage = C:\Windows\Installer\50.msi
// Uninstall\{c0de0051-0001-...}                     LocalPackage = C:\Windows\Installer\51.msi
// Products\1500ED0C...\InstallProperties            LocalPackage = C:\Windows\Installer\50.msi
// Products\4D3C2B1A...\InstallProperties            LocalPackage = C:\Windows\Installer\other.msi
// C:\Windows\Installer\{C0DE0042-0002-...}\a.ico
TEST(Stage3InstallerRegistrations, HandlesBuiltInThenLearnedRowsAndNeverTheWholeProductsTree) {
  // Search mode holds throughout, so nothing is removed and each visited key, file and folder
  // appears as one line.
  StageFixture fixture;
  fixture.ui.options.passMode = PassMode::kSearch;
  // This is the built-in row: an entry key with no LocalPackage value.
  fixture.platform.AddKey(kHkeyLocalMachine, UNINSTALL "\\{C0DE0042-0002-4000-8000-000000000002}");
  fixture.platform.SetString(kHkeyLocalMachine,
                             UNINSTALL "\\{C0DE0050-0001-4000-8000-000000000001}", "LocalPackage",
                             "C:\\Windows\\Installer\\50.msi");
  fixture.platform.SetString(kHkeyLocalMachine,
                             UNINSTALL "\\{c0de0051-0001-4000-8000-000000000001}", "LocalPackage",
                             "C:\\Windows\\Installer\\51.msi");
  // The Products key name is the packed form of the 5.0 product code. C0DE0050 reversed gives
  // 0500ED0C, 0001 gives 1000, 4000 gives 0004, and the last groups are swapped pair by pair: 8000
  // becomes 0800 and 000000000001 becomes 000000000010.
  fixture.platform.SetString(kHkeyLocalMachine,
                             PRODUCTS "\\0500ED0C100000040800000000000010\\InstallProperties",
                             "LocalPackage", "C:\\Windows\\Installer\\50.msi");
  fixture.platform.SetString(kHkeyLocalMachine,
                             PRODUCTS "\\4D3C2B1A111122223333444455556666\\InstallProperties",
                             "LocalPackage", "C:\\Windows\\Installer\\other.msi");
  fixture.platform.AddFile("C:\\Windows\\Installer\\50.msi");
  fixture.platform.AddFile("C:\\Windows\\Installer\\51.msi");
  fixture.platform.AddFile("C:\\Windows\\Installer\\other.msi");
  // Only the 0042 row has a cache folder on disk, and this icon is what makes it exist.
  fixture.platform.AddFile("C:\\Windows\\Installer\\{C0DE0042-0002-4000-8000-000000000002}\\a.ico");
  // Learned in stage 0: one code that packs, one with lower-case letters that does not.
  AddKnownProduct("The Quazium Onyx Edition", "5.0", "C0DE0050-0001-4000-8000-000000000001");
  AddKnownProduct("The Quazium Onyx Edition", "5.1", "c0de0051-0001-4000-8000-000000000001");
  // This checks a precondition. The 5.1 row has an empty packed code, so the stage has no Products
  // key to look for, and only its entry and LocalPackage file can appear.
  ASSERT_EQ(g_run.knownProducts.back().packedProductCode, "");

  // Per row, the expected lines are the entry, then the LocalPackage file, then InstallProperties
  // before its Products parent, so a child comes before its parent.
  RunStage3InstallerRegistrations();
  EXPECT_EQ(
      fixture.ui.lines,
      (std::vector<std::string>{
          // A built-in row without LocalPackage: the entry and cache folder only.
          "Registry key " HKLM UNINSTALL "\\{C0DE0042-0002-4000-8000-000000000002}",
          "Folder C:\\Windows\\Installer\\{C0DE0042-0002-4000-8000-000000000002}",
          "Registry key " HKLM UNINSTALL "\\{C0DE0050-0001-4000-8000-000000000001}",
          "File C:\\Windows\\Installer\\50.msi",
          "Registry key " HKLM PRODUCTS "\\0500ED0C100000040800000000000010\\InstallProperties",
          "Registry key " HKLM PRODUCTS "\\0500ED0C100000040800000000000010",
          // The unpackable row still has its uninstall entry handled, never a Products key.
          "Registry key " HKLM UNINSTALL "\\{c0de0051-0001-4000-8000-000000000001}",
          "File C:\\Windows\\Installer\\51.msi",
      }));
  EXPECT_FALSE(g_pass.handledKeys.Contains(HKLM PRODUCTS "\\"));
  // other.msi is named only by an unmatched Products key, so it is neither listed nor handled.
  EXPECT_FALSE(g_pass.handledFiles.Contains("C:\\Windows\\Installer\\other.msi"));
}

// HKLM\...\Installer\Folders, values: C:\Stays\   C:\Registered\   C:\Plain   C:\Deeper\Sub\ (sic)
TEST(Stage6FolderRegistrations, TriesEveryHandledFolderWithAndWithoutTrailingBackslash) {
  StageFixture fixture;
  // Value names are folder paths, some ending in a backslash. The data is empty and plays no part.
  fixture.platform.SetString(kHkeyLocalMachine, FOLDERS, "C:\\Stays\\", "");
  fixture.platform.SetString(kHkeyLocalMachine, FOLDERS, "C:\\Registered\\", "");
  fixture.platform.SetString(kHkeyLocalMachine, FOLDERS, "C:\\Plain", "");
  fixture.platform.SetString(kHkeyLocalMachine, FOLDERS, "C:\\Deeper\\Sub\\", "");
  // As the folder removals of stages 1 to 5 leave the list, sub-folders included.
  g_pass.handledFolders.Add("C:\\Registered");
  g_pass.handledFolders.Add("C:\\Plain");
  // C:\Deeper is handled but has no value of its own. Its sub-folder C:\Deeper\Sub matches
  // "C:\Deeper\Sub\" once a backslash is appended.
  g_pass.handledFolders.Add("C:\\Deeper");
  g_pass.handledFolders.Add("C:\\Deeper\\Sub");

  // The default pass mode removes. Each handled folder is tried as it is and with a backslash
  // appended, so C:\Registered matches "C:\Registered\" and C:\Plain matches "C:\Plain".
  RunStage6FolderRegistrations();
  // A report line joins the key path, a backslash and the value name, and the value name may
  // itself end in a backslash.
  EXPECT_EQ(fixture.ui.lines, (std::vector<std::string>{
                                  "Removed registry value " HKLM FOLDERS "\\C:\\Registered\\",
                                  "Removed registry value " HKLM FOLDERS "\\C:\\Plain",
                                  "Removed registry value " HKLM FOLDERS "\\C:\\Deeper\\Sub\\",
                              }));
  // Only the value of the unhandled folder remains under the Folders key.
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, FOLDERS),
            std::vector<std::string>{"C:\\Stays\\"});
}

// Every key of the complete-removal list exists, each holding one value; the user's maker's key
// holds another product too (HKCU\Software\Brindlewick\Other Tool), the machine's holds only ours.
TEST(Stage8Settings, CompleteRemovalTakesTheListedKeysInOrder) {
  // Removal type and pass mode stay at their defaults, which the expected "Removed" lines show to
  // be complete removal in remove mode.
  StageFixture fixture;
  struct Key {
    RegKey root;
    const char* path;
  } const keys[] = {
      {kHkeyCurrentUser, "AppEvents\\Schemes\\Apps\\Quazapp"},
      {kHkeyClassesRoot, ".qzp"},
      {kHkeyClassesRoot, "Quazium Project"},
      {kHkeyClassesRoot, "Quazapp.exe"},
      {kHkeyClassesRoot, "Quazapp.Document"},
      {kHkeyLocalMachine, "Software\\Classes\\Applications\\.qzp"},
      {kHkeyLocalMachine, "Software\\Classes\\Applications\\Quazium Project"},
      {kHkeyLocalMachine, "Software\\Classes\\Applications\\Quazapp.exe"},
      {kHkeyLocalMachine, "Software\\Classes\\Applications\\Quazapp.Document"},
      {kHkeyCurrentUser,
       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\qzi"},
      {kHkeyCurrentUser,
       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\qzi$"},
      {kHkeyCurrentUser,
       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\qzp"},
      {kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.qzi"},
      {kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.qzi$"},
      {kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.qzp"},
      {kHkeyCurrentUser,
       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs\\.qzp"},
      {kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium"},
      {kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium"},
  };
  for (const Key& key : keys) fixture.platform.SetString(key.root, key.path, "x", "1");
  fixture.platform.SetString(
      kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt",
      "x", "1");
  // A second product of the same maker keeps HKCU\Software\Brindlewick alive. The machine's maker
  // key holds only The Quazium and is taken.
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\Brindlewick\\Other Tool", "x", "1");

  // Lines follow the list order, and the machine's maker key comes last, after the product key
  // below it.
  RunStage8Settings();
  // HKEY_LOCAL_MACHINE\Software\Classes\.qzp and its three neighbours are the keys of rows 2 to
  // 5 seen through the classes view: gone by the time their own rows come.
  EXPECT_EQ(fixture.ui.lines,
            (std::vector<std::string>{
                "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp",
                "Removed registry key HKEY_CLASSES_ROOT\\.qzp",
                "Removed registry key HKEY_CLASSES_ROOT\\Quazium Project",
                "Removed registry key HKEY_CLASSES_ROOT\\Quazapp.exe",
                "Removed registry key HKEY_CLASSES_ROOT\\Quazapp.Document",
                "Removed registry key " HKLM "Software\\Classes\\Applications\\.qzp",
                "Removed registry key " HKLM "Software\\Classes\\Applications\\Quazium Project",
                "Removed registry key " HKLM "Software\\Classes\\Applications\\Quazapp.exe",
                "Removed registry key " HKLM "Software\\Classes\\Applications\\Quazapp.Document",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\qzi",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\qzi$",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\qzp",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\FileExts\\.qzi",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\FileExts\\.qzi$",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\FileExts\\.qzp",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                "CurrentVersion\\Explorer\\RecentDocs\\.qzp",
                "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium",
                "Removed registry key " HKLM "Software\\Brindlewick\\The Quazium",
                "Removed registry key " HKLM "Software\\Brindlewick",
            }));
  EXPECT_TRUE(fixture.platform.KeyExists(
      kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt"));
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyCurrentUser, "Software\\Brindlewick\\Other Tool"));
  // The machine's maker key is gone once its only subkey has been removed.
  EXPECT_FALSE(fixture.platform.KeyExists(kHkeyLocalMachine, "Software\\Brindlewick"));
}

// The maker's key goes in a complete removal exactly when the product's key was all it held.
// HKCU\Software\Brindlewick\The Quazium\Profiles   Wizard = "1"   (and what the case adds)
TEST(Stage8Settings, TheMakersKeyGoesWhenTheProductWasAllItHeld) {
  // Each case gives a label for the trace, the removal type, an optional sibling subkey or own
  // value on the maker key, and whether the maker key must be listed.
  struct Case {
    const char* label;
    RemovalType removalType;
    const char* otherSubkey;  // another product of the maker, or null
    const char* ownValue;     // a value of the maker's key itself, or null
    bool makersKeyTaken;
  } cases[] = {
      {"only the product", RemovalType::kComplete, nullptr, nullptr, true},
      {"another product beside it", RemovalType::kComplete, "Other Tool", nullptr, false},
      {"a value of its own", RemovalType::kComplete, nullptr, "Licence", false},
      {"partial removal", RemovalType::kPartial, nullptr, nullptr, false},
  };
  const std::string makers = "Software\\Brindlewick";
  for (const Case& c : cases) {
    // Every case runs in both modes. The maker key's line differs only by the "Removed " prefix,
    // and a search must leave the key in place.
    for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
      SCOPED_TRACE(std::string(c.label) +
                   (passMode == PassMode::kRemove ? ", remove" : ", search"));
      StageFixture fixture;
      fixture.ui.options.removalType = c.removalType;
      fixture.ui.options.passMode = passMode;
      // The product's content sits two levels down, in a value of the Profiles subkey.
      fixture.platform.SetString(kHkeyCurrentUser, makers + "\\The Quazium\\Profiles", "Wizard",
                                 "1");
      // An empty sibling subkey is enough on its own to keep the maker key.
      if (c.otherSubkey) fixture.platform.AddKey(kHkeyCurrentUser, makers + "\\" + c.otherSubkey);
      // A value directly on the maker key also keeps it, even with no other subkey.
      if (c.ownValue) fixture.platform.SetString(kHkeyCurrentUser, makers, c.ownValue, "x");

      RunStage8Settings();
      const std::string line =
          (passMode == PassMode::kRemove ? "Removed registry key " : "Registry key ") +
          std::string("HKEY_CURRENT_USER\\") + makers;
      // The line is searched for anywhere in the report, since the stage may list other settings
      // keys as well.
      const bool listed = std::find(fixture.ui.lines.begin(), fixture.ui.lines.end(), line) !=
                          fixture.ui.lines.end();
      EXPECT_EQ(listed, c.makersKeyTaken);
      if (c.makersKeyTaken) {
        // When the maker key is taken, its line is the last one, after the product key below it.
        EXPECT_EQ(fixture.ui.lines.back(), line);
      }
      // The key is gone only after a removal pass that takes it. A search leaves the registry as
      // it was.
      EXPECT_EQ(fixture.platform.KeyExists(kHkeyCurrentUser, makers),
                !(c.makersKeyTaken && passMode == PassMode::kRemove));
      // Keeping the maker key never counts as a failure, in any case or mode.
      EXPECT_EQ(g_pass.failedCount, 0);
    }
  }
}

// HKLM\Software\Brindlewick\The Quazium\4   package, productcode, version, InstallPath
// HKLM\Software\Brindlewick\The Quazium\5   package, productcode, version
// HKCU\Software\Brindlewick\The Quazium     Profile;  HKCR\.qzp
TEST(Stage8Settings, PartialRemovalTakesOnlyTheBookkeepingValues) {
  StageFixture fixture;
  // In a partial removal, only the package, productcode and version values of the version subkeys
  // go.
  fixture.ui.options.removalType = RemovalType::kPartial;
  const std::string v4 = "Software\\Brindlewick\\The Quazium\\4";
  const std::string v5 = "Software\\Brindlewick\\The Quazium\\5";
  // Created in another order than the stage visits them.
  for (const char* name : {"version", "productcode", "package"}) {
    fixture.platform.SetString(kHkeyLocalMachine, v4, name, "x");
    fixture.platform.SetString(kHkeyLocalMachine, v5, name, "x");
  }
  // This value has a name outside the three, so it must stay in v4.
  fixture.platform.SetString(kHkeyLocalMachine, v4, "InstallPath", "C:\\Program Files\\Q");
  // This HKCU settings value and the HKCR .qzp key below are taken in a complete removal, but
  // partial removal must leave them.
  fixture.platform.SetString(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium", "Profile",
                             "1");
  fixture.platform.SetString(kHkeyClassesRoot, ".qzp", "", "Quazapp.Document");

  // Search runs first so that it leaves the values in place. The remove run that follows then
  // finds the same six.
  for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
    SCOPED_TRACE(passMode == PassMode::kRemove ? "remove" : "search");
    // The same fixture serves both runs, so the pass state and recorded lines are reset by hand
    // before each run.
    g_pass = CPassState{};
    fixture.ui.lines.clear();
    fixture.ui.options.passMode = passMode;
    RunStage8Settings();
    const std::string prefix =
        passMode == PassMode::kRemove ? "Removed registry value " : "Registry value ";
    // Values are listed per key, v4 before v5, each in the order package, productcode, version.
    EXPECT_EQ(fixture.ui.lines, (std::vector<std::string>{
                                    prefix + HKLM + v4 + "\\package",
                                    prefix + HKLM + v4 + "\\productcode",
                                    prefix + HKLM + v4 + "\\version",
                                    prefix + HKLM + v5 + "\\package",
                                    prefix + HKLM + v5 + "\\productcode",
                                    prefix + HKLM + v5 + "\\version",
                                }));
  }
  // These checks see the registry after the remove run.
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, v4),
            std::vector<std::string>{"InstallPath"});
  // v5 keeps its key although all its values went, because partial removal deletes values and not
  // the emptied key.
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyLocalMachine, v5));
  EXPECT_TRUE(fixture.platform.ValueNames(kHkeyLocalMachine, v5).empty());
  EXPECT_TRUE(fixture.platform.ValueExists(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium",
                                           "Profile"));
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyClassesRoot, ".qzp"));
}

// Stage 4 removes a key that its cleanup emptied only below the upgrade-code and component
// parents, in every pass:
// HKLM\Software\Classes\Installer\UpgradeCodes\<U1>                    <Onyx packed> = ""
// HKLM\...\CurrentVersion\Installer\UpgradeCodes\<U2>                   <Onyx packed> = ""
// HKLM\...\CurrentVersion\Installer\UserData\S-1-5-18\Components\<C>   <Onyx packed> = "x"
// HKLM\...\CurrentVersion\Installer\Managed\<M>                         <Onyx packed> = ""
TEST(Stage4SharedInstallerTrees, RemovesEmptiedKeysOnlyBelowTheListedParents) {
  StageFixture fixture;
  const std::string installer = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\";
  const std::string packed = "5400ED0C300000040800000000000030";
  const std::string classesUpgrade = "Software\\Classes\\Installer\\UpgradeCodes\\U1";
  const std::string upgrade = installer + "UpgradeCodes\\U2";
  const std::string component = installer + "UserData\\S-1-5-18\\Components\\C";
  const std::string managed = installer + "Managed\\M";
  // The Managed key gets its value once, before the loop, so only the first pass finds it with
  // content.
  fixture.platform.SetString(kHkeyLocalMachine, managed, packed, "");

  // There are two passes on one fixture, and the recorded lines are not cleared between them, so
  // the counts at the end add up both passes.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The keys below the listed parents are there again in each pass, so that each pass shows
    // that it removes them; the key below the unlisted parent is there only for the first.
    for (const std::string& key : {classesUpgrade, upgrade, component})
      fixture.platform.SetString(kHkeyLocalMachine, key, packed, "");
    // A fresh pass state per pass means that nothing handled in the first pass is skipped in the
    // second.
    g_pass = CPassState{};
    RunStage4SharedInstallerTrees();
    // A key emptied below a listed parent is removed, not just left empty.
    EXPECT_FALSE(fixture.platform.KeyExists(kHkeyLocalMachine, classesUpgrade));
    EXPECT_FALSE(fixture.platform.KeyExists(kHkeyLocalMachine, upgrade));
    EXPECT_FALSE(fixture.platform.KeyExists(kHkeyLocalMachine, component));
    // The Managed key stays, even though its value is gone after the first pass.
    EXPECT_TRUE(fixture.platform.KeyExists(kHkeyLocalMachine, managed));
  }
  // The key under the unlisted parent is reported as preserved once: the second pass finds it
  // empty from the start, which is no line.
  EXPECT_EQ(std::count(fixture.ui.lines.begin(), fixture.ui.lines.end(),
                       "Unable to remove registry key " HKLM + managed + " (preserved empty key)"),
            1);
  // The upgrade key is recreated and removed in each pass, so its removal line appears once per
  // pass, twice in all.
  EXPECT_EQ(std::count(fixture.ui.lines.begin(), fixture.ui.lines.end(),
                       "Removed registry key " HKLM + upgrade),
            2);
}

}  // namespace
