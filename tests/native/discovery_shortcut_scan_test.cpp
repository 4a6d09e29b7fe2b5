// The shortcut folder scan (stage 5): the shell folders read from the registry, the walk of each
// folder tree, and which files are handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "discovery/shortcut_scan.h"
#include "plan/stages.h"
#include "platform/ansi_text.h"
#include "tests/native/discovery_link_bytes.h"
#include "tests/support/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const std::string kProfile = "C:\\Users\\u";
const std::string kDesktop = kProfile + "\\Desktop";
const std::string kPrograms = kProfile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const std::string kCommonPrograms = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::string kAppData = kProfile + "\\AppData\\Roaming";
const std::string kQuickLaunch = kAppData + "\\Microsoft\\Internet Explorer\\Quick Launch";

// The shell folders of one user as the registry names them, each folder present.
struct ShortcutFixture : CPassFixture {
  ShortcutFixture() {
    platform.SetString(kHkeyLocalMachine, kShellFolders, "Common Programs", kCommonPrograms);
    platform.SetString(kHkeyCurrentUser, kShellFolders, "Programs", kPrograms);
    platform.SetString(kHkeyCurrentUser, kShellFolders, "Desktop", kDesktop);
    platform.SetString(kHkeyCurrentUser, kUserShellFolders, "Desktop", "%USERPROFILE%\\Desktop",
                       kRegExpandSz);
    platform.SetEnvironment("USERPROFILE", kProfile);
    for (const std::string& folder : {kCommonPrograms, kPrograms, kDesktop, kQuickLaunch}) {
      platform.AddFolder(folder);
    }
    g_run.startupFacts.appDataFolder = kAppData;
    ui.options.passMode = PassMode::kSearch;
  }
};

// Desktop:         The Quazium.lnk, The Quazium notes.txt, The Quazium Project.qzp,
//                  THE QUAZIUM WEB.URL, The Quazium.pif, Other.lnk, a folder named The Quazium.lnk
// Programs:        Tools\Suite\Deep\The Quazium.lnk; The Quazium\The Quazium.lnk, Help.lnk
// Common Programs: The Quazium Onyx.lnk
// Quick Launch:    The Quazium.lnk
TEST(RunStage5Shortcuts, ExaminesTheProductsShortcutsInEveryShellFolder) {
  ShortcutFixture fixture;
  auto& fs = fixture.platform;
  const std::vector<std::string> shortcuts = {
      kCommonPrograms + "\\The Quazium Onyx.lnk",
      kPrograms + "\\The Quazium\\The Quazium.lnk",
      kPrograms + "\\Tools\\Suite\\Deep\\The Quazium.lnk",
      kDesktop + "\\THE QUAZIUM WEB.URL",
      kDesktop + "\\The Quazium.lnk",
      kDesktop + "\\The Quazium.pif",
      kQuickLaunch + "\\The Quazium.lnk",
  };
  for (const std::string& path : shortcuts) fs.AddFile(path, "not a shell link");
  const std::vector<std::string> leftAlone = {
      kDesktop + "\\The Quazium notes.txt",
      kDesktop + "\\The Quazium Project.qzp",
      kDesktop + "\\Other.lnk",
      kPrograms + "\\The Quazium\\Help.lnk",
  };
  for (const std::string& path : leftAlone) fs.AddFile(path, "x");
  fs.AddFolder(kDesktop + "\\Folders\\The Quazium.lnk");

  RunStage5Shortcuts();

  Lines expected;
  for (const std::string& path : shortcuts) expected.push_back("File " + path);
  // Start-menu folders that hold nothing but the product's shortcuts are found with them; The
  // Quazium holds Help.lnk too and stays.
  for (const char* folder : {"\\Tools\\Suite\\Deep", "\\Tools\\Suite", "\\Tools"})
    expected.push_back("Folder " + kPrograms + folder);
  Lines sorted = fixture.ui.lines;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  EXPECT_EQ(g_pass.examinedShortcuts.GetSize(), shortcuts.size());
  EXPECT_EQ(fs.OpenHandleCount(), 0);
}

// The order of a walk: a folder's matches, then its subfolders, each subtree whole.
// Programs:  A\The Quazium 1.lnk, The Quazium 2.lnk, Z\The Quazium 3.lnk
TEST(ScanFolderForShortcuts, ExaminesAFoldersMatchesBeforeItsSubfolders) {
  ShortcutFixture fixture;
  fixture.platform.AddFile(kPrograms + "\\A\\The Quazium 1.lnk");
  fixture.platform.AddFile(kPrograms + "\\The Quazium 2.lnk");
  fixture.platform.AddFile(kPrograms + "\\Z\\The Quazium 3.lnk");
  ScanFolderForShortcuts(kProfile, "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
                         kProductShortcutPattern);
  EXPECT_EQ(fixture.ui.lines, (Lines{"File " + kPrograms + "\\The Quazium 2.lnk",
                                     "File " + kPrograms + "\\A\\The Quazium 1.lnk",
                                     "File " + kPrograms + "\\Z\\The Quazium 3.lnk"}));
}

// How the "User Shell Folders" value decides whether a second walk is made.
TEST(RunStage5Shortcuts, WalksTheUserShellFolderOnlyWhenItDiffers) {
  struct Case {
    const char* name;
    bool setUserValue;
    std::string userValue;
    std::uint32_t type;
    int desktopWalks;
  };
  const Case cases[] = {
      {"expands to the same path", true, "%USERPROFILE%\\Desktop", kRegExpandSz, 1},
      {"differs only in letter case", true, "C:\\USERS\\U\\DESKTOP", kRegSz, 2},
      {"empty", true, "", kRegSz, 1},
      {"missing", false, "", kRegSz, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShortcutFixture fixture;
    if (c.setUserValue) {
      fixture.platform.SetString(kHkeyCurrentUser, kUserShellFolders, "Desktop", c.userValue,
                                 c.type);
    } else {
      fixture.platform.SetString(kHkeyCurrentUser, kUserShellFolders, "Other", "x");
      RegKey key = 0;
      ASSERT_EQ(fixture.platform.RegOpenKeyExA(kHkeyCurrentUser, kUserShellFolders, 0,
                                               kKeyAllAccess, &key),
                0);
      fixture.platform.RegDeleteValueA(key, "Desktop");
      fixture.platform.RegCloseKey(key);
    }
    fixture.platform.AddFile(kDesktop + "\\The Quazium.lnk");
    fixture.platform.ClearCallLog();
    RunStage5Shortcuts();
    EXPECT_EQ(fixture.ui.lines, Lines{"File " + kDesktop + "\\The Quazium.lnk"});
    int walks = 0;
    for (const std::string& call : fixture.platform.CallLog()) {
      if (call.rfind("FindFirstFileA ", 0) == 0 &&
          EqualNoCaseAnsi(call, "FindFirstFileA " + kDesktop + "\\*The Quazium*")) {
        ++walks;
      }
    }
    EXPECT_EQ(walks, c.desktopWalks);
  }
}

TEST(RunStage5Shortcuts, FindsNothingThroughUnusableFolderValues) {
  struct Case {
    const char* name;
    void (*change)(CMemoryPlatform&);
  };
  const Case cases[] = {
      {"desktop value is a number",
       [](CMemoryPlatform& p) { p.SetDword(kHkeyCurrentUser, kShellFolders, "Desktop", 5); }},
      {"desktop value names a file",
       [](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, kShellFolders, "Desktop", kProfile + "\\ntuser.dat");
         p.AddFile(kProfile + "\\ntuser.dat");
       }},
      {"desktop folder does not exist",
       [](CMemoryPlatform& p) {
         p.SetString(kHkeyCurrentUser, kShellFolders, "Desktop", "C:\\Nowhere");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShortcutFixture fixture;
    fixture.platform.SetDword(kHkeyCurrentUser, kUserShellFolders, "Desktop", 0);
    c.change(fixture.platform);
    fixture.platform.AddFile(kDesktop + "\\The Quazium.lnk");
    RunStage5Shortcuts();
    EXPECT_TRUE(fixture.ui.lines.empty());
    EXPECT_TRUE(fixture.platform.PathExists(kDesktop + "\\The Quazium.lnk"));
  }
}

// The all-users desktop is not among the folders scanned.
TEST(RunStage5Shortcuts, LeavesTheAllUsersDesktopAlone) {
  ShortcutFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine, kShellFolders, "Common Desktop",
                             "C:\\Users\\Public\\Desktop");
  fixture.platform.AddFile("C:\\Users\\Public\\Desktop\\The Quazium.lnk");
  fixture.ui.options.passMode = PassMode::kRemove;
  RunStage5Shortcuts();
  EXPECT_TRUE(fixture.ui.lines.empty());
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Users\\Public\\Desktop\\The Quazium.lnk"));
}

// A shell link on the desktop that points at the product removes the application folder first.
TEST(RunStage5Shortcuts, RemovesTheApplicationFolderALinkPointsInto) {
  ShortcutFixture fixture;
  fixture.ui.options.passMode = PassMode::kRemove;
  fixture.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe", "MZ");
  fixture.platform.AddFile(kDesktop + "\\The Quazium.lnk",
                           link_bytes::MakeLink("C:\\Apps\\The Quazium\\", "Quazapp.exe"));
  fixture.platform.AddFile(kDesktop + "\\The Quazium notes.txt", "mine");
  RunStage5Shortcuts();
  EXPECT_EQ(fixture.ui.lines, (Lines{"Removed folder C:\\Apps\\The Quazium",
                                     "Removed file " + kDesktop + "\\The Quazium.lnk"}));
  EXPECT_FALSE(fixture.platform.PathExists("C:\\Apps\\The Quazium"));
  EXPECT_TRUE(fixture.platform.PathExists(kDesktop + "\\The Quazium notes.txt"));
}

// A desktop shortcut of the product's name whose target lies in System32: a removal with
// application files leaves the system's folder whole and takes only the shortcut.
TEST(RunStage5Shortcuts, AShortcutIntoTheWindowsFolderLeavesItWhole) {
  ShortcutFixture fixture;
  fixture.ui.options.passMode = PassMode::kRemove;
  fixture.ui.options.whatToRemove = WhatToRemove::kFilesToo;
  g_run.startupFacts.systemRootFolder = "C:\\Windows";
  const std::string system32 = "C:\\Windows\\System32";
  fixture.platform.AddFile(system32 + "\\Quazapp.exe", "MZ");
  fixture.platform.AddFile(system32 + "\\kernel32.dll", "MZ");
  fixture.platform.AddFile(kDesktop + "\\The Quazium Onyx.lnk",
                           link_bytes::MakeLink(system32 + "\\", "Quazapp.exe"));
  const std::vector<std::string> before = fixture.platform.ListTree("C:\\Windows");
  RunStage5Shortcuts();
  EXPECT_EQ(fixture.ui.lines,
            (Lines{"Unable to remove folder " + system32 + " (protected folder)",
                   "Removed file " + kDesktop + "\\The Quazium Onyx.lnk"}));
  EXPECT_EQ(fixture.platform.ListTree("C:\\Windows"), before);
}

TEST(IsShortcutFileName, KnowsTheThreeShortcutExtensionsInAnyCase) {
  struct Case {
    const char* name;
    bool shortcut;
  };
  const Case cases[] = {
      {"The Quazium.lnk", true}, {"The Quazium.LNK", true},  {"The Quazium.Url", true},
      {"The Quazium.pif", true}, {"The Quazium.txt", false}, {"The Quazium.lnk.txt", false},
      {"The Quazium.qzp", false}, {"lnk", false},            {".lnk", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsShortcutFileName(c.name), c.shortcut);
  }
}

}  // namespace

namespace {

// Programs:        Brindlewick\The Quazium\The Quazium.lnk        (the maker's folder holds only it)
//                  Other\The Quazium Help.lnk, Other\readme.txt   (a folder with more in it)
//                  The Quazium\The Quazium.lnk, The Quazium\Uninstall The Quazium.lnk
// Common Programs: The Quazium.lnk                                (the program folder itself stays)
// Desktop:         Folder\The Quazium.lnk                         (desktop folders are not taken)
TEST(RunStage5Shortcuts, StartMenuFoldersLeftEmptyGoWithTheShortcuts) {
  for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
    SCOPED_TRACE(passMode == PassMode::kRemove ? "remove" : "search");
    ShortcutFixture fixture;
    fixture.ui.options.passMode = passMode;
    auto& fs = fixture.platform;
    fs.AddFile(kPrograms + "\\Brindlewick\\The Quazium\\The Quazium.lnk", "x");
    fs.AddFile(kPrograms + "\\Other\\The Quazium Help.lnk", "x");
    fs.AddFile(kPrograms + "\\Other\\readme.txt", "x");
    fs.AddFile(kPrograms + "\\The Quazium\\The Quazium.lnk", "x");
    fs.AddFile(kPrograms + "\\The Quazium\\Uninstall The Quazium.lnk", "x");
    fs.AddFile(kCommonPrograms + "\\The Quazium.lnk", "x");
    fs.AddFile(kDesktop + "\\Folder\\The Quazium.lnk", "x");

    RunStage5Shortcuts();

    const std::string file = passMode == PassMode::kRemove ? "Removed file " : "File ";
    const std::string folder = passMode == PassMode::kRemove ? "Removed folder " : "Folder ";
    EXPECT_EQ(fixture.ui.lines,
              (Lines{file + kCommonPrograms + "\\The Quazium.lnk",
                     file + kPrograms + "\\Brindlewick\\The Quazium\\The Quazium.lnk",
                     folder + kPrograms + "\\Brindlewick\\The Quazium",
                     folder + kPrograms + "\\Brindlewick",
                     file + kPrograms + "\\Other\\The Quazium Help.lnk",
                     file + kPrograms + "\\The Quazium\\The Quazium.lnk",
                     file + kPrograms + "\\The Quazium\\Uninstall The Quazium.lnk",
                     folder + kPrograms + "\\The Quazium",
                     file + kDesktop + "\\Folder\\The Quazium.lnk"}));
    EXPECT_EQ(g_pass.failedCount, 0);
    EXPECT_EQ(fs.PathExists(kPrograms + "\\Brindlewick"), passMode == PassMode::kSearch);
    EXPECT_EQ(fs.PathExists(kPrograms + "\\The Quazium"), passMode == PassMode::kSearch);
    EXPECT_TRUE(fs.PathExists(kPrograms + "\\Other\\readme.txt"));
    EXPECT_TRUE(fs.PathExists(kPrograms));
    EXPECT_TRUE(fs.PathExists(kCommonPrograms));
    EXPECT_TRUE(fs.PathExists(kDesktop + "\\Folder"));
  }
}

// A shell folder below Programs (Startup) that only the product's shortcut filled is a system
// folder: the shortcut goes, the folder stays, and that is no failure.
TEST(RunStage5Shortcuts, AShellFolderLeftEmptyStaysWithoutAFailure) {
  const std::string startup = kPrograms + "\\Startup";
  for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
    SCOPED_TRACE(passMode == PassMode::kRemove ? "remove" : "search");
    ShortcutFixture fixture;
    fixture.ui.options.passMode = passMode;
    fixture.platform.SetString(kHkeyCurrentUser, kShellFolders, "Startup", startup);
    fixture.platform.AddFile(startup + "\\The Quazium Agent.lnk", "x");

    RunStage5Shortcuts();

    EXPECT_EQ(fixture.ui.lines, Lines{(passMode == PassMode::kRemove ? "Removed file " : "File ") +
                                      startup + "\\The Quazium Agent.lnk"});
    EXPECT_EQ(g_pass.failedCount, 0);
    EXPECT_TRUE(fixture.platform.PathExists(startup));
  }
}

// A folder whose shortcut cannot be removed keeps it, and so the folder stays.
TEST(RunStage5Shortcuts, AFolderWhoseShortcutStaysIsKept) {
  ShortcutFixture fixture;
  fixture.ui.options.passMode = PassMode::kRemove;
  const std::string link = kPrograms + "\\The Quazium\\The Quazium.lnk";
  fixture.platform.AddFile(link, "x");
  fixture.platform.InjectFault("CrtRemove", link, 5);
  RunStage5Shortcuts();
  EXPECT_EQ(fixture.ui.lines, Lines{"Unable to remove file " + link + " (errno 5)"});
  EXPECT_TRUE(fixture.platform.PathExists(link));
}

// No walk follows a link: Programs\Loop leads back to the Programs folder, and Desktop\Elsewhere
// to D:\Data, which holds a shortcut of the product that is not the scan's to take.
TEST(RunStage5Shortcuts, DoesNotEnterFolderLinks) {
  ShortcutFixture fixture;
  fixture.ui.options.passMode = PassMode::kRemove;
  auto& fs = fixture.platform;
  fs.AddFile(kPrograms + "\\The Quazium\\The Quazium.lnk", "x");
  fs.AddFolderLink(kPrograms + "\\Loop", kPrograms);
  fs.AddFile("D:\\Data\\The Quazium.lnk", "x");
  fs.AddFolderLink(kDesktop + "\\Elsewhere", "D:\\Data");

  RunStage5Shortcuts();

  EXPECT_EQ(fixture.ui.lines, (Lines{"Removed file " + kPrograms + "\\The Quazium\\The Quazium.lnk",
                                     "Removed folder " + kPrograms + "\\The Quazium"}));
  EXPECT_TRUE(fs.PathExists("D:\\Data\\The Quazium.lnk"));
  EXPECT_TRUE(fs.PathExists(kPrograms + "\\Loop"));
}

}  // namespace
