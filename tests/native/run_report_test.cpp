/*
 * Checks the run report in four ways. RenderRunReport turns a CRunReport into one JSON document:
 * UTF-8, fields in a fixed order, ending in a line feed. IsoUtcTimeText gives UTC text, or an
 * empty string when a time is out of range. WriteRunReport writes through a temporary file beside
 * the target, then replaces the earlier report in one call and returns an errno-style code.
 * ParseReportLine reads the engine's result lines back into entries. The writing tests install a
 * CMemoryPlatform as g_platform, inject faults by call name and path pattern, and then check which
 * files are left and that no handle stays open.
 */
#include "app/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/ansi_text.h"
#include "tests/support/memory_platform.h"
#include "tests/support/recording_ui.h"
#include "tests/support/report_line.h"
#include "tests/support/saved_globals.h"

namespace {

using Json = nlohmann::json;

// Builds a pass-mode command line from the four pass options only; quiet, the log folder and the
// report file keep their defaults, which the search case below renders as false, null and null.
CCommandLine PassChoices(RemovalType removalType, WhatToRemove whatToRemove, PassMode passMode,
                         bool deepScan) {
  CCommandLine choices;
  choices.mode = CCommandLine::Mode::kPass;
  choices.options.removalType = removalType;
  choices.options.whatToRemove = whatToRemove;
  choices.options.passMode = passMode;
  choices.options.deepScan = deepScan;
  return choices;
}

// A removal with one item of each outcome; the texts hold Windows-1252 bytes (e acute, euro sign,
// u diaeresis) and the characters JSON escapes (backslash, quote, tab).
CRunReport SampleRemoval() {
  CRunReport report;
  report.toolVersion = "V5.0 revision 1 x64 Edition";
  report.startTime = 1173189909;  // 2007-03-06 14:05:09 UTC
  // 191 seconds after the start, so the rendered end time is 14:05:09 plus 3:11, that is 14:08:20.
  report.endTime = 1173190100;
  report.choices =
      PassChoices(RemovalType::kPartial, WhatToRemove::kFilesToo, PassMode::kRemove, true);
  report.choices.quiet = true;
  report.choices.logFolder = "C:\\Logs\\Caf\xE9";
  report.choices.reportFile = "C:\\Logs\\run.json";
  report.computerName = "PC-17";
  report.userName = "J\xFCrgen";
  // Each entry lists kind, path, outcome, detail and stage in that order; stage is a plain number
  // copied into the document.
  report.entries = {
      {"registry key", "HKEY_LOCAL_MACHINE\\Software\\Quazium", "removed", "", 1},
      {"file", "C:\\Program Files (x86)\\Quazium\\\x80 \"quoted\".txt", "scheduled",
       "errno 13; removed at the next restart", 5},
      {"folder", "C:\\Apps\\Quazium", "failed", "errno 41", 6},
      {"registry value", "HKEY_CURRENT_USER\\Software\\Q\\a\tb", "found", "", 9},
  };
  // Matches the two entries whose outcome is failed or scheduled; the value is set by hand, not
  // counted from the entries.
  report.failureCount = 2;
  report.backupFolder = "C:\\ProgramData\\QZRemove\\Backup 1";
  report.exitCode = 1603;
  return report;
}

TEST(RunReport, RendersEveryFieldInUtf8) {
  const CRunReport report = SampleRemoval();
  // Parsing the output back also checks that the backslashes, quotes, tab and converted bytes were
  // escaped into valid JSON.
  Json json = Json::parse(RenderRunReport(report));  // throws on a malformed document

  EXPECT_EQ(json["tool"], "QZRemove");
  EXPECT_EQ(json["toolVersion"], "V5.0 revision 1 x64 Edition");
  EXPECT_EQ(json["startTime"], "2007-03-06T14:05:09Z");
  EXPECT_EQ(json["endTime"], "2007-03-06T14:08:20Z");
  EXPECT_EQ(json["computerName"], "PC-17");
  // The Windows-1252 byte 0xFC in the user name comes out as the two UTF-8 bytes C3 BC.
  EXPECT_EQ(json["userName"], "J\xC3\xBCrgen");
  EXPECT_EQ(json["failureCount"], 2);
  EXPECT_EQ(json["backupFolder"], "C:\\ProgramData\\QZRemove\\Backup 1");
  EXPECT_EQ(json["exitCode"], 1603);
  // The enums render as words: kRemove becomes mode "remove", kPartial becomes "partial", and
  // kFilesToo becomes applicationFiles true.
  EXPECT_EQ(json["choices"], Json::parse(R"({
      "mode": "remove", "removalType": "partial", "applicationFiles": true, "deepScan": true,
      "quiet": true, "logFolder": "C:\\Logs\\Caf\u00e9", "reportFile": "C:\\Logs\\run.json"})"));

  ASSERT_EQ(json["entries"].size(), report.entries.size());
  for (std::size_t i = 0; i < report.entries.size(); ++i) {
    SCOPED_TRACE(i);
    const CReportEntry& entry = report.entries[i];
    Json& rendered = json["entries"][i];
    // Exactly five fields per entry, so no extra field can appear unnoticed.
    EXPECT_EQ(rendered.size(), 5u);
    EXPECT_EQ(rendered["kind"], entry.kind);
    // The expected path goes through AnsiToUtf8 because the second path holds the Windows-1252
    // euro byte.
    EXPECT_EQ(rendered["path"], AnsiToUtf8(entry.path));
    EXPECT_EQ(rendered["outcome"], entry.outcome);
    EXPECT_EQ(rendered["detail"], entry.detail);
    EXPECT_EQ(rendered["stage"], entry.stage);
  }
  // Shows that conversion on one value: byte 0x80 becomes E2 82 AC, and the escaped quotes read
  // back as plain quotes.
  EXPECT_EQ(json["entries"][1]["path"],
            "C:\\Program Files (x86)\\Quazium\\\xE2\x82\xAC \"quoted\".txt");
}

// A restore renders its backup folder as restoreFrom and leaves out removalType, applicationFiles
// and deepScan. Unset text choices render as null, not as empty strings.
TEST(RunReport, ChoicesOfEachModeAndWhatIsAbsent) {
  CCommandLine search =
      PassChoices(RemovalType::kComplete, WhatToRemove::kRegistryOnly, PassMode::kSearch, false);
  CCommandLine restore;
  restore.mode = CCommandLine::Mode::kRestore;
  restore.backupFolder = "D:\\Backup";
  restore.logFolder = "L";
  struct Case {
    const char* name;
    CCommandLine choices;
    const char* expected;
  } cases[] = {
      {"search with the defaults", search,
       R"({"mode": "search", "removalType": "complete", "applicationFiles": false,
           "deepScan": false, "quiet": false, "logFolder": null, "reportFile": null})"},
      {"restore: its folder, none of the pass's choices", restore,
       R"({"mode": "restore", "restoreFrom": "D:\\Backup", "quiet": false, "logFolder": "L",
           "reportFile": null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRunReport report;
    report.choices = c.choices;
    Json json = Json::parse(RenderRunReport(report));
    EXPECT_EQ(json["choices"], Json::parse(c.expected));
    // A default report still has backupFolder as null and entries as an empty array, rather than
    // leaving the fields out.
    EXPECT_TRUE(json["backupFolder"].is_null());
    EXPECT_TRUE(json["entries"].is_array());
    EXPECT_TRUE(json["entries"].empty());
  }
}

// Checks the order through the first place each quoted name appears. The quotes keep "tool" from
// matching inside "toolVersion". Since last starts at 0, even "tool" must come after the opening
// brace.
TEST(RunReport, FieldsInTheDocumentedOrder) {
  const std::string document = RenderRunReport(SampleRemoval());
  const char* const order[] = {"\"tool\"",       "\"toolVersion\"",  "\"startTime\"",
                               "\"endTime\"",    "\"computerName\"", "\"userName\"",
                               "\"choices\"",    "\"entries\"",      "\"failureCount\"",
                               "\"backupFolder\"", "\"exitCode\""};
  std::size_t last = 0;
  for (const char* field : order) {
    SCOPED_TRACE(field);
    const std::size_t at = document.find(field);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, last);
    last = at;
  }
  EXPECT_EQ(document.back(), '\n');
}

// The times are UTC whatever the local time zone.
class IsoTimeTest : public ::testing::Test {
 protected:
  // EST5EDT is five hours off UTC, so any use of local time would show in the expected texts.
  // TearDown puts TZ back, or unsets it if it was unset.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) savedTz_ = tz;
    setenv("TZ", "EST5EDT", 1);  // a zone away from UTC, so that local time would show
    tzset();
  }
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set before the test.
  std::optional<std::string> savedTz_;
};

TEST_F(IsoTimeTest, UtcWithZ) {
  struct Case {
    std::int64_t seconds;
    const char* expected;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1173189909, "2007-03-06T14:05:09Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // a leap day
      {1798761599, "2026-12-31T23:59:59Z"},
      {253402300800, ""},  // year 10000: beyond four digits
      {INT64_MAX, ""},     // beyond what the C runtime converts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(IsoUtcTimeText(c.seconds), c.expected);
  }
  // A report with an unconvertible end time renders endTime as JSON null rather than an empty
  // string. The default start time of zero renders as the epoch.
  CRunReport report;
  report.choices =
      PassChoices(RemovalType::kComplete, WhatToRemove::kRegistryOnly, PassMode::kSearch, false);
  report.endTime = INT64_MAX;
  Json json = Json::parse(RenderRunReport(report));
  EXPECT_EQ(json["startTime"], "1970-01-01T00:00:00Z");
  EXPECT_TRUE(json["endTime"].is_null());
}

// Files:
//   C:\Logs\            the report's folder
//   C:\Logs\run.json    an earlier report, "previous"
class RunReportWriteTest : public ::testing::Test {
 protected:
  // Every test starts with the earlier report "previous" in place, and the engine's calls reach
  // this platform through g_platform.
  void SetUp() override {
    g_platform = &platform;
    platform.AddFile(kReport, "previous");
  }

  static constexpr const char* kReport = "C:\\Logs\\run.json";
  CSavedGlobals saved_;
  CMemoryPlatform platform;
};

TEST_F(RunReportWriteTest, ReplacesTheEarlierReportAndLeavesNoTemporaryFile) {
  const CRunReport report = SampleRemoval();
  // Zero means success; the failure cases below return the errno-style code of the failed step.
  EXPECT_EQ(WriteRunReport(report, kReport), 0);
  // Written in binary mode: the document's line feeds stay as they are.
  EXPECT_EQ(platform.FileContents(kReport), RenderRunReport(report));
  // ListTree names the folder itself with a trailing backslash, so exactly one file remains: the
  // temporary file was renamed over the report.
  EXPECT_EQ(platform.ListTree("C:\\Logs"),
            (std::vector<std::string>{"C:\\Logs\\", "C:\\Logs\\run.json"}));
  EXPECT_EQ(platform.OpenHandleCount(), 0);

  // Without an earlier report.
  EXPECT_EQ(WriteRunReport(report, "C:\\Logs\\new.json"), 0);
  EXPECT_EQ(platform.FileContents("C:\\Logs\\new.json"), RenderRunReport(report));
  EXPECT_FALSE(platform.PathExists("C:\\Logs\\new.json.tmp"));
}

// A fresh platform for each case keeps the faults of one case out of the next.
TEST_F(RunReportWriteTest, AFailedStepIsReportedAndLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* call;  // fails on the temporary file (a name drawn at random) with code
    bool reportInUse;  // the earlier report is held by another program
    int code;
  } cases[] = {
      {"the temporary file cannot be made", "OpenFileForWriting", false, 13},
      {"writing fails", "CrtFputs", false, 28},                // ENOSPC
      {"closing fails", "CrtFclose", false, 28},               // the buffered rest did not fit
      {"the replacement fails", "ReplaceFileInFolder", false, 13},
      {"the earlier report is in use", nullptr, true, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryPlatform fresh;
    CInstalledPlatform installed(fresh);
    fresh.AddFile(kReport, "previous");
    // The pattern matches only names that extend the report's name, so the fault hits the
    // temporary file and never the report itself.
    if (c.call) fresh.InjectFault(c.call, std::string(kReport) + ".*", c.code);
    // With the report in use, the final replacement cannot happen and the call returns 13.
    if (c.reportInUse) fresh.SetInUse(kReport, true);

    EXPECT_EQ(WriteRunReport(SampleRemoval(), kReport), c.code);

    // The earlier report stays whole whatever step failed: the replacement is one call.
    EXPECT_EQ(fresh.ListTree("C:\\Logs"),
              (std::vector<std::string>{"C:\\Logs\\", "C:\\Logs\\run.json"}));
    EXPECT_EQ(fresh.FileContents(kReport), "previous");
    // Even on failure, the written-but-unrenamed file is gone and its handle is closed.
    EXPECT_EQ(fresh.OpenHandleCount(), 0);
  }
}

TEST_F(RunReportWriteTest, AMissingFolderIsReported) {
  // The missing folder is not created to make the write possible.
  EXPECT_EQ(WriteRunReport(SampleRemoval(), "C:\\Missing\\run.json"), kEnoent);
  EXPECT_FALSE(platform.PathExists("C:\\Missing"));
}

// The lines that tests read back into entries, to compare a report with its log.
TEST(ReportLine, ReadsEachLineForm) {
  // The outcome comes from the line's form. "Removed" gives removed. "Found" or a bare kind word
  // gives found. "Unable to ..." with a detail in parentheses gives failed, and the one case whose
  // detail ends in "removed at the next restart" gives scheduled. A failure without a detail, or
  // an unknown kind, is not an entry.
  struct Case {
    const char* line;
    bool isEntry;
    const char* kind;
    const char* path;
    const char* outcome;
    const char* detail;
  } cases[] = {
      {"Removed registry key HKEY_LOCAL_MACHINE\\Software\\Q", true, "registry key",
       "HKEY_LOCAL_MACHINE\\Software\\Q", "removed", ""},
      {"Removed folder C:\\Program Files (x86)", true, "folder", "C:\\Program Files (x86)",
       "removed", ""},
      {"Registry value HKEY_CURRENT_USER\\Software\\Q\\Path", true, "registry value",
       "HKEY_CURRENT_USER\\Software\\Q\\Path", "found", ""},
      {"File C:\\Q\\a.exe", true, "file", "C:\\Q\\a.exe", "found", ""},
      {"Folder C:\\Q", true, "folder", "C:\\Q", "found", ""},
      {"Found registry key HKEY_USERS\\S-1\\Q", true, "registry key", "HKEY_USERS\\S-1\\Q",
       "found", ""},
      {"Found registry value HKEY_CLASSES_ROOT\\.q\\", true, "registry value",
       "HKEY_CLASSES_ROOT\\.q\\", "found", ""},
      {"Unable to remove folder C:\\Program Files (x86)\\Q (errno 41)", true, "folder",
       "C:\\Program Files (x86)\\Q", "failed", "errno 41"},
      {"Unable to remove registry key HKEY_LOCAL_MACHINE\\S\\Q (RegDeleteKey returned 5)", true,
       "registry key", "HKEY_LOCAL_MACHINE\\S\\Q", "failed", "RegDeleteKey returned 5"},
      {"Unable to open registry value HKEY_CURRENT_USER\\Q\\v (RegQueryValueEx returned 5)", true,
       "registry value", "HKEY_CURRENT_USER\\Q\\v", "failed", "RegQueryValueEx returned 5"},
      {"Unable to remove file C:\\Q\\a.dll (errno 13; removed at the next restart)", true, "file",
       "C:\\Q\\a.dll", "scheduled", "errno 13; removed at the next restart"},
      // Not entries.
      {"", false, "", "", "", ""},
      {"--------------------------------------------------", false, "", "", "", ""},
      {"RegEnumKeyEx returned 5", false, "", "", "", ""},
      {"Removal complete", false, "", "", "", ""},
      {"Unable to remove file C:\\Q\\a.dll", false, "", "", "", ""},  // a failure without detail
      {"Removed widget W", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CReportEntry entry;
    ASSERT_EQ(ParseReportLine(c.line, &entry), c.isEntry);
    if (!c.isEntry) continue;
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.path, c.path);
    EXPECT_EQ(entry.outcome, c.outcome);
    EXPECT_EQ(entry.detail, c.detail);
  }
}

// The engine's real lines, in both modes, read back with the counts the pass keeps: every line
// of an item is an entry, and the failure lines are exactly the pass's failure count. A report
// built from the engine's values must agree with its log in the same way.
//
// Registry: HKEY_CURRENT_USER\Software\Quazium\{Sub, Locked (refuses opening)}, value "Path"
// Files:    C:\Apps\Quazium\a.exe (in use), C:\Apps\Quazium\Caf\xE9.txt
TEST(ReportLine, ReadsTheEngineLinesOfAPass) {
  struct Case {
    PassMode passMode;
    const char* okOutcome;
  } cases[] = {{PassMode::kRemove, "removed"}, {PassMode::kSearch, "found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.okOutcome);
    CPassFixture fixture;
    fixture.ui.options.passMode = c.passMode;
    CMemoryPlatform& platform = fixture.platform;
    platform.AddKey(kHkeyCurrentUser, "Software\\Quazium\\Sub");
    platform.AddKey(kHkeyCurrentUser, "Software\\Quazium\\Locked");
    platform.SetString(kHkeyCurrentUser, "Software\\Quazium", "Path", "C:\\Apps\\Quazium");
    // The Locked key fails on opening, which gives the pass at least one failure line in both
    // modes.
    platform.InjectFault("RegOpenKeyExA", "HKEY_CURRENT_USER\\Software\\Quazium\\Locked", 5);
    platform.AddFile("C:\\Apps\\Quazium\\a.exe");
    platform.SetInUse("C:\\Apps\\Quazium\\a.exe", true);
    platform.AddFile("C:\\Apps\\Quazium\\Caf\xE9.txt");

    RemoveRegistryValue(kHkeyCurrentUser, "Software\\Quazium", "Path", OpenFailures::kQuiet);
    RemoveRegistryKeyTree(kHkeyCurrentUser, "Software", "Quazium", OpenFailures::kQuiet);
    RemoveFile("C:\\Apps\\Quazium\\Caf\xE9.txt", FileKind::kApplication);
    RemoveFile("C:\\Apps\\Quazium\\a.exe", FileKind::kApplication);

    ASSERT_FALSE(fixture.ui.lines.empty());
    int failures = 0;
    std::vector<std::string> kinds;
    for (const std::string& line : fixture.ui.lines) {
      SCOPED_TRACE(line);
      CReportEntry entry;
      ASSERT_TRUE(ParseReportLine(line, &entry));
      // Scheduled counts as a failure, the same way the pass's failure count and the sample
      // report's failureCount treat it, and every failure carries its detail.
      if (entry.outcome == "failed" || entry.outcome == "scheduled") {
        ++failures;
        EXPECT_FALSE(entry.detail.empty());
      } else {
        EXPECT_EQ(entry.outcome, c.okOutcome);
      }
      kinds.push_back(entry.kind);
    }
    // The count from the lines must equal the count the pass keeps in g_pass, so a report built
    // from either one agrees with the log.
    EXPECT_EQ(failures, g_pass.failedCount);
    EXPECT_GT(failures, 0);
    for (const char* kind : {"registry key", "registry value", "file"}) {
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    }
  }
}

}  // namespace
