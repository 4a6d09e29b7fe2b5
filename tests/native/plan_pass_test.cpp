// Stages 1, 3, 4, 6, 7 and 8 run in pass order over a small installation of the product beside
// another program (drawn in plan_installation.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pass/known_products.h"
#include "plan/stages.h"
#include "tests/support/plan_installation.h"
#include "tests/support/recording_ui.h"

namespace {

namespace pi = plan_installation;

// The system root, used both for the installation's registry values and for its file paths.
const char kWindows[] = "C:\\Windows";

// Macros rather than constants, so they join adjacent string literals in the expected lines.
// COMPONENTS builds on CV in the same way.
#define CV "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
#define PACKED "5400ED0C300000040800000000000030"
#define CODE "{C0DE0045-0003-4000-8000-000000000003}"
#define UPGRADE "9F8E7D6C5B4A39281706F5E4D3C2B1A0"
#define COMPONENTS CV "Installer\\UserData\\S-1-5-18\\Components\\"

struct InstalledPass : CPassFixture {
  // Sets the system root before the installation is written, so Windows-folder paths in the
  // registry and files match. The known product table is built after the installation is in place.
  InstalledPass() {
    g_run.startupFacts.systemRootFolder = kWindows;
    pi::WriteInstallationRegistry(kWindows);
    for (const pi::File& file : pi::kFiles) {
      platform.AddFile(pi::WithWindowsFolder(file.path, kWindows));
    }
    BuildKnownProductTable();
  }

  // Paths from the installation's file list, filtered to the product's own files or to the other
  // program's files, that still exist after the stages ran.
  std::vector<std::string> FilesPresent(bool ours) {
    std::vector<std::string> present;
    for (const pi::File& file : pi::kFiles) {
      const std::string path = pi::WithWindowsFolder(file.path, kWindows);
      if (file.ours == ours && platform.PathExists(path)) present.push_back(path);
    }
    return present;
  }
};

TEST(PlanPass, CompleteRemovalTakesEveryTraceOfTheProductAndNothingElse) {
  InstalledPass pass;
  pi::RunInstallationStages();

  // The complete removal lists each removed item, in the order given by the installation helper.
  EXPECT_EQ(pass.ui.lines, pi::CompleteRemovalLines(kWindows));
  EXPECT_EQ(g_pass.failedCount, 0);

  // Only values not belonging to the product remain in the table.
  EXPECT_EQ(pi::TableValuesPresent(),
            pi::TableValuesWhere([](const pi::Value& value) { return !value.ours; }));
  EXPECT_EQ(pass.FilesPresent(true), std::vector<std::string>{});
  // Both files of the other program survive.
  EXPECT_EQ(pass.FilesPresent(false).size(), 2u);
  EXPECT_FALSE(pass.platform.PathExists("C:\\Program Files\\The Quazium"));
  // The maker's key and the shared trees stay.
  EXPECT_TRUE(pass.platform.KeyExists(kHkeyCurrentUser, "Software\\Brindlewick"));
  EXPECT_TRUE(pass.platform.KeyExists(kHkeyLocalMachine, "Software\\Brindlewick"));
  EXPECT_TRUE(pass.platform.KeyExists(kHkeyClassesRoot, "Installer\\UpgradeCodes"));
  EXPECT_TRUE(pass.platform.KeyExists(
      kHkeyLocalMachine,
      "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components"));
  // Zero open handles means every key and file the stages opened was closed again.
  EXPECT_EQ(pass.platform.OpenHandleCount(), 0);
}

TEST(PlanPass, SearchListsEveryTraceAndChangesNothing) {
  InstalledPass pass;
  // Only the pass mode changes; the removal type and what-to-remove keep the fixture's defaults.
  pass.ui.options.passMode = PassMode::kSearch;
  pi::RunInstallationStages();

  const std::vector<std::string> expected = {
      "Registry key " CV "Uninstall\\The Quazium V5",
      "Folder C:\\Program Files\\The Quazium\\Data",
      "Folder C:\\Program Files\\The Quazium",
      "Registry key " CV "Uninstall\\" CODE,
      "File C:\\Windows\\Installer\\5a1b.msi",
      "Registry key " CV "Installer\\UserData\\S-1-5-18\\Products\\" PACKED "\\InstallProperties",
      "Registry key " CV "Installer\\UserData\\S-1-5-18\\Products\\" PACKED,
      "Folder C:\\Windows\\Installer\\" CODE,
      // Nothing is removed, so the classes view and HKEY_LOCAL_MACHINE\Software\Classes both
      // show the installer's class registrations, each under its own text.
      "Registry key HKEY_CLASSES_ROOT\\Installer\\Features\\" PACKED,
      "Registry key HKEY_CLASSES_ROOT\\Installer\\Products\\" PACKED,
      "Registry value HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" UPGRADE "\\" PACKED,
      "Registry key HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" UPGRADE,
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Features\\" PACKED,
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Products\\" PACKED,
      "Registry value HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\UpgradeCodes\\" UPGRADE
      "\\" PACKED,
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\UpgradeCodes\\" UPGRADE,
      // The uninstall entry and installer product key found again here were handled in stage 3.
      "Registry value " CV "Installer\\UpgradeCodes\\" UPGRADE "\\" PACKED,
      "Registry key " CV "Installer\\UpgradeCodes\\" UPGRADE,
      "Registry value " COMPONENTS "2C9E5B1F0A3D4E6F8A7B9C0D1E2F3A4B\\" PACKED,
      "Registry value " COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4\\" PACKED,
      "Registry key " COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4",
      "Registry value " CV "Installer\\Folders\\C:\\Program Files\\The Quazium\\",
      "Registry value " CV "Installer\\Folders\\C:\\Program Files\\The Quazium\\Data\\",
      "Registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
      "App Management\\ARPCache\\The Quazium V4",
      "Registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open\\command",
      "Registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open",
      "Registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell",
      "Registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe",
      "Registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp\\Open\\.Current",
      "Registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp\\Open",
      "Registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp",
      "Registry key HKEY_CLASSES_ROOT\\.qzp",
      // Stage 7's key, seen again by its HKEY_LOCAL_MACHINE text, then .qzp likewise.
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\Quazapp.exe\\shell\\open"
      "\\command",
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\Quazapp.exe\\shell\\open",
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\Quazapp.exe\\shell",
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Applications\\Quazapp.exe",
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\.qzp",
      "Registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\5\\Wizard",
      "Registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\5",
      "Registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium",
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5",
      "Registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium",
  };
  // The exact lines, in stage order, for a pass that removes nothing. Nothing changes: every table
  // value and all six files are still present afterwards.
  EXPECT_EQ(pass.ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_EQ(pi::TableValuesPresent(), pi::TableValuesWhere([](const pi::Value&) { return true; }));
  EXPECT_EQ(pass.FilesPresent(true).size(), 4u);
  EXPECT_EQ(pass.FilesPresent(false).size(), 2u);
}

TEST(PlanPass, PartialRegistryOnlyRemovalKeepsSettingsAndApplicationFiles) {
  InstalledPass pass;
  // Partial, registry only: installer traces go, while settings, associations and application
  // files stay.
  pass.ui.options.removalType = RemovalType::kPartial;
  pass.ui.options.whatToRemove = WhatToRemove::kRegistryOnly;
  pi::RunInstallationStages();

  const std::vector<std::string> expected = {
      "Removed registry key " CV "Uninstall\\The Quazium V5",
      "Removed registry key " CV "Uninstall\\" CODE,
      "Removed file C:\\Windows\\Installer\\5a1b.msi",
      "Removed registry key " CV "Installer\\UserData\\S-1-5-18\\Products\\" PACKED
      "\\InstallProperties",
      "Removed registry key " CV "Installer\\UserData\\S-1-5-18\\Products\\" PACKED,
      "Removed folder C:\\Windows\\Installer\\" CODE,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\Features\\" PACKED,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\Products\\" PACKED,
      "Removed registry value HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" UPGRADE "\\" PACKED,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" UPGRADE,
      "Removed registry value " CV "Installer\\UpgradeCodes\\" UPGRADE "\\" PACKED,
      "Removed registry key " CV "Installer\\UpgradeCodes\\" UPGRADE,
      "Removed registry value " COMPONENTS "2C9E5B1F0A3D4E6F8A7B9C0D1E2F3A4B\\" PACKED,
      "Removed registry value " COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4\\" PACKED,
      "Removed registry key " COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4",
      // No install folder was handled, so stage 6 finds no registration to remove.
      "Removed registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
      "App Management\\ARPCache\\The Quazium V4",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open\\command",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe",
      "Removed registry value HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5\\package",
      "Removed registry value HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5"
      "\\productcode",
      "Removed registry value HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5\\version",
  };
  // No failures, and only the listed values and keys were touched.
  EXPECT_EQ(pass.ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, 0);

  // Kept: the other program's values, the install folder's registrations, the associations,
  // sound events and the user's settings.
  const auto kept = [](const pi::Value& value) {
    const std::string key = value.key;
    return !value.ours || value.root == kHkeyCurrentUser ||
           key == "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders" ||
           key == "Software\\Classes\\.qzp";
  };
  EXPECT_EQ(pi::TableValuesPresent(), pi::TableValuesWhere(kept));
  // The key stays even though its three product values were removed.
  EXPECT_TRUE(pass.platform.KeyExists(kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium\\5"));
  // The application files in the install folder are untouched by a registry-only removal.
  EXPECT_EQ(pass.FilesPresent(true),
            (std::vector<std::string>{"C:\\Program Files\\The Quazium\\quazapp.exe",
                                      "C:\\Program Files\\The Quazium\\Data\\sample.qzp"}));
}

// A registration of the cached-package folder is reached twice: by stage 4's walk of the installer
// tree (its name holds the product code) and by stage 6 (stage 3 handled the folder). Both
// passes list it once, so the search shows exactly what the removal does.
TEST(PlanPass, AFolderRegistrationReachedByTwoStagesIsListedOnce) {
  // The value is named by the cached-package folder path with a trailing backslash. Its data is
  // empty, set on the next lines.
  const std::string value = CV "Installer\\Folders\\C:\\Windows\\Installer\\" CODE "\\";
  const struct {
    PassMode passMode;
    std::string line;
  } cases[] = {{PassMode::kSearch, "Registry value " + value},
               {PassMode::kRemove, "Removed registry value " + value}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    InstalledPass pass;
    pass.ui.options.passMode = c.passMode;
    pass.platform.SetString(kHkeyLocalMachine,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders",
                            "C:\\Windows\\Installer\\" CODE "\\", "");
    pi::RunInstallationStages();
    std::vector<std::string> naming;
    // Keeps only the lines that name a registration under the Windows Installer folder.
    for (const std::string& line : pass.ui.lines) {
      if (line.find("Folders\\C:\\Windows\\Installer") != std::string::npos) naming.push_back(line);
    }
    // Exactly one line in both modes, worded per mode, with no failures.
    EXPECT_EQ(naming, std::vector<std::string>{c.line});
    EXPECT_EQ(g_pass.failedCount, 0);
  }
}

}  // namespace
