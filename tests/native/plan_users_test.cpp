// Every user's traces: a per-user installation of the running user (its registrations in the
// user's own hive and in the installer's UserData and Managed keys under the user's SID), and the
// other users' profiles visited with /allusers or as the local system account.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backup/restore.h"
#include "engine/pass/known_products.h"
#include "plan/other_users.h"
#include "plan/stages.h"
#include "tests/support/recording_ui.h"

namespace {

#define INSTALLER "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\"
#define USER_INSTALLER "Software\\Microsoft\\Installer\\"
#define UNINSTALL "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define PACKED "5400ED0C300000040800000000000030"
#define OTHER_PACKED "4D3C2B1A111122223333444455556666"
#define CODE "{C0DE0045-0003-4000-8000-000000000003}"
#define SID "S-1-5-21-0-0-0-1000"
#define HKLM "HKEY_LOCAL_MACHINE\\"
#define HKCU "HKEY_CURRENT_USER\\"

// A pass with the Windows folder C:\Windows, the user's application data in
// C:\users\amy\AppData\Roaming and the built-in product table.
struct UsersFixture : CPassFixture {
  UsersFixture() {
    g_run.startupFacts.systemRootFolder = "C:\\Windows";
    g_run.startupFacts.appDataFolder = "C:\\users\\amy\\AppData\\Roaming";
    BuildKnownProductTable();
  }
  bool HasLine(const std::string& line) const {
    return std::find(ui.lines.begin(), ui.lines.end(), line) != ui.lines.end();
  }
};

// A per-user installation of the product beside one of Other Tool, as Windows Installer writes it
// for the user who installs it (ALLUSERS empty):
// HKLM\...\Installer\UserData\<SID>\Products\<packed>\InstallProperties  LocalPackage = C:\Windows\Installer\3813.msi
// HKLM\...\Installer\UserData\<SID>\Products\<other packed>\InstallProperties  LocalPackage = ...\other.msi
// HKLM\...\Installer\UserData\<SID>\Components\C1                         <packed> = ""
// HKLM\...\Installer\UserData\<SID>\Components\C2                         <packed>, <other packed>
// HKLM\...\Installer\Managed\<SID>\Installer\Products\<packed>            ProductName
// HKCU\Software\Microsoft\Installer\Products\<packed>\SourceList          PackageName
// HKCU\Software\Microsoft\Installer\Features\<packed>                     Main
// HKCU\Software\Microsoft\Installer\UpgradeCodes\FEAC3947179BF5C4BAA651988243345D  <packed>
// HKCU\Software\Microsoft\Installer\UpgradeCodes\0A1B2C3D4E5F60718293A4B5C6D7E8F9  <other packed>
// HKCU\Software\Microsoft\Installer\Products\<other packed>              ProductName
// C:\users\amy\AppData\Roaming\Microsoft\Installer\{code}\QuazappIcon.exe
TEST(PerUserInstallation, CompleteRemovalTakesTheUsersRegistrationsAndKeepsOtherProducts) {
  UsersFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  const std::string userData = INSTALLER "UserData\\" SID "\\";
  p.SetString(kHkeyLocalMachine, userData + "Products\\" PACKED "\\InstallProperties",
              "LocalPackage", "C:\\Windows\\Installer\\3813.msi");
  p.SetString(kHkeyLocalMachine, userData + "Products\\" OTHER_PACKED "\\InstallProperties",
              "LocalPackage", "C:\\Windows\\Installer\\other.msi");
  p.SetString(kHkeyLocalMachine, userData + "Components\\C1", PACKED, "");
  p.SetString(kHkeyLocalMachine, userData + "Components\\C2", PACKED, "");
  p.SetString(kHkeyLocalMachine, userData + "Components\\C2", OTHER_PACKED, "");
  p.SetString(kHkeyLocalMachine, INSTALLER "Managed\\" SID "\\Installer\\Products\\" PACKED,
              "ProductName", "The Quazium");
  p.SetString(kHkeyCurrentUser, USER_INSTALLER "Products\\" PACKED "\\SourceList", "PackageName",
              "onyx45.msi");
  p.SetString(kHkeyCurrentUser, USER_INSTALLER "Features\\" PACKED, "Main", "");
  p.SetString(kHkeyCurrentUser, USER_INSTALLER "UpgradeCodes\\FEAC3947179BF5C4BAA651988243345D",
              PACKED, "");
  p.SetString(kHkeyCurrentUser, USER_INSTALLER "UpgradeCodes\\0A1B2C3D4E5F60718293A4B5C6D7E8F9",
              OTHER_PACKED, "");
  p.SetString(kHkeyCurrentUser, USER_INSTALLER "Products\\" OTHER_PACKED, "ProductName", "Other");
  p.SetString(kHkeyCurrentUser, UNINSTALL "\\" CODE, "DisplayName", "The Quazium");
  p.SetString(kHkeyCurrentUser, UNINSTALL "\\{A1B2C3D4-1111-2222-3333-444455556666}",
              "DisplayName", "Other Tool");
  p.AddFile("C:\\Windows\\Installer\\3813.msi");
  p.AddFile("C:\\Windows\\Installer\\other.msi");
  p.AddFile("C:\\users\\amy\\AppData\\Roaming\\Microsoft\\Installer\\" CODE "\\QuazappIcon.exe");

  for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
    SCOPED_TRACE(passMode == PassMode::kRemove ? "remove" : "search");
    fixture.ui.options.passMode = passMode;
    fixture.ui.lines.clear();
    g_pass = CPassState{};
    RunStage3InstallerRegistrations();
    RunStage4SharedInstallerTrees();
    // A search names the item as it is ("Registry key ..."), a removal says it went.
    const auto line = [passMode](std::string item) {
      if (passMode == PassMode::kRemove) return "Removed " + item;
      item[0] = static_cast<char>(item[0] - 'a' + 'A');
      return item;
    };
    for (const char* item : {
             "file C:\\Windows\\Installer\\3813.msi",
             "registry key " HKLM INSTALLER "UserData\\" SID "\\Products\\" PACKED,
             "registry key " HKLM INSTALLER "Managed\\" SID "\\Installer\\Products\\" PACKED,
             "folder C:\\users\\amy\\AppData\\Roaming\\Microsoft\\Installer\\" CODE,
             "registry key " HKLM INSTALLER "UserData\\" SID "\\Components\\C1",
             "registry key " HKCU USER_INSTALLER "Products\\" PACKED,
             "registry key " HKCU USER_INSTALLER "Features\\" PACKED,
             "registry key " HKCU USER_INSTALLER "UpgradeCodes\\FEAC3947179BF5C4BAA651988243345D",
             "registry key " HKCU UNINSTALL "\\" CODE,
         }) {
      EXPECT_TRUE(fixture.HasLine(line(item))) << line(item);
    }
    // Emptied component keys and the user's emptied installer keys go: no failure lines.
    for (const char* kept : {HKLM INSTALLER "UserData\\" SID "\\Components\\C1",
                             HKCU USER_INSTALLER "Features"}) {
      for (const char* start : {"Unable to remove registry key ", "Unable to open registry key "})
        EXPECT_FALSE(fixture.HasLine(start + std::string(kept) + " (preserved empty key)")) << kept;
    }
  }
  EXPECT_FALSE(p.KeyExists(kHkeyLocalMachine, userData + "Products\\" PACKED));
  EXPECT_FALSE(p.KeyExists(kHkeyLocalMachine, userData + "Components\\C1"));
  EXPECT_FALSE(p.ValueExists(kHkeyLocalMachine, userData + "Components\\C2", PACKED));
  EXPECT_FALSE(p.KeyExists(kHkeyCurrentUser, USER_INSTALLER "Products\\" PACKED));
  EXPECT_FALSE(p.KeyExists(kHkeyCurrentUser, USER_INSTALLER "Features\\" PACKED));
  EXPECT_FALSE(p.PathExists("C:\\Windows\\Installer\\3813.msi"));
  EXPECT_FALSE(p.PathExists("C:\\users\\amy\\AppData\\Roaming\\Microsoft\\Installer\\" CODE));
  // Other Tool's registrations stay.
  EXPECT_TRUE(p.ValueExists(kHkeyLocalMachine, userData + "Components\\C2", OTHER_PACKED));
  EXPECT_TRUE(p.KeyExists(kHkeyLocalMachine, userData + "Products\\" OTHER_PACKED));
  EXPECT_TRUE(p.PathExists("C:\\Windows\\Installer\\other.msi"));
  EXPECT_TRUE(p.KeyExists(kHkeyCurrentUser, USER_INSTALLER "Products\\" OTHER_PACKED));
  EXPECT_FALSE(p.KeyExists(kHkeyCurrentUser, UNINSTALL "\\" CODE));
  EXPECT_TRUE(p.KeyExists(kHkeyCurrentUser, UNINSTALL "\\{A1B2C3D4-1111-2222-3333-444455556666}"));
  EXPECT_TRUE(p.ValueExists(kHkeyCurrentUser,
                            USER_INSTALLER "UpgradeCodes\\0A1B2C3D4E5F60718293A4B5C6D7E8F9",
                            OTHER_PACKED));
}

// ---- Other users: /allusers, or a run as the local system account ----

#define PROFILES "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\"
#define SHELL_FOLDERS "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"
#define BOB "S-1-5-21-1-2-3-1001"
#define CAROL "S-1-12-1-5-6"
#define GINA "S-1-5-21-1-2-3-1007"
#define BOB_PROGRAMS "C:\\users\\bob\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"

// ProfileList:
//   S-1-5-18, S-1-5-19, S-1-5-20        the service accounts
//   S-1-5-21-0-0-0-1000 (amy)           the running user, C:\users\amy
//   BOB                                 C:\users\bob, not logged on: NTUSER.DAT and UsrClass.dat
//   CAROL (another authority)           C:\users\carol, logged on: HKEY_USERS\CAROL and _Classes
//   GINA                                C:\users\gina, NTUSER.DAT held by another program
//   S-1-5-21-1-2-3-1002.bak             the system's copy of a profile
//   S-1-5-21-1-2-3-1003                 C:\users\eve is missing
//   S-1-5-21-1-2-3-1004                 C:\users\frank without NTUSER.DAT
// Bob's hive: Software\Brindlewick\The Quazium\5 (the maker's key holds only it),
//   Software\Vendor\Quazium Helper (no row takes it: the deep scan names it),
//   AppEvents\Schemes\Apps\Quazapp, Software\Microsoft\Installer\Products\<packed>,
//   User Shell Folders: Desktop = %USERPROFILE%\Desktop, Programs = %APPDATA%\...\Programs,
//   AppData = %USERPROFILE%\AppData\Roaming (REG_EXPAND_SZ); his classes: .qzp,
//   Applications\Quazapp.exe.
// Carol: Software\Brindlewick\The Quazium, Desktop on a share (\\server\home\carol\Desktop);
//   her classes: Quazapp.Document.
// Files: Bob's desktop shortcut and Start-menu folder "The Quazium" with one shortcut, Carol's
//   desktop shortcut (never reached: her desktop is on another computer).
struct AllUsersFixture : UsersFixture {
  AllUsersFixture() {
    CMemoryPlatform& p = platform;
    for (const char* sid : {"S-1-5-18", "S-1-5-19", "S-1-5-20"})
      p.SetString(kHkeyLocalMachine, PROFILES + std::string(sid), "ProfileImagePath",
                  "C:\\Windows\\ServiceProfiles\\x");
    const struct {
      const char* sid;
      const char* folder;
    } kProfiles[] = {{SID, "C:\\users\\amy"},         {BOB, "C:\\users\\bob"},
                     {CAROL, "C:\\users\\carol"},     {GINA, "C:\\users\\gina"},
                     {"S-1-5-21-1-2-3-1002.bak", "C:\\users\\dave"},
                     {"S-1-5-21-1-2-3-1003", "C:\\users\\eve"},
                     {"S-1-5-21-1-2-3-1004", "C:\\users\\frank"}};
    for (const auto& profile : kProfiles)
      p.SetString(kHkeyLocalMachine, PROFILES + std::string(profile.sid), "ProfileImagePath",
                  profile.folder, kRegExpandSz);
    p.AddFile("C:\\users\\amy\\NTUSER.DAT");
    p.AddFile("C:\\users\\carol\\NTUSER.DAT");
    p.AddFile("C:\\users\\dave\\NTUSER.DAT");
    p.AddFolder("C:\\users\\frank");

    // Bob's hives, built under a scratch key and saved to his files.
    p.SetString(kHkeyUsers, "scratch\\Software\\Brindlewick\\The Quazium\\5", "version", "5.0");
    p.SetString(kHkeyUsers, "scratch\\AppEvents\\Schemes\\Apps\\Quazapp\\Open", "", "x");
    p.SetString(kHkeyUsers, "scratch\\" USER_INSTALLER "Products\\" PACKED, "ProductName", "Q");
    p.SetString(kHkeyUsers, "scratch\\" UNINSTALL "\\" CODE, "DisplayName", "The Quazium");
    p.SetString(kHkeyUsers, "scratch\\Software\\Vendor\\Quazium Helper", "Mode", "1");
    p.SetString(kHkeyUsers, "scratch\\" SHELL_FOLDERS, "Desktop", "%USERPROFILE%\\Desktop",
                kRegExpandSz);
    p.SetString(kHkeyUsers, "scratch\\" SHELL_FOLDERS, "Programs",
                "%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs", kRegExpandSz);
    p.SetString(kHkeyUsers, "scratch\\" SHELL_FOLDERS, "AppData",
                "%USERPROFILE%\\AppData\\Roaming", kRegExpandSz);
    p.SaveHiveFile(kHkeyUsers, "scratch", "C:\\users\\bob\\NTUSER.DAT");
    p.SaveHiveFile(kHkeyUsers, "scratch", "C:\\users\\gina\\NTUSER.DAT");
    p.SetInUse("C:\\users\\gina\\NTUSER.DAT", true);
    p.SetString(kHkeyUsers, "classes\\.qzp", "", "Quazapp.Document");
    p.SetString(kHkeyUsers, "classes\\Applications\\Quazapp.exe\\shell\\open\\command", "", "q");
    p.SaveHiveFile(kHkeyUsers, "classes",
                   "C:\\users\\bob\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat");
    RegDeleteTree("scratch");
    RegDeleteTree("classes");
    p.AddFile("C:\\users\\bob\\Desktop\\The Quazium.lnk");
    p.AddFile(BOB_PROGRAMS "\\The Quazium\\The Quazium 5.lnk");

    // Carol is logged on.
    p.SetString(kHkeyUsers, CAROL "\\Software\\Brindlewick\\The Quazium", "Skin", "dark");
    p.SetString(kHkeyUsers, CAROL "\\Software\\Brindlewick\\Other", "Skin", "dark");
    p.SetString(kHkeyUsers, CAROL "\\" SHELL_FOLDERS, "Desktop", "\\\\server\\home\\carol\\Desktop");
    p.SetString(kHkeyUsers, CAROL "_Classes\\Quazapp.Document", "", "Quazium Project");
    p.AddFile("C:\\users\\carol\\Desktop\\The Quazium.lnk");

    g_run.allUsers = true;
  }
  void RegDeleteTree(const std::string& name) {
    ASSERT_EQ(platform.EnableHivePrivileges(), 0);
    ASSERT_EQ(platform.RegUnLoadUserHiveA(name), 0);  // a plain key: deleted, as Wine does
  }
  // Runs the stages that visit users, in the pass's order.
  void RunUserStages() {
    RunStage3InstallerRegistrations();
    RunStage4SharedInstallerTrees();
    RunStage5Shortcuts();
    RunStage7ProgramListCache();
    RunStage8Settings();
    RunStage9DeepScan();
  }
  // Bob's hive file as it is now, loaded under "check" (unloaded by the caller's Unload).
  bool BobHas(const std::string& path) {
    EXPECT_EQ(platform.RegLoadUserHiveA("check", "C:\\users\\bob\\NTUSER.DAT"), 0);
    const bool has = platform.KeyExists(kHkeyUsers, "check\\" + path);
    EXPECT_EQ(platform.RegUnLoadUserHiveA("check"), 0);
    return has;
  }
};

TEST(AllUsers, EveryProfileIsSearchedAndRemovedUserByUser) {
  AllUsersFixture fixture;
  for (const PassMode passMode : {PassMode::kSearch, PassMode::kRemove}) {
    SCOPED_TRACE(passMode == PassMode::kRemove ? "remove" : "search");
    fixture.ui.options.passMode = passMode;
    fixture.ui.lines.clear();
    g_pass = CPassState{};
    fixture.RunUserStages();
    const auto line = [passMode](std::string item) {
      if (passMode == PassMode::kRemove) return "Removed " + item;
      item[0] = static_cast<char>(item[0] - 'a' + 'A');
      return item;
    };
    for (const std::string& item : {
             std::string("registry key HKEY_USERS\\" BOB "\\Software\\Brindlewick\\The Quazium"),
             std::string("registry key HKEY_USERS\\" BOB "\\Software\\Brindlewick"),
             std::string("registry key HKEY_USERS\\" BOB "\\AppEvents\\Schemes\\Apps\\Quazapp"),
             std::string("registry key HKEY_USERS\\" BOB "\\" USER_INSTALLER "Products\\" PACKED),
             std::string("registry key HKEY_USERS\\" BOB "_Classes\\.qzp"),
             std::string("registry key HKEY_USERS\\" BOB "_Classes\\Applications\\Quazapp.exe"),
             std::string("registry key HKEY_USERS\\" BOB "\\" UNINSTALL "\\" CODE),
             std::string("file C:\\users\\bob\\Desktop\\The Quazium.lnk"),
             std::string("file " BOB_PROGRAMS "\\The Quazium\\The Quazium 5.lnk"),
             std::string("folder " BOB_PROGRAMS "\\The Quazium"),
             std::string("registry key HKEY_USERS\\" CAROL "\\Software\\Brindlewick\\The Quazium"),
             std::string("registry key HKEY_USERS\\" CAROL "_Classes\\Quazapp.Document"),
         }) {
      EXPECT_TRUE(fixture.HasLine(line(item))) << line(item);
    }
    for (const char* expected : {
             "User profile S-1-5-18 left out (a service account)",
             "User profile S-1-5-21-1-2-3-1002.bak left out (the system's copy of a profile it "
             "could not load)",
             "User profile S-1-5-21-1-2-3-1003 left out (its folder C:\\users\\eve is missing)",
             "User profile S-1-5-21-1-2-3-1004 left out (C:\\users\\frank\\NTUSER.DAT is missing)",
             "The Desktop folder of user " CAROL " is left alone (\\\\server\\home\\carol\\Desktop "
             "is on another computer)",
         }) {
      EXPECT_EQ(std::count(fixture.ui.lines.begin(), fixture.ui.lines.end(), expected), 1)
          << expected;
    }
    // The deep scan walks each user's registry too: what no row takes, it names.
    EXPECT_TRUE(fixture.HasLine(
        "Found registry key HKEY_USERS\\" BOB "\\Software\\Vendor\\Quazium Helper"));
    // Gina's hive is held and she is not logged on: one failure line in the pass.
    EXPECT_EQ(std::count(fixture.ui.lines.begin(), fixture.ui.lines.end(),
                         std::string(passMode == PassMode::kRemove ? "Unable to remove"
                                                                   : "Unable to open") +
                             " registry key HKEY_USERS\\" GINA " (in use)"),
              1);
    EXPECT_EQ(g_pass.failedCount, 1) << ::testing::PrintToString(fixture.ui.lines);
    for (const std::string& text : fixture.ui.lines)
      EXPECT_EQ(text.find("QZRemove"), std::string::npos) << text;  // lines name the user's key
    EXPECT_TRUE(fixture.platform.LoadedHiveNames().empty());
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
  // Bob's hive kept the removal when it was unloaded; Carol's keys went where they are.
  EXPECT_FALSE(fixture.BobHas("Software\\Brindlewick"));
  EXPECT_FALSE(fixture.BobHas("AppEvents\\Schemes\\Apps\\Quazapp"));
  EXPECT_FALSE(fixture.BobHas(USER_INSTALLER "Products\\" PACKED));
  EXPECT_TRUE(fixture.BobHas(SHELL_FOLDERS));
  EXPECT_FALSE(fixture.platform.KeyExists(kHkeyUsers, CAROL "\\Software\\Brindlewick\\The Quazium"));
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyUsers, CAROL "\\Software\\Brindlewick\\Other"));
  EXPECT_FALSE(fixture.platform.KeyExists(kHkeyUsers, CAROL "_Classes\\Quazapp.Document"));
  EXPECT_FALSE(fixture.platform.PathExists(BOB_PROGRAMS "\\The Quazium"));
  EXPECT_TRUE(fixture.platform.PathExists("C:\\users\\carol\\Desktop\\The Quazium.lnk"));
}

TEST(AllUsers, WithoutItOnlyTheRunningUserIsVisited) {
  AllUsersFixture fixture;
  g_run.allUsers = false;
  fixture.platform.ClearCallLog();
  fixture.RunUserStages();
  for (const std::string& call : fixture.platform.CallLog()) {
    EXPECT_EQ(call.find("RegLoadUserHiveA"), std::string::npos) << call;
    EXPECT_EQ(call.find("HKEY_USERS"), std::string::npos) << call;
  }
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyUsers, CAROL "\\Software\\Brindlewick\\The Quazium"));
}

// A visit ends early: a failure inside the user's hive (a line), or the window closed (the pump
// throws so that the visit unwinds): either way every handle is closed and the hive unloaded.
TEST(AllUsers, TheLoadedHiveIsUnloadedOnEveryWayOut) {
  struct WindowClosed {};
  struct ClosingUi : CRecordingUi {
    void YieldToUi() override {
      if (!closeInside.empty() && !platform->LoadedHiveNames().empty()) throw WindowClosed{};
    }
    std::string closeInside;
    CMemoryPlatform* platform = nullptr;
  };
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close);
    AllUsersFixture fixture;
    ClosingUi ui;
    ui.options = fixture.ui.options;
    ui.platform = &fixture.platform;
    ui.closeInside = close ? "yes" : "";
    g_ui = &ui;
    fixture.platform.InjectFault("RegDeleteKeyA",
                                 "HKEY_USERS\\QZRemove " BOB "\\Software\\Brindlewick\\The Quazium", 5);
    if (close) {
      EXPECT_THROW(fixture.RunUserStages(), WindowClosed);
    } else {
      fixture.RunUserStages();
      EXPECT_GE(g_pass.failedCount, 1);
    }
    EXPECT_TRUE(fixture.platform.LoadedHiveNames().empty());
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    g_ui = &fixture.ui;
  }
}

// A run that was killed left its names loaded: the next pass unloads them, and only them.
TEST(AllUsers, NamesAKilledRunLeftLoadedAreUnloadedAndNoOthers) {
  AllUsersFixture fixture;
  ASSERT_EQ(fixture.platform.EnableHivePrivileges(), 0);
  ASSERT_EQ(fixture.platform.RegLoadUserHiveA("QZRemove " BOB, "C:\\users\\bob\\NTUSER.DAT"), 0);
  fixture.ui.options.passMode = PassMode::kSearch;
  fixture.RunUserStages();
  EXPECT_EQ(std::count(fixture.ui.lines.begin(), fixture.ui.lines.end(),
                       "Unloaded HKEY_USERS\\QZRemove " BOB ", left loaded by an earlier run"),
            1);
  EXPECT_TRUE(fixture.HasLine("Registry key HKEY_USERS\\" BOB "\\Software\\Brindlewick"));
  EXPECT_TRUE(fixture.platform.LoadedHiveNames().empty());
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyUsers, CAROL "\\Software\\Brindlewick"));
}

// The backup names each user's items under HKEY_USERS\<SID>, its README says who a double-click
// reaches, and the restore loads Bob's hive again to put his items back (and Carol's where they
// are, she being logged on), unloading it afterwards.
TEST(AllUsers, BackupAndRestoreReachEveryUser) {
  AllUsersFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  g_run.backupRoot = "C:\\Docs";
  p.AddFolder("C:\\Docs");
  RunStage8Settings();
  const std::string backup = FinishPassBackup();
  ASSERT_FALSE(backup.empty());
  const std::string reg = p.FileContents(backup + "\\registry.reg");
  std::string sections;  // registry.reg is UTF-16: its ASCII characters, one byte each
  for (std::size_t i = 0; i < reg.size(); i += 2) sections += reg[i];
  EXPECT_NE(sections.find("[HKEY_USERS\\" BOB "\\Software\\Brindlewick\\The Quazium]"),
            std::string::npos);
  EXPECT_NE(sections.find("[HKEY_USERS\\" CAROL "\\Software\\Brindlewick\\The Quazium]"),
            std::string::npos);
  EXPECT_NE(sections.find("[HKEY_USERS\\" BOB "_Classes\\.qzp]"), std::string::npos);
  EXPECT_EQ(sections.find("QZRemove"), std::string::npos);
  EXPECT_NE(p.FileContents(backup + "\\README.txt").find("reaches only the users who are logged on"),
            std::string::npos);
  ASSERT_FALSE(fixture.BobHas("Software\\Brindlewick"));

  fixture.ui.lines.clear();
  g_pass = CPassState{};
  p.ClearCallLog();
  RestoreBackup(backup);
  for (const char* item : {"Restored registry key HKEY_USERS\\" BOB "\\Software\\Brindlewick",
                           "Restored registry key HKEY_USERS\\" BOB "_Classes\\.qzp",
                           "Restored registry key HKEY_USERS\\" CAROL
                           "\\Software\\Brindlewick\\The Quazium"}) {
    EXPECT_TRUE(fixture.HasLine(item)) << item << ::testing::PrintToString(fixture.ui.lines);
  }
  EXPECT_EQ(g_pass.failedCount, 0) << ::testing::PrintToString(fixture.ui.lines);
  EXPECT_TRUE(p.LoadedHiveNames().empty());
  EXPECT_TRUE(fixture.BobHas("Software\\Brindlewick\\The Quazium\\5"));
  EXPECT_TRUE(p.KeyExists(kHkeyUsers, CAROL "\\Software\\Brindlewick\\The Quazium"));
  EXPECT_TRUE(p.KeyExists(kHkeyUsers, CAROL "_Classes\\Quazapp.Document"));
  // Bob's hive was loaded under the tool's name: nothing was written below HKEY_USERS\<SID>.
  EXPECT_FALSE(p.KeyExists(kHkeyUsers, BOB));
}

// Without the backup and restore privileges no hive can be loaded (the privilege call itself
// succeeds on Windows; only its last error tells): each user not logged on gets one failure line
// with the reason, the user who is logged on is still visited.
TEST(AllUsers, WithoutThePrivilegesOnlyLoggedOnUsersAreReached) {
  AllUsersFixture fixture;
  fixture.platform.SetHivePrivilegesHeld(false);
  fixture.ui.options.passMode = PassMode::kSearch;
  fixture.RunUserStages();
  EXPECT_EQ(std::count(fixture.ui.lines.begin(), fixture.ui.lines.end(),
                       "Unable to open registry key HKEY_USERS\\" BOB
                       " (the backup and restore privileges are not held)"),
            1);
  EXPECT_TRUE(fixture.HasLine("Registry key HKEY_USERS\\" CAROL "\\Software\\Brindlewick\\The Quazium"));
  EXPECT_FALSE(fixture.HasLine("Registry key HKEY_USERS\\" BOB "\\Software\\Brindlewick"));
  EXPECT_TRUE(fixture.platform.LoadedHiveNames().empty());
}

// A user's shell folder from the user's own values: %USERPROFILE%, %APPDATA% and %LOCALAPPDATA%
// from the user's profile (the running process's environment, set here to other folders, is never
// asked), any other variable or another computer left alone with one line.
TEST(AllUsers, ShellFoldersComeFromTheUsersOwnProfile) {
  const struct {
    const char* raw;       // User Shell Folders\Desktop (REG_EXPAND_SZ); nullptr: no value
    const char* appData;   // User Shell Folders\AppData, or nullptr
    const char* expected;  // the folder, or "" when left alone or missing
    const char* line;      // the line that says why it is left alone, or nullptr
  } cases[] = {
      {"%USERPROFILE%\\Desktop", nullptr, "C:\\users\\bob\\Desktop", nullptr},
      {"%userprofile%\\Desktop", nullptr, "C:\\users\\bob\\Desktop", nullptr},
      {"%APPDATA%\\Desk", nullptr, "C:\\users\\bob\\AppData\\Roaming\\Desk", nullptr},
      {"%APPDATA%\\Desk", "D:\\Roam\\%USERNAME%", "", "The Desktop folder of user " BOB
       " is left alone (D:\\Roam\\%USERNAME% names %USERNAME%, which only the user's own session "
       "knows)"},
      {"%APPDATA%\\Desk", "%USERPROFILE%\\Roam", "C:\\users\\bob\\Roam\\Desk", nullptr},
      {"%LOCALAPPDATA%\\Desk", nullptr, "C:\\users\\bob\\AppData\\Local\\Desk", nullptr},
      {"D:\\Desktops\\bob", nullptr, "D:\\Desktops\\bob", nullptr},
      {"%HOMESHARE%\\Desktop", nullptr, "",
       "The Desktop folder of user " BOB " is left alone (%HOMESHARE%\\Desktop names %HOMESHARE%, "
       "which only the user's own session knows)"},
      {"\\\\server\\home\\bob\\Desktop", nullptr, "",
       "The Desktop folder of user " BOB " is left alone (\\\\server\\home\\bob\\Desktop is on "
       "another computer)"},
      {nullptr, nullptr, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw ? c.raw : "(none)");
    UsersFixture fixture;
    fixture.platform.SetEnvironment("USERPROFILE", "C:\\users\\amy");
    fixture.platform.SetEnvironment("APPDATA", "C:\\users\\amy\\AppData\\Roaming");
    fixture.platform.SetEnvironment("LOCALAPPDATA", "C:\\users\\amy\\AppData\\Local");
    fixture.platform.SetEnvironment("HOMESHARE", "\\\\server\\amy");
    const std::string keyPath = std::string("user\\") + SHELL_FOLDERS;
    fixture.platform.AddKey(kHkeyUsers, keyPath);
    if (c.raw) fixture.platform.SetString(kHkeyUsers, keyPath, "Desktop", c.raw, kRegExpandSz);
    if (c.appData)
      fixture.platform.SetString(kHkeyUsers, keyPath, "AppData", c.appData, kRegExpandSz);
    const CUserVisit user{CUserProfile{BOB, "C:\\users\\bob"}, "user", ""};
    EXPECT_EQ(UserShellFolder(user, "Desktop"), c.expected);
    EXPECT_EQ(fixture.ui.lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

}  // namespace
