// Folder removal never walks a drive, a relative path or a system folder, and never follows a
// link out of the tree it removes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/folders/protected_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"

namespace {

// The system's folders as this machine names them:
//   Windows folder (start-up facts)        C:\Windows
//   HKLM ...\CurrentVersion                ProgramFilesDir = C:\Program Files
//                                          ProgramFilesDir (x86) = C:\Program Files (x86)
//                                          CommonFilesDir = C:\Program Files\Common Files
//   HKLM ...\Windows NT\...\ProfileList    ProfilesDirectory = %SystemDrive%\Users (expandable)
//                                          ProgramData = %SystemDrive%\ProgramData (expandable)
//     S-1-5-21-1001                        ProfileImagePath = E:\Profiles\bob
//   environment                            SystemDrive = C:, USERPROFILE = C:\Users\alice
//   HKCU ...\Explorer\Shell Folders        Desktop = C:\Users\alice\Desktop, Personal = D:\Docs
//   HKCU ...\Explorer\User Shell Folders   Music = %USERPROFILE%\..\..\Media\Music (expandable)
//   HKLM ...\Explorer\Shell Folders        Common Programs =
//                                  C:\ProgramData\Microsoft\Windows\Start Menu\Programs
void BuildSystemFolders(CMemoryPlatform& platform) {
  const char currentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
  const char profileList[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  const char shellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const char userShellFolders[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  g_run.startupFacts.systemRootFolder = "C:\\Windows";
  platform.SetString(kHkeyLocalMachine, currentVersion, "ProgramFilesDir", "C:\\Program Files");
  platform.SetString(kHkeyLocalMachine, currentVersion, "ProgramFilesDir (x86)",
                     "C:\\Program Files (x86)");
  platform.SetString(kHkeyLocalMachine, currentVersion, "CommonFilesDir",
                     "C:\\Program Files\\Common Files");
  platform.SetString(kHkeyLocalMachine, profileList, "ProfilesDirectory", "%SystemDrive%\\Users",
                     kRegExpandSz);
  platform.SetString(kHkeyLocalMachine, profileList, "ProgramData", "%SystemDrive%\\ProgramData",
                     kRegExpandSz);
  platform.SetString(kHkeyLocalMachine, std::string(profileList) + "\\S-1-5-21-1001",
                     "ProfileImagePath", "E:\\Profiles\\bob");
  platform.SetEnvironment("SystemDrive", "C:");
  platform.SetEnvironment("USERPROFILE", "C:\\Users\\alice");
  platform.SetString(kHkeyCurrentUser, shellFolders, "Desktop", "C:\\Users\\alice\\Desktop");
  platform.SetString(kHkeyCurrentUser, shellFolders, "Personal", "D:\\Docs");
  platform.SetString(kHkeyCurrentUser, userShellFolders, "Music",
                     "%USERPROFILE%\\..\\..\\Media\\Music", kRegExpandSz);
  platform.SetString(kHkeyLocalMachine, shellFolders, "Common Programs",
                     "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
}

TEST(EngineProtectedFolders, RefusesDrivesRelativePathsAndWhatHoldsASystemFolder) {
  struct Case {
    const char* path;
    bool isProtected;
  } cases[] = {
      {"C:", true},
      {"C:\\", true},
      {"d:\\", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\", true},
      {"\\\\server\\share\\Apps\\The Quazium", false},
      {"The Quazium", true},
      {"C:The Quazium", true},
      {"\\Apps\\The Quazium", true},
      {"\\\\?\\C:\\Apps\\The Quazium", true},
      {"\\\\.\\C:\\Apps\\The Quazium", true},
      {"", true},
      {"C:\\Windows", true},
      {"c:\\WINDOWS\\", true},
      {"C:/Windows", true},
      {"C:\\\\Windows", true},
      {"C:\\Windows.", true},
      {"C:\\Windows \\", true},
      {"C:\\Apps\\..\\Windows", true},
      {"C:\\Windows\\Installer\\{6F0E4A2B-6A4E-4C6B-9E1A-5D0C2F3A4B5C}", false},
      {"C:\\Program Files", true},
      {"C:\\Program", false},  // not a parent of C:\Program Files: whole names are compared
      {"C:\\Program Files\\The Quazium", false},
      {"C:\\Program Files\\The Quazium\\..", true},
      {"C:\\Program Files\\The Quazium\\.\\..\\.", true},
      {"C:\\Program Files\\Common Files", true},
      {"C:\\Program Files (x86)\\The Quazium", false},
      {"C:\\Users", true},
      {"C:\\Users\\alice", true},
      {"C:\\Users\\alice\\AppData\\Roaming\\The Quazium", false},
      {"C:\\Users\\alice\\Desktop", true},
      {"C:\\ProgramData", true},
      {"C:\\ProgramData\\Microsoft", true},  // holds the all-users Start menu
      {"C:\\ProgramData\\The Quazium", false},
      {"D:\\Docs", true},
      {"D:\\Docs\\The Quazium", false},
      {"D:\\Docs2", false},
      {"E:\\Profiles", true},
      {"E:\\Profiles\\bob", true},
      {"C:\\Media", true},  // %USERPROFILE%\..\..\Media\Music resolves below it
      {"C:\\Apps\\The Quazium", false},
  };
  CPassFixture fixture;
  BuildSystemFolders(fixture.platform);
  // The folders that may go exist (folder removal asks only about folders that exist; one whose
  // identity cannot be read is refused). So do the system folders and those holding them, so that
  // a protected answer comes from comparing folders, not from an identity that cannot be read.
  fixture.platform.AddRootAlias("\\\\server\\share", "S:\\Share");
  for (const Case& c : cases) {
    if (!c.isProtected) fixture.platform.AddFolder(c.path);
  }
  for (const char* folder :
       {"C:\\Windows", "C:\\Program Files\\Common Files", "C:\\Users\\alice\\Desktop",
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", "D:\\Docs",
        "E:\\Profiles\\bob", "C:\\Media\\Music"}) {
    fixture.platform.AddFolder(folder);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsProtectedFolder(c.path), c.isProtected);
  }
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

TEST(EngineProtectedFolders, AProtectedRequestIsReportedOnceAndTouchesNothing) {
  struct Case {
    PassMode passMode;
    const char* line;
  } cases[] = {
      {PassMode::kRemove, "Unable to remove folder C:\\ (protected folder)"},
      {PassMode::kSearch, "Unable to open folder C:\\ (protected folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CPassFixture fixture;
      BuildSystemFolders(fixture.platform);
    fixture.platform.AddFile("C:\\Windows\\system.ini");
    fixture.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe");
    fixture.ui.options.passMode = c.passMode;
    const std::vector<std::string> before = fixture.platform.ListTree("C:\\");

    RemoveFolderTree("C:\\", FileKind::kApplication);
    RemoveFolderTree("c:\\", FileKind::kApplication);

    EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(g_pass.failedCount, 1);
    EXPECT_EQ(fixture.platform.ListTree("C:\\"), before);
    // Kept out of the handled folders, whose installer registrations the pass removes later.
    EXPECT_EQ(g_pass.handledFolders.GetSize(), 0u);
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);

    // The next pass reports it again.
    g_pass = CPassState{};
    fixture.ui.lines.clear();
    RemoveFolderTree("C:\\", FileKind::kApplication);
    EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{c.line});
  }
}

TEST(EngineProtectedFolders, DamagedInstallLocationsLeaveSystemFoldersWhole) {
  // Install locations as a damaged uninstall entry or a shortcut into a drive root may give them.
  CPassFixture fixture;
  BuildSystemFolders(fixture.platform);
  fixture.platform.AddFile("C:\\Program Files\\Other\\other.exe");
  fixture.platform.AddFile("C:\\Program Files\\The Quazium\\Quazapp.exe");
  fixture.platform.AddFile("C:\\Windows\\Installer\\{CODE}\\cache.msi");
  fixture.platform.AddFile("D:\\Docs\\letter.doc");

  RemoveFolderTree("C:\\Program Files", FileKind::kApplication);
  RemoveFolderTree("C:\\Program Files\\The Quazium\\..", FileKind::kApplication);
  RemoveFolderTree("D:", FileKind::kApplication);
  RemoveFolderTree("C:\\Program Files\\The Quazium", FileKind::kApplication);
  RemoveFolderTree("C:\\Windows\\Installer\\{CODE}", FileKind::kInstallerOrShortcut);

  const std::vector<std::string> expected = {
      "Unable to remove folder C:\\Program Files (protected folder)",
      "Unable to remove folder C:\\Program Files\\The Quazium\\.. (protected folder)",
      "Unable to remove folder D: (protected folder)",
      "Removed folder C:\\Program Files\\The Quazium",
      "Removed folder C:\\Windows\\Installer\\{CODE}",
  };
  EXPECT_EQ(fixture.ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, 3);
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Program Files\\Other\\other.exe"));
  EXPECT_TRUE(fixture.platform.PathExists("D:\\Docs\\letter.doc"));
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Windows\\Installer"));
  EXPECT_FALSE(fixture.platform.PathExists("C:\\Program Files\\The Quazium"));
}

// C:\Apps\The Quazium
//   Quazapp.exe
//   Shared  -> link to C:\Shared Data
// C:\Shared Data
//   keep.txt        (read-only)
//   Sub
//     deep.txt
TEST(EngineFolderLinks, ALinkInsideATreeIsRemovedWithoutTouchingItsTarget) {
  struct Case {
    PassMode passMode;
    std::vector<std::string> lines;
  } cases[] = {
      {PassMode::kRemove,
       {"Removed folder C:\\Apps\\The Quazium\\Shared", "Removed folder C:\\Apps\\The Quazium"}},
      {PassMode::kSearch, {"Folder C:\\Apps\\The Quazium\\Shared", "Folder C:\\Apps\\The Quazium"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passMode == PassMode::kRemove ? "remove" : "search");
    CPassFixture fixture;
    fixture.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe");
    fixture.platform.AddFile("C:\\Shared Data\\keep.txt", "keep");
    fixture.platform.SetReadOnly("C:\\Shared Data\\keep.txt", true);
    fixture.platform.AddFile("C:\\Shared Data\\Sub\\deep.txt");
    fixture.platform.AddFolderLink("C:\\Apps\\The Quazium\\Shared", "C:\\Shared Data");
    fixture.ui.options.passMode = c.passMode;
    const std::vector<std::string> target = fixture.platform.ListTree("C:\\Shared Data");

    RemoveFolderTree("C:\\Apps\\The Quazium", FileKind::kApplication);

    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, 0);
    EXPECT_EQ(fixture.platform.ListTree("C:\\Shared Data"), target);
    for (const std::string& call : fixture.platform.CallLog()) {
      EXPECT_EQ(call.find("Shared\\"), std::string::npos) << call;  // nothing through the link
      EXPECT_EQ(call.find("Shared Data"), std::string::npos) << call;
      EXPECT_NE(call, "CrtChmod C:\\Apps\\The Quazium\\Shared");
    }
    EXPECT_EQ(fixture.platform.PathExists("C:\\Apps\\The Quazium\\Shared"),
              c.passMode == PassMode::kSearch);
  }
}

TEST(EngineFolderLinks, ARequestedFolderThatIsALinkIsRemovedAsTheLinkOnly) {
  // C:\Apps\Quazium Link -> C:\Shared Data (keep.txt, Sub\deep.txt)
  CPassFixture fixture;
  fixture.platform.AddFile("C:\\Shared Data\\keep.txt");
  fixture.platform.AddFile("C:\\Shared Data\\Sub\\deep.txt");
  fixture.platform.AddFolderLink("C:\\Apps\\Quazium Link", "C:\\Shared Data");
  const std::vector<std::string> target = fixture.platform.ListTree("C:\\Shared Data");

  RemoveFolderTree("C:\\Apps\\Quazium Link", FileKind::kApplication);

  EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{"Removed folder C:\\Apps\\Quazium Link"});
  EXPECT_FALSE(fixture.platform.PathExists("C:\\Apps\\Quazium Link"));
  EXPECT_EQ(fixture.platform.ListTree("C:\\Shared Data"), target);
  EXPECT_EQ(g_pass.handledFolders.GetSize(), 1u);
}

}  // namespace

namespace {

int ShellFolderReads(const CMemoryPlatform& platform) {
  int reads = 0;
  for (const std::string& call : platform.CallLog())
    if (call.rfind("RegOpenKeyExA", 0) == 0 && call.find("\\Shell Folders") != std::string::npos)
      ++reads;
  return reads;
}

TEST(EngineProtectedFolders, SystemFoldersAreReadOncePerRequestNotPerSubFolder) {
  // C:\Apps\Small             C:\Apps\Large\A\B\C, C:\Apps\Large\D
  CPassFixture fixture;
  BuildSystemFolders(fixture.platform);
  fixture.platform.AddFolder("C:\\Apps\\Small");
  fixture.platform.AddFolder("C:\\Apps\\Large\\A\\B\\C");
  fixture.platform.AddFolder("C:\\Apps\\Large\\D");

  RemoveFolderTree("C:\\Apps\\Small", FileKind::kApplication);
  const int oneFolder = ShellFolderReads(fixture.platform);
  fixture.platform.ClearCallLog();
  RemoveFolderTree("C:\\Apps\\Large", FileKind::kApplication);

  EXPECT_GT(oneFolder, 0);
  EXPECT_EQ(ShellFolderReads(fixture.platform), oneFolder);
  EXPECT_EQ(fixture.ui.lines.size(), 6u);  // Small, then C, B, A, D and Large
}

}  // namespace

namespace {

// The same system folders reached under other spellings: a drive letter that stands for the
// users' folder, a link in a parent folder (the old "Documents and Settings" form) and the
// machine's own administrative share. Files:
//   C:\Users\alice\Desktop\notes.txt, C:\Users\alice\Projects\The Quazium\q.dat, C:\Windows
//   C:\Documents and Settings -> C:\Users (a link)
//   U:  stands for C:\Users                 \\localhost\C$  stands for C:
TEST(EngineProtectedFolders, SystemFoldersAreKnownByIdentityUnderEverySpelling) {
  struct Case {
    const char* path;
    bool isProtected;
  } cases[] = {
      {"U:\\alice\\Desktop", true},
      {"U:\\alice", true},
      {"U:\\", true},
      {"U:\\alice\\Projects\\The Quazium", false},
      {"C:\\Documents and Settings\\alice\\Desktop", true},
      {"C:\\Documents and Settings\\alice", true},
      {"C:\\Documents and Settings\\alice\\Projects\\The Quazium", false},
      {"\\\\localhost\\C$\\Windows", true},
      {"\\\\LOCALHOST\\c$\\users\\alice\\desktop", true},
      {"\\\\localhost\\C$\\Users\\alice\\Projects\\The Quazium", false},
  };
  CPassFixture fixture;
  BuildSystemFolders(fixture.platform);
  fixture.platform.AddFile("C:\\Users\\alice\\Desktop\\notes.txt", "mine");
  fixture.platform.AddFile("C:\\Users\\alice\\Projects\\The Quazium\\q.dat", "q");
  fixture.platform.AddFolder("C:\\Windows");
  fixture.platform.AddFolderLink("C:\\Documents and Settings", "C:\\Users");
  fixture.platform.AddRootAlias("U:", "C:\\Users");
  fixture.platform.AddRootAlias("\\\\localhost\\C$", "C:");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsProtectedFolder(c.path), c.isProtected);
  }
}

// An install location naming the user's desktop through a drive letter that stands for the users'
// folder: a complete removal with application files refuses it and leaves every file on it.
TEST(EngineProtectedFolders, ADesktopReachedThroughAnotherDriveLetterKeepsItsFiles) {
  CPassFixture fixture;
  BuildSystemFolders(fixture.platform);
  fixture.platform.AddFile("C:\\Users\\alice\\Desktop\\notes.txt", "mine");
  fixture.platform.AddRootAlias("U:", "C:\\Users");

  RemoveFolderTree("U:\\alice\\Desktop", FileKind::kApplication);
  EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{"Unable to remove folder "
                                                       "U:\\alice\\Desktop (protected folder)"});
  EXPECT_EQ(fixture.platform.FileContents("C:\\Users\\alice\\Desktop\\notes.txt"), "mine");
  EXPECT_EQ(g_pass.handledFolders.GetSize(), 0u);
}

// A folder whose identity cannot be read cannot be shown to be safe.
TEST(EngineProtectedFolders, AFolderWhoseIdentityCannotBeReadIsRefused) {
  CPassFixture fixture;
  BuildSystemFolders(fixture.platform);
  fixture.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe");
  EXPECT_FALSE(IsProtectedFolder("C:\\Apps\\The Quazium"));
  fixture.platform.InjectFault("GetFileIdentityA", "C:\\Apps\\The Quazium", 5);
  EXPECT_TRUE(IsProtectedFolder("C:\\Apps\\The Quazium"));
  RemoveFolderTree("C:\\Apps\\The Quazium", FileKind::kApplication);
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\The Quazium\\Quazapp.exe"));
}

}  // namespace

namespace {

// Nothing inside the Windows folder may go, whichever way a request spells it, except what lies
// below its Installer folder (the installer's cached packages). Files:
//   C:\Windows\System32\Quazapp.exe, C:\Windows\Installer\{CODE}\cache.msi,
//   C:\Windows\Installer\1a2b.msi, C:\Apps\The Quazium\Quazapp.exe
//   C:\Apps\Sys -> C:\Windows\System32 (a link), C:\Windows\Installer\Evil -> the same (a link)
//   W:  stands for C:\Windows                \\localhost\C$  stands for C:
struct WindowsFolderFixture : CPassFixture {
  WindowsFolderFixture() {
    BuildSystemFolders(platform);
    platform.AddFile("C:\\Windows\\System32\\Quazapp.exe", "system");
    platform.AddFile("C:\\Windows\\Installer\\{CODE}\\cache.msi", "cache");
    platform.AddFile("C:\\Windows\\Installer\\1a2b.msi", "package");
    platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe", "app");
    platform.AddFolderLink("C:\\Apps\\Sys", "C:\\Windows\\System32");
    platform.AddFolderLink("C:\\Windows\\Installer\\Evil", "C:\\Windows\\System32");
    platform.AddRootAlias("W:", "C:\\Windows");
    platform.AddRootAlias("\\\\localhost\\C$", "C:");
  }
};

TEST(EngineProtectedFolders, NothingInsideTheWindowsFolderUnderAnySpelling) {
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {
      {"C:\\Windows", true},
      {"C:\\Windows\\System32", true},
      {"c:\\WINDOWS\\system32\\", true},
      {"C:\\Windows\\System32\\Quazapp.exe", true},
      {"C:\\Windows\\System32\\Missing\\x.dll", true},  // not there: judged by what is above it
      {"C:\\Windows\\Installer", true},                 // the cache itself is not a package
      {"C:\\Windows\\Installer\\..\\System32", true},
      {"C:\\Windows\\Installer\\Evil", true},  // a link below Installer that leads out of it
      {"C:\\Windows\\Installer\\Evil\\Quazapp.exe", true},
      {"C:\\Apps\\Sys", true},                  // a link elsewhere that leads in
      {"C:\\Apps\\Sys\\New\\x.dll", true},
      {"W:\\System32", true},
      {"\\\\localhost\\C$\\Windows\\System32\\Quazapp.exe", true},
      {"\\\\LOCALHOST\\c$\\windows", true},
      {"System32", true},  // not absolute: nothing can be shown
      {"C:\\Windows\\Installer\\{CODE}", false},
      {"C:\\Windows\\Installer\\{CODE}\\cache.msi", false},
      {"C:\\Windows\\Installer\\1a2b.msi", false},
      {"C:\\Windows\\Installer\\{GONE}", false},
      {"W:\\Installer\\{CODE}", false},
      {"\\\\localhost\\C$\\Windows\\Installer\\1a2b.msi", false},
      {"C:\\Apps\\The Quazium", false},
      {"C:\\Apps\\The Quazium\\Quazapp.exe", false},
      {"C:\\Windows2\\x", false},  // whole names are compared
  };
  WindowsFolderFixture fixture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsInsideWindowsFolder(c.path), c.inside);
    if (c.inside) {
      EXPECT_TRUE(IsProtectedFolder(c.path));
    }
  }
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

// Folder and file requests inside the Windows folder are refused with one line each and touch
// nothing; the installer's cached packages still go.
TEST(EngineProtectedFolders, RequestsInsideTheWindowsFolderAreRefused) {
  WindowsFolderFixture fixture;
  fixture.ui.options.whatToRemove = WhatToRemove::kFilesToo;
  RemoveFolderTree("C:\\Apps\\Sys", FileKind::kApplication);
  RemoveFolderTree("C:\\Windows\\Installer\\Evil", FileKind::kInstallerOrShortcut);
  RemoveFile("W:\\System32\\Quazapp.exe", FileKind::kInstallerOrShortcut);
  RemoveFile("C:\\Windows\\Installer\\1a2b.msi", FileKind::kInstallerOrShortcut);
  RemoveFolderTree("C:\\Windows\\Installer\\{CODE}", FileKind::kInstallerOrShortcut);
  EXPECT_EQ(fixture.ui.lines,
            (std::vector<std::string>{
                "Unable to remove folder C:\\Apps\\Sys (protected folder)",
                "Unable to remove folder C:\\Windows\\Installer\\Evil (protected folder)",
                "Unable to remove file W:\\System32\\Quazapp.exe (protected folder)",
                "Removed file C:\\Windows\\Installer\\1a2b.msi",
                "Removed folder C:\\Windows\\Installer\\{CODE}"}));
  EXPECT_EQ(g_pass.failedCount, 3);
  EXPECT_EQ(fixture.platform.FileContents("C:\\Windows\\System32\\Quazapp.exe"), "system");
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\Sys"));
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Windows\\Installer\\Evil"));
  EXPECT_FALSE(fixture.platform.PathExists("C:\\Windows\\Installer\\{CODE}"));
}

}  // namespace
