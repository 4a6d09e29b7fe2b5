// Every user's traces: a per-user installation of the running user (its registrations in the
// user's own hive and in the installer's UserData and Managed keys under the user's SID), and the
// other users' profiles visited with /allusers or as the local system account.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/known_products.h"
#include "plan/stages.h"
#include "tests/native/recording_ui.h"

namespace {

#define INSTALLER "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\"
#define USER_INSTALLER "Software\\Microsoft\\Installer\\"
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
    g_startupFacts.systemRootFolder = "C:\\Windows";
    g_startupFacts.appDataFolder = "C:\\users\\amy\\AppData\\Roaming";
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
  p.AddFile("C:\\Windows\\Installer\\3813.msi");
  p.AddFile("C:\\Windows\\Installer\\other.msi");
  p.AddFile("C:\\users\\amy\\AppData\\Roaming\\Microsoft\\Installer\\" CODE "\\QuazappIcon.exe");

  for (const int reallyRemove : {0, 1}) {
    SCOPED_TRACE(reallyRemove);
    fixture.ui.options.reallyRemove = reallyRemove;
    fixture.ui.lines.clear();
    g_pass = CPassState{};
    RunStage3InstallerRegistrations();
    RunStage4SharedInstallerTrees();
    // A search names the item as it is ("Registry key ..."), a removal says it went.
    const auto line = [reallyRemove](std::string item) {
      if (reallyRemove) return "Removed " + item;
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
         }) {
      EXPECT_TRUE(fixture.HasLine(line(item))) << line(item);
    }
    EXPECT_FALSE(fixture.HasLine("Unable to remove registry key " HKLM INSTALLER "UserData\\" SID
                                 "\\Components\\C1 (preserved empty key)"));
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
  EXPECT_TRUE(p.ValueExists(kHkeyCurrentUser,
                            USER_INSTALLER "UpgradeCodes\\0A1B2C3D4E5F60718293A4B5C6D7E8F9",
                            OTHER_PACKED));
}

}  // namespace
