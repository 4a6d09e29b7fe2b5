// The registry scan: the product tests, the product-code key-name template, learning further
// editions from the uninstall entries (stage 0) and the deep scan (stage 9).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/registry_scan.h"
#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "plan/stages.h"
#include "tests/support/recording_ui.h"

namespace {

using Lines = std::vector<std::string>;

const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

TEST(MentionsProduct, IgnoresLetterCaseAndKnowsTheBareExtensions) {
  struct Case {
    const char* text;
    bool mentions;
  };
  const Case cases[] = {
      {"C:\\Program Files\\The Quazium\\x.dll", true},
      {"c:\\apps\\quazapp.exe", true},
      {"D:\\Work\\plan.QZP", true},
      {"notes.qzi", true},
      {"qzi", true},
      {"QzP", true},
      {"qzix", false},
      {"aqzi", false},
      {"Quaz", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MentionsProduct(c.text), c.mentions);
  }
}

TEST(MentionsKnownCode, FindsEitherFormAndNeverAnEmptyCode) {
  CPassFixture fixture;
  BuildKnownProductTable();
  const std::string packed = g_run.knownProducts[4].packedProductCode;
  ASSERT_FALSE(packed.empty());
  EXPECT_TRUE(MentionsKnownCode("{c0de0045-0003-4000-8000-000000000003}"));
  EXPECT_TRUE(MentionsKnownCode("Products\\" + packed + "\\Features"));
  EXPECT_FALSE(MentionsKnownCode("{C0DE0046-0003-4000-8000-000000000003}"));
  EXPECT_FALSE(MentionsKnownCode(packed.substr(0, 31)));
  // A row whose code does not pack has an empty packed form; it must not match every text.
  AddKnownProduct("Odd", "1", "");
  EXPECT_FALSE(MentionsKnownCode("anything at all"));
  // Codes are found wherever they stand, also where no other run of hexadecimal digits is, and
  // a row whose code is not hexadecimal is still searched.
  AddKnownProduct("Other form", "1", "QZ-EDITION-7");
  EXPECT_TRUE(MentionsKnownCode("Installed: qz-edition-7 (2019)"));
  EXPECT_TRUE(MentionsKnownCode("x" + packed));
  EXPECT_TRUE(MentionsKnownCode(packed + "x"));
  EXPECT_FALSE(MentionsKnownCode("ABCDEF0 1234567 C0DE004"));  // runs of 7 only
}

TEST(ProductCodeNameMismatch, HoldsTheNameAgainstTheTemplate) {
  struct Case {
    const char* name;
    int position;
  };
  const Case cases[] = {
      {"{C0DE0045-0003-4000-8000-000000000003}", -1},
      {"{c0de0045-000a-4000-8000-00000000000f}", -1},
      {"[C0DE0045-0003-4000-8000-000000000003}", 0},
      {"{C0DE0045-0003-4000-8000-00000000000G}", 36},
      {"{C0DE0045_0003-4000-8000-000000000003}", 9},
      {"{C0DE0045-0003-4000-8000-000000000003)", 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProductCodeNameMismatch(c.name), c.position);
  }
}

// HKEY_CURRENT_USER\Software
//   Other                      values below, one per case
//   Quazium Tools\Deep         the key itself is shown, nothing below it
TEST(ScanRegistryForProduct, ReportsValuesByNameOrStringData) {
  CPassFixture fixture;
  BuildKnownProductTable();
  auto& reg = fixture.platform;
  const std::string key = "Software\\Other";
  reg.SetString(kHkeyCurrentUser, key, "Recent", "D:\\Work\\plan.qzp");
  reg.SetString(kHkeyCurrentUser, key, "Tool", "C:\\Apps\\Quazapp.exe", kRegExpandSz);
  reg.SetDword(kHkeyCurrentUser, key, "c:\\apps\\the quazium\\quazapp.exe", 1);
  reg.SetString(kHkeyCurrentUser, key, "Kind", "qzi");
  reg.SetString(kHkeyCurrentUser, key, "Kind2", "qzix");
  reg.SetString(kHkeyCurrentUser, key, "", "QZP");
  reg.SetString(kHkeyCurrentUser, key, "Code", "{C0DE0045-0003-4000-8000-000000000003}");
  reg.SetString(kHkeyCurrentUser, key, "Packed", "x" + g_run.knownProducts[0].packedProductCode);
  reg.SetBinary(kHkeyCurrentUser, key, "Blob", "The Quazium");
  reg.SetString(kHkeyCurrentUser, key, "Multi", std::string("The Quazium\0", 12), kRegMultiSz);
  reg.SetString(kHkeyCurrentUser, key, "Plain", "nothing here");
  reg.SetString(kHkeyCurrentUser, "Software\\Quazium Tools\\Deep", "Path", "C:\\Quazium");

  ScanRegistryForProduct(kHkeyCurrentUser, "Software", ScanPurpose::kReportMatches);

  const std::string base = "Found registry value HKEY_CURRENT_USER\\Software\\Other\\";
  EXPECT_EQ(fixture.ui.lines,
            (Lines{base + "Recent", base + "c:\\apps\\the quazium\\quazapp.exe", base + "Kind",
                   base + "", base + "Code", base + "Packed",
                   "Found registry key HKEY_CURRENT_USER\\Software\\Quazium Tools"}));
  EXPECT_EQ(g_run.knownProducts.size(), 16u);
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
}

// HKEY_CURRENT_USER\Software
//   Handled\The Quazium        Handled is on the handled-keys list: skipped with its subtree
//   Mixed                      A, B, Sub\Q name the product; A is a handled value and Sub a
//                              handled key, so only B is shown; "Mix" is not a prefix of "Mixed\"
TEST(ScanRegistryForProduct, SkipsWhatThePassHandled) {
  CPassFixture fixture;
  BuildKnownProductTable();
  auto& reg = fixture.platform;
  reg.SetString(kHkeyCurrentUser, "Software\\Handled\\The Quazium", "X", "The Quazium");
  reg.SetString(kHkeyCurrentUser, "Software\\Handled", "Y", "The Quazium");
  reg.SetString(kHkeyCurrentUser, "Software\\Mixed", "A", "The Quazium");
  reg.SetString(kHkeyCurrentUser, "Software\\Mixed", "B", "The Quazium");
  reg.SetString(kHkeyCurrentUser, "Software\\Mixed", "Sub\\Q", "The Quazium");
  g_pass.handledKeys.Add("hkey_current_user\\software\\HANDLED");
  g_pass.handledKeys.Add("HKEY_CURRENT_USER\\Software\\Mix");
  g_pass.handledKeys.Add("HKEY_CURRENT_USER\\Software\\Mixed\\Sub");
  g_pass.handledValues.Add("HKEY_CURRENT_USER\\SOFTWARE\\MIXED\\a");
  fixture.platform.ClearCallLog();

  ScanRegistryForProduct(kHkeyCurrentUser, "Software", ScanPurpose::kReportMatches);

  EXPECT_EQ(fixture.ui.lines,
            Lines{"Found registry value HKEY_CURRENT_USER\\Software\\Mixed\\B"});
  for (const std::string& call : fixture.platform.CallLog()) {
    EXPECT_EQ(call.find("Handled"), std::string::npos) << call;
  }
}

// HKEY_CURRENT_USER\Software\P
//   A           cannot be enumerated: one line, the walk goes on
//   B           names the product: shown
//   Locked      refuses full access: skipped silently
//   NoInfo      its counts cannot be read: skipped silently
TEST(ScanRegistryForProduct, PassesOverWhatItCannotRead) {
  CPassFixture fixture;
  BuildKnownProductTable();
  auto& reg = fixture.platform;
  for (const char* sub : {"A", "B", "Locked", "NoInfo"}) {
    reg.SetString(kHkeyCurrentUser, std::string("Software\\P\\") + sub, "V", "The Quazium");
  }
  reg.InjectFault("RegEnumKeyExA", "HKEY_CURRENT_USER\\Software\\P\\A", kErrorInvalidHandle);
  reg.RestrictAccess(kHkeyCurrentUser, "Software\\P\\Locked", kKeyRead);
  reg.InjectFault("RegQueryInfoKeyA", "HKEY_CURRENT_USER\\Software\\P\\NoInfo", kErrorAccessDenied);

  ScanRegistryForProduct(kHkeyCurrentUser, "Software\\P", ScanPurpose::kReportMatches);

  EXPECT_EQ(fixture.ui.lines, (Lines{"RegEnumKeyEx returned 6",
                                     "Found registry value HKEY_CURRENT_USER\\Software\\P\\B\\V"}));
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_EQ(reg.OpenHandleCount(), 0);
}

// Names far longer than any before them, and long data, pass through the shared buffers. Data up
// to 64 KiB comes with the value's name in one call; larger data is read on its own, and a value
// whose large data cannot be read is judged by its name alone.
TEST(ScanRegistryForProduct, GrowsItsBuffersForLongNamesAndData) {
  CPassFixture fixture;
  BuildKnownProductTable();
  auto& reg = fixture.platform;
  const std::string longName = std::string(300, 'n') + "Quazium";
  const std::string longKey = std::string(255, 'k');  // the longest key name the registry takes
  reg.SetString(kHkeyCurrentUser, "Software\\A", "s", "short");
  reg.SetString(kHkeyCurrentUser, "Software\\B\\" + longKey, longName, "x");
  reg.SetString(kHkeyCurrentUser, "Software\\B\\" + longKey, "data",
                std::string(5000, 'd') + ".qzp");
  reg.SetString(kHkeyCurrentUser, "Software\\C", "huge", std::string(70000, 'h') + ".qzp");
  // Larger than the buffer after reading "huge".
  reg.SetString(kHkeyCurrentUser, "Software\\C", "unreadable", std::string(80000, 'u') + ".qzp");
  reg.SetString(kHkeyCurrentUser, "Software\\C", "Quazapp.exe unreadable",
                std::string(80000, 'u'));
  reg.InjectFault("RegQueryValueExA", "HKEY_CURRENT_USER\\Software\\C\\unreadable",
                  kErrorAccessDenied);
  reg.InjectFault("RegQueryValueExA", "HKEY_CURRENT_USER\\Software\\C\\Quazapp.exe unreadable",
                  kErrorAccessDenied);
  reg.ClearCallLog();

  ScanRegistryForProduct(kHkeyCurrentUser, "Software", ScanPurpose::kReportMatches);

  const std::string base = "Found registry value HKEY_CURRENT_USER\\Software\\B\\" + longKey;
  EXPECT_EQ(fixture.ui.lines,
            (Lines{base + "\\" + longName, base + "\\data",
                   "Found registry value HKEY_CURRENT_USER\\Software\\C\\huge",
                   "Found registry value HKEY_CURRENT_USER\\Software\\C\\Quazapp.exe unreadable"}));
  // Only the large values were read on their own.
  std::vector<std::string> readAlone;
  for (const std::string& call : reg.CallLog()) {
    if (call.rfind("RegQueryValueExA ", 0) == 0) readAlone.push_back(call);
  }
  EXPECT_EQ(readAlone, (std::vector<std::string>{
                           "RegQueryValueExA HKEY_CURRENT_USER\\Software\\C\\huge",
                           "RegQueryValueExA HKEY_CURRENT_USER\\Software\\C\\huge",
                           "RegQueryValueExA HKEY_CURRENT_USER\\Software\\C\\unreadable"}));
  EXPECT_EQ(reg.OpenHandleCount(), 0);
}

// One trace in each of the four roots; the scan starts each root from its empty path and never
// shows the root itself.
TEST(RunStage9DeepScan, ShowsASeparatorThenWalksTheFourRootsInOrder) {
  CPassFixture fixture;
  BuildKnownProductTable();
  auto& reg = fixture.platform;
  reg.SetString(kHkeyCurrentConfig, "Software\\Fonts", "Face", "Quazium Sans");
  reg.SetString(kHkeyCurrentUser, "Software\\Vendor", "Last", "C:\\Apps\\Quazapp.exe");
  reg.SetString(kHkeyLocalMachine, "Software\\Classes\\.qzp", "", "QuaziumProject");
  reg.SetString(kHkeyLocalMachine, "System\\Setup", "Note", "plain");

  RunStage9DeepScan();

  EXPECT_EQ(fixture.ui.lines,
            (Lines{"", std::string(50, '-'), "",
                   "Found registry key HKEY_CLASSES_ROOT\\.qzp",
                   "Found registry value HKEY_CURRENT_USER\\Software\\Vendor\\Last",
                   "Found registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\.qzp",
                   "Found registry value HKEY_CURRENT_CONFIG\\Software\\Fonts\\Face"}));
  EXPECT_EQ(g_run.knownProducts.size(), 16u);
  EXPECT_EQ(g_pass.failedCount, 0);
}

// HKEY_LOCAL_MACHINE\...\Uninstall
//   {C0DE0050-0003-4000-8000-000000000003}   an unknown edition: learned
//   {c0de0051-000a-4000-8000-00000000000b}   lower-case letters: learned upper-cased
//   {C0DE0052-0001-4000-8000-00000000000G}   38 characters, not a code: two "bad at" lines
//   {C0DE0053-0001-4000-8000-0000000000001}  39 characters: nothing
//   {C0DE0054-0001-4000-8000-000000000001}   another program: nothing
//   QuaziumHelper                            not a code: nothing
TEST(RunStage0Preparation, LearnsInstalledEditionsFromTheUninstallEntries) {
  struct Case {
    const char* name;
    bool displayNameFirst;
  };
  const Case cases[] = {{"display name first", true}, {"display name last", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    auto& reg = fixture.platform;
    const std::string onyx = std::string(kUninstall) + "\\{C0DE0050-0003-4000-8000-000000000003}";
    if (c.displayNameFirst) reg.SetString(kHkeyLocalMachine, onyx, "DisplayName", "The Quazium Onyx Edition");
    reg.SetString(kHkeyLocalMachine, onyx, "Publisher", "Quazium Software");
    reg.SetString(kHkeyLocalMachine, onyx, "DisplayVersion", "5.0");
    reg.SetString(kHkeyLocalMachine, onyx, "HelpLink", "http://quazium.example/help");
    if (!c.displayNameFirst) reg.SetString(kHkeyLocalMachine, onyx, "DisplayName", "The Quazium Onyx Edition");
    const std::string lower = std::string(kUninstall) + "\\{c0de0051-000a-4000-8000-00000000000b}";
    reg.SetString(kHkeyLocalMachine, lower, "DisplayName", "The Quazium Sable Edition");
    const std::string bad = std::string(kUninstall) + "\\{C0DE0052-0001-4000-8000-00000000000G}";
    reg.SetString(kHkeyLocalMachine, bad, "DisplayName", "The Quazium");
    reg.SetString(kHkeyLocalMachine, bad, "DisplayIcon", "C:\\Q\\Quazapp.exe");
    reg.SetString(kHkeyLocalMachine, bad, "Size", "12");
    reg.SetString(kHkeyLocalMachine, std::string(kUninstall) + "\\{C0DE0053-0001-4000-8000-0000000000001}",
                  "DisplayName", "The Quazium");
    const std::string other = std::string(kUninstall) + "\\{C0DE0054-0001-4000-8000-000000000001}";
    reg.SetString(kHkeyLocalMachine, other, "DisplayName", "Other Program");
    reg.SetString(kHkeyLocalMachine, other, "Comments", "The Quazium", kRegExpandSz);
    reg.SetString(kHkeyLocalMachine, std::string(kUninstall) + "\\QuaziumHelper", "DisplayName",
                  "The Quazium Helper");

    RunStage0Preparation();

    EXPECT_EQ(fixture.ui.lines, (Lines{"{C0DE0052-0001-4000-8000-00000000000G} bad at 36",
                                       "{C0DE0052-0001-4000-8000-00000000000G} bad at 36"}));
    ASSERT_EQ(g_run.knownProducts.size(), 18u);
    EXPECT_EQ(g_run.knownProducts[0].productCode, "C0DE0042-0001-4000-8000-000000000001");
    EXPECT_EQ(g_run.knownProducts[16].displayName, "The Quazium Onyx Edition");
    EXPECT_EQ(g_run.knownProducts[16].version, "5.0");
    EXPECT_EQ(g_run.knownProducts[16].productCode, "C0DE0050-0003-4000-8000-000000000003");
    EXPECT_EQ(g_run.knownProducts[16].packedProductCode,
              PackInstallerGuid("C0DE0050-0003-4000-8000-000000000003"));
    EXPECT_EQ(g_run.knownProducts[17].displayName, "The Quazium Sable Edition");
    EXPECT_EQ(g_run.knownProducts[17].version, "");
    EXPECT_EQ(g_run.knownProducts[17].productCode, "C0DE0051-000A-4000-8000-00000000000B");
    EXPECT_EQ(g_run.knownProducts[17].packedProductCode.size(), 32u);
  }
}

// A code learned in stage 0 is known to the deep scan: the installer's key named by its packed
// form is shown although its name does not carry the product's name.
TEST(RunStage0Preparation, LearnedCodesAreKnownToTheDeepScan) {
  CPassFixture fixture;
  auto& reg = fixture.platform;
  reg.SetString(kHkeyLocalMachine, std::string(kUninstall) + "\\{c0de0051-000a-4000-8000-00000000000b}",
                "DisplayName", "The Quazium Sable Edition");
  const std::string packed = PackInstallerGuid("C0DE0051-000A-4000-8000-00000000000B");
  reg.SetString(kHkeyLocalMachine, "Software\\Classes\\Installer\\Features\\" + packed, "Main", "");
  RunStage0Preparation();
  fixture.ui.lines.clear();

  ScanRegistryForProduct(kHkeyLocalMachine, "Software\\Classes\\Installer",
                         ScanPurpose::kReportMatches);

  EXPECT_EQ(fixture.ui.lines,
            Lines{"Found registry key HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer\\Features\\" +
                  packed});
}

// A second pass starts again from the sixteen built-in rows and learns the same row anew.
TEST(RunStage0Preparation, EachPassLearnsAnew) {
  CPassFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine,
                             std::string(kUninstall) + "\\{C0DE0050-0003-4000-8000-000000000003}",
                             "DisplayName", "The Quazium Onyx Edition");
  RunStage0Preparation();
  RunStage0Preparation();
  ASSERT_EQ(g_run.knownProducts.size(), 17u);
  EXPECT_EQ(g_run.knownProducts[16].productCode, "C0DE0050-0003-4000-8000-000000000003");
}

}  // namespace
