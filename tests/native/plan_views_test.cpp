// The registry's two views: which locations have a 32-bit copy (plan/registry_views.h), and passes
// of the x64 and the x86 program over the product installed in both views (plan_installation.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "plan/registry_views.h"
#include "plan/stages.h"
#include "tests/support/plan_installation.h"
#include "tests/support/recording_ui.h"

namespace {

namespace pi = plan_installation;

using Paths = std::vector<std::string>;

#define CV "Software\\Microsoft\\Windows\\CurrentVersion"
#define WOW_CV "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion"

struct ViewCase {
  RegKey root;
  const char* path;
  const char* name;
  Paths x64;  // what the x64 program visits; the x86 program visits the first path only
};

const ViewCase kViewCases[] = {
    // Redirected: the copy goes after "Software", letter case of the path kept.
    {kHkeyLocalMachine,
     CV "\\Uninstall",
     "The Quazium V5",
     {CV "\\Uninstall", WOW_CV "\\Uninstall"}},
    {kHkeyLocalMachine,
     "SOFTWARE\\Brindlewick",
     "",
     {"SOFTWARE\\Brindlewick", "SOFTWARE\\Wow6432Node\\Brindlewick"}},
    {kHkeyLocalMachine, "Software", "Brindlewick", {"Software", "Software\\Wow6432Node"}},
    {kHkeyLocalMachine,
     "Software\\ClientsX",
     "",
     {"Software\\ClientsX", "Software\\Wow6432Node\\ClientsX"}},
    // Classes: the copy goes after "Software\Classes", in the classes root at its start.
    {kHkeyLocalMachine,
     "Software\\Classes",
     ".qzp",
     {"Software\\Classes", "Software\\Classes\\Wow6432Node"}},
    {kHkeyLocalMachine,
     "Software\\Classes\\CLSID",
     "{0}",
     {"Software\\Classes\\CLSID", "Software\\Classes\\Wow6432Node\\CLSID"}},
    {kHkeyClassesRoot, "", ".qzp", {"", "Wow6432Node"}},
    {kHkeyClassesRoot,
     "Applications",
     "Quazapp.exe",
     {"Applications", "Wow6432Node\\Applications"}},
    {kHkeyCurrentUser,
     "Software\\Classes\\CLSID",
     "{0}",
     {"Software\\Classes\\CLSID", "Software\\Classes\\Wow6432Node\\CLSID"}},
    // Shared: one key for both views, whatever lies below it and whatever the letter case.
    {kHkeyLocalMachine, CV "\\App Paths", "Quazapp.exe", {CV "\\App Paths"}},
    {kHkeyLocalMachine, "software\\POLICIES\\Brindlewick", "", {"software\\POLICIES\\Brindlewick"}},
    {kHkeyLocalMachine, "Software", "Clients", {"Software"}},
    {kHkeyLocalMachine, "Software\\Classes\\AppID", "{0}", {"Software\\Classes\\AppID"}},
    {kHkeyClassesRoot, "TypeLib", "{0}", {"TypeLib"}},
    {kHkeyLocalMachine,
     "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
     "",
     {"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList"}},
    {kHkeyCurrentUser, "Software\\Brindlewick", "The Quazium", {"Software\\Brindlewick"}},
    {kHkeyCurrentUser, "Software\\Classes", ".qzp", {"Software\\Classes"}},
    {kHkeyLocalMachine, "System\\CurrentControlSet", "", {"System\\CurrentControlSet"}},
    // Already in the 32-bit view: no copy of a copy.
    {kHkeyLocalMachine,
     "Software\\Wow6432Node\\Brindlewick",
     "",
     {"Software\\Wow6432Node\\Brindlewick"}},
    {kHkeyLocalMachine,
     "Software\\Classes\\Wow6432Node",
     ".qzp",
     {"Software\\Classes\\Wow6432Node"}},
    {kHkeyClassesRoot, "Wow6432Node", ".qzp", {"Wow6432Node"}},
};

TEST(RegistryViews, TheX64ProgramVisitsTheCopiesOfSeparateLocationsTheX86ProgramNone) {
  for (const bool x64 : {true, false}) {
    CSavedGlobals saved;
    g_run.visits32BitView = x64;
    for (const ViewCase& c : kViewCases) {
      SCOPED_TRACE(std::string(x64 ? "x64 " : "x86 ") + c.path + " | " + c.name);
      EXPECT_EQ(PathsInViews(c.root, c.path, c.name), x64 ? c.x64 : Paths{c.x64.front()});
      EXPECT_EQ(HasSeparate32BitCopy(c.root, std::string(c.path) + (*c.name ? "\\" : "") + c.name),
                c.x64.size() == 2);
    }
  }
}

TEST(RegistryViews, AWalkOfTheCopyOfCurrentVersionLeavesOutItsSharedKeys) {
  const std::string wow = "HKEY_LOCAL_MACHINE\\" WOW_CV "\\";
  EXPECT_EQ(SharedKeysBelow32BitCopy(kHkeyLocalMachine, CV),
            (Paths{wow + "App Paths", wow + "Control Panel\\Cursors\\Schemes",
                   wow + "Explorer\\AutoplayHandlers", wow + "Explorer\\DriveIcons",
                   wow + "Explorer\\KindMap", wow + "Group Policy", wow + "Policies",
                   wow + "PreviewHandlers", wow + "Setup", wow + "Telephony\\Locations"}));
  EXPECT_EQ(SharedKeysBelow32BitCopy(kHkeyClassesRoot, "Installer"), Paths{});
  EXPECT_EQ(SharedKeysBelow32BitCopy(kHkeyClassesRoot, ""),
            (Paths{"HKEY_CLASSES_ROOT\\Wow6432Node\\AppID", "HKEY_CLASSES_ROOT\\Wow6432Node\\HCP",
                   "HKEY_CLASSES_ROOT\\Wow6432Node\\Protocols",
                   "HKEY_CLASSES_ROOT\\Wow6432Node\\TypeLib"}));
}

// Every second name is a 32-bit name of a key that has no copy of its own (or the classes link),
// so the deep scan that leaves them out misses nothing.
TEST(RegistryViews, SecondNamesAreThoseOfSharedKeysAndTheClassesLink) {
  const Paths aliases = Wow64AliasTexts();
  for (const char* expected :
       {"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes",
        "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Policies",
        "HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\TypeLib",
        "HKEY_LOCAL_MACHINE\\" WOW_CV "\\App Paths", "HKEY_CLASSES_ROOT\\Wow6432Node\\AppID"}) {
    EXPECT_NE(std::find(aliases.begin(), aliases.end(), expected), aliases.end()) << expected;
  }
  const std::string hklm = "HKEY_LOCAL_MACHINE\\";
  const std::string hkcr = "HKEY_CLASSES_ROOT\\";
  for (const std::string& alias : aliases) {
    SCOPED_TRACE(alias);
    if (alias == hklm + "Software\\Wow6432Node\\Classes") continue;
    const bool classesRoot = alias.compare(0, hkcr.size(), hkcr) == 0;
    std::string path = alias.substr(classesRoot ? hkcr.size() : hklm.size());
    path.erase(path.find("Wow6432Node\\"), 12);
    EXPECT_FALSE(HasSeparate32BitCopy(classesRoot ? kHkeyClassesRoot : kHkeyLocalMachine, path));
  }
}

// HKLM\Software\Wow6432Node\...\Uninstall\{C0DE0099-...}   DisplayName = The Quazium Test
TEST(Stage0Preparation, LearnsEditionsFromTheUninstallEntriesOfTheVisitedViews) {
  for (const bool x64 : {true, false}) {
    SCOPED_TRACE(x64 ? "x64" : "x86");
    CPassFixture fixture;
    g_run.visits32BitView = x64;
    fixture.platform.SetString(kHkeyLocalMachine,
                               WOW_CV "\\Uninstall\\{C0DE0099-0001-4000-8000-000000000001}",
                               "DisplayName", "The Quazium Test");
    RunStage0Preparation();
    const bool learned = std::any_of(
        g_run.knownProducts.begin(), g_run.knownProducts.end(), [](const KnownProduct& row) {
          return row.productCode == "C0DE0099-0001-4000-8000-000000000001";
        });
    EXPECT_EQ(learned, x64);
  }
}

const char kWindows[] = "C:\\Windows";

// Both installations of plan_installation.h, and two second names that 64-bit Windows and Wine
// give to keys of the installation (Wine makes them links; here they are copies, so that a visit
// through them would show): Software\Wow6432Node\Classes\.qzp for the 32-bit classes' .qzp,
// and the 32-bit name of the shared key App Paths\qzhelper.exe.
struct BothViewsPass : CPassFixture {
  BothViewsPass() {
    g_run.visits32BitView = true;
    g_run.startupFacts.systemRootFolder = kWindows;
    pi::WriteInstallationRegistry(kWindows);
    pi::WriteTableRegistry(pi::kValues32, kWindows);
    for (const pi::File& file : pi::kFiles)
      platform.AddFile(pi::WithWindowsFolder(file.path, kWindows));
    for (const pi::File& file : pi::kFiles32) {
      platform.AddFile(pi::WithWindowsFolder(file.path, kWindows));
    }
    platform.SetString(kHkeyLocalMachine, kClassesLinkQzp, "", "Quazapp.Document");
    platform.SetString(kHkeyLocalMachine, kSharedHelper32, "", "C:\\Tools\\qzhelper.exe");
    platform.SetString(kHkeyLocalMachine, kSharedHelper32, QZ_PACKED, "");
    BuildKnownProductTable();
  }
  // The lines after the deep scan's separator.
  Paths DeepScanLines() {
    const std::size_t before = ui.lines.size();
    RunStage9DeepScan();
    return Paths(ui.lines.begin() + static_cast<std::ptrdiff_t>(before) + 3, ui.lines.end());
  }
  bool SecondNamesUntouched() {
    return platform.ValueExists(kHkeyLocalMachine, kClassesLinkQzp, "") &&
           platform.ValueExists(kHkeyLocalMachine, kSharedHelper32, QZ_PACKED);
  }

  static constexpr const char* kClassesLinkQzp = "Software\\Wow6432Node\\Classes\\.qzp";
  static constexpr const char* kSharedHelper32 = WOW_CV "\\App Paths\\qzhelper.exe";
};

bool NamesWow64(const std::string& line) { return line.find("Wow6432Node") != std::string::npos; }

TEST(PlanBothViews, CompleteRemovalTakesBothViewsAndVisitsSharedKeysOnce) {
  BothViewsPass pass;
  pi::RunInstallationStages();

  EXPECT_EQ(pass.ui.lines, pi::CompleteRemovalLinesBothViews(kWindows));
  EXPECT_EQ(g_pass.failedCount, 0);
  const auto others = [](const pi::Value& value) { return !value.ours; };
  EXPECT_EQ(pi::TableValuesPresent(), pi::TableValuesWhere(others));
  EXPECT_EQ(pi::ValuesPresent(pi::kValues32), pi::ValuesWhere(pi::kValues32, others));
  for (const pi::File& file : pi::kFiles32) {
    EXPECT_EQ(pass.platform.PathExists(pi::WithWindowsFolder(file.path, kWindows)), !file.ours)
        << file.path;
  }
  EXPECT_TRUE(pass.SecondNamesUntouched());
  // The maker's key stays in both views.
  EXPECT_TRUE(pass.platform.KeyExists(kHkeyLocalMachine, "Software\\Wow6432Node\\Brindlewick"));

  // Nothing of the product is left to find, in either view or under a second name.
  EXPECT_EQ(pass.DeepScanLines(), Paths{});
  EXPECT_EQ(pass.platform.OpenHandleCount(), 0);
}

TEST(PlanBothViews, TheDeepScanAfterASearchReportsNothingTheStagesHandledInThe32BitView) {
  BothViewsPass pass;
  pass.ui.options.passMode = PassMode::kSearch;
  pi::RunInstallationStages();
  const std::size_t stageLines = pass.ui.lines.size();
  for (const char* line :
       {"Registry key HKEY_CLASSES_ROOT\\Wow6432Node\\.qzp",
        "Registry key HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Brindlewick\\The Quazium",
        "Registry value HKEY_LOCAL_MACHINE\\" WOW_CV "\\Installer\\UpgradeCodes\\"
        "9F8E7D6C5B4A39281706F5E4D3C2B1A0\\" QZ_PACKED}) {
    EXPECT_NE(std::find(pass.ui.lines.begin(), pass.ui.lines.end(), line), pass.ui.lines.end())
        << line;
  }

  const Paths deep = pass.DeepScanLines();
  EXPECT_EQ(std::count_if(deep.begin(), deep.end(), NamesWow64), 0)
      << "first: " << *std::find_if(deep.begin(), deep.end(), NamesWow64);
  // Each stage line names its item once: no item under two names.
  Paths sorted(pass.ui.lines.begin(),
               pass.ui.lines.begin() + static_cast<std::ptrdiff_t>(stageLines));
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(
      std::count(sorted.begin(), sorted.end(),
                 "Registry value HKEY_LOCAL_MACHINE\\" CV "\\App Paths\\qzhelper.exe\\" QZ_PACKED),
      1);
  EXPECT_EQ(pi::ValuesPresent(pi::kValues32),
            pi::ValuesWhere(pi::kValues32, [](const pi::Value&) { return true; }));
}

// Partial removal of registry entries only keeps, in both views, what a reinstallation reads:
// the settings and associations; it takes the bookkeeping values of the version keys in both.
TEST(PlanBothViews, PartialRemovalTakesTheBookkeepingValuesOfBothViews) {
  BothViewsPass pass;
  pass.ui.options.removalType = RemovalType::kPartial;
  pass.ui.options.whatToRemove = WhatToRemove::kRegistryOnly;
  pi::RunInstallationStages();

  for (const char* key : {"Software\\Brindlewick\\The Quazium\\5",
                          "Software\\Wow6432Node\\Brindlewick\\The Quazium\\5"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(pass.platform.KeyExists(kHkeyLocalMachine, key));
    EXPECT_EQ(pass.platform.ValueNames(kHkeyLocalMachine, key), Paths{});
  }
  EXPECT_TRUE(pass.platform.ValueExists(kHkeyClassesRoot, "Wow6432Node\\.qzp", ""));
  EXPECT_TRUE(pass.platform.KeyExists(kHkeyClassesRoot, "Wow6432Node\\Quazapp.Document"));
  EXPECT_TRUE(pass.platform.PathExists("C:\\Program Files (x86)\\The Quazium\\quazapp.exe"));
  EXPECT_EQ(g_pass.failedCount, 0);
}

TEST(PlanBothViews, TheX86ProgramVisitsOnlyItsOwnView) {
  BothViewsPass pass;
  g_run.visits32BitView = false;
  pi::RunInstallationStages();

  EXPECT_EQ(std::count_if(pass.ui.lines.begin(), pass.ui.lines.end(), NamesWow64), 0);
  // Its own view: the installation of the 64-bit view goes, and the shared key's value with it.
  EXPECT_EQ(pi::TableValuesPresent(),
            pi::TableValuesWhere([](const pi::Value& value) { return !value.ours; }));
  EXPECT_FALSE(
      pass.platform.ValueExists(kHkeyLocalMachine, CV "\\App Paths\\qzhelper.exe", QZ_PACKED));
  // Every value in the 32-bit view is still there.
  const auto in32BitView = [](const pi::Value& value) { return NamesWow64(value.key); };
  const Paths wow = pi::ValuesWhere(pi::kValues32, in32BitView);
  const Paths present = pi::ValuesPresent(pi::kValues32);
  for (const std::string& text : wow) {
    EXPECT_NE(std::find(present.begin(), present.end(), text), present.end()) << text;
  }
  EXPECT_TRUE(pass.platform.PathExists("C:\\Program Files (x86)\\The Quazium\\quazapp.exe"));
}

}  // namespace
