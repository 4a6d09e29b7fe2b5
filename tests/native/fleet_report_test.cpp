// The fleet summary's report reader (app/fleet_report.h) on reports the tool writes
// (RenderRunReport) and on what another computer could put in their place.
#include "app/fleet_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/run_report.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kNoon = 1797422400;  // 2026-12-16T12:00:00Z

// A run report as the tool writes it: mode "search", "remove" or "restore".
std::string ToolReport(const std::string& mode, int exitCode,
                       const std::vector<CReportEntry>& entries = {},
                       const std::string& computer = "PC-17") {
  CRunReport report;
  report.toolVersion = "V5.0 revision 1 x64 Edition";
  report.startTime = kNoon - 60;
  report.endTime = kNoon;
  report.computerName = computer;
  report.userName = "SYSTEM";
  if (mode == "restore") {
    report.choices.mode = CCommandLine::Mode::kRestore;
    report.choices.backupFolder = "C:\\QZ\\QZRemove Backup\\1";
  } else {
    report.choices.mode = CCommandLine::Mode::kPass;
    report.choices.options.removalType = RemovalType::kComplete;
    report.choices.options.whatToRemove = WhatToRemove::kFilesToo;
    report.choices.options.passMode = mode == "remove" ? PassMode::kRemove : PassMode::kSearch;
  }
  report.choices.quiet = true;
  report.entries = entries;
  report.exitCode = exitCode;
  if (mode == "remove") report.backupFolder = "C:\\QZ\\QZRemove Backup\\2026-12-16 12.00.00";
  return RenderRunReport(report);
}

// The tool's report with one change made to its document.
std::string Edited(const std::function<void(Json&)>& edit,
                   const std::string& text = ToolReport("search", 1)) {
  Json json = Json::parse(text);
  edit(json);
  return json.dump(2);
}

struct CRead {
  bool accepted = false;
  CFleetRun run;
  std::string why;
};

CRead Read(const std::string& bytes) {
  CRead read;
  read.accepted = ReadFleetReport(bytes.data(), bytes.size(), &read.run, &read.why);
  return read;
}

TEST(FleetReport, EachStateFromTheModeAndTheExitCode) {
  const struct {
    const char* mode;
    int exitCode;
    FleetState state;
    const char* reason;
  } cases[] = {
      {"search", 0, FleetState::kClean, ""},
      {"search", 1, FleetState::kTracesFound, ""},
      {"remove", 0, FleetState::kCleaned, ""},
      {"remove", 1603, FleetState::kFailed, ""},
      {"remove", 3010, FleetState::kRestartNeeded, ""},
      {"remove", 1602, FleetState::kNotRun, "the window was closed before the pass was complete"},
      {"search", 1618, FleetState::kNotRun, "another instance of the tool was running"},
      {"remove", 1622, FleetState::kNotRun, "the log's folder could not be made or trusted"},
      {"search", 87, FleetState::kNotRun, "invalid command line"},
      // A restore that worked put the product's traces back; one that failed failed.
      {"restore", 0, FleetState::kTracesFound, "restored from a backup"},
      {"restore", 1603, FleetState::kFailed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.exitCode));
    const CRead read = Read(ToolReport(c.mode, c.exitCode));
    ASSERT_TRUE(read.accepted) << read.why;
    EXPECT_EQ(read.run.state, c.state);
    EXPECT_EQ(read.run.reason, c.reason);
    EXPECT_EQ(read.run.mode, c.mode);
    EXPECT_EQ(read.run.exitCode, c.exitCode);
    EXPECT_EQ(read.run.computerName, "PC-17");
    EXPECT_EQ(read.run.endTime, "2026-12-16T12:00:00Z");
  }
}

TEST(FleetReport, CountsTheEntriesAndKeepsWhatTheSummaryShows) {
  const std::vector<CReportEntry> entries = {
      {"registry key", "HKEY_LOCAL_MACHINE\\Software\\Brindlewick", "removed", "", 1},
      {"registry key", "HKEY_USERS\\S-1-5-21-7-1001\\Software\\Brindlewick", "removed", "", 3},
      {"registry value", "HKEY_USERS\\S-1-5-21-7-1001\\Software\\Q\\v", "failed",
       "RegDeleteValue returned 5", 3},
      {"registry key", "HKEY_USERS\\S-1-5-21-7-1001_Classes\\.qzp", "failed", "in use", 2},
      {"registry key", "hkey_users\\S-1-5-21-7-1002\\Software\\Q", "failed", "in use", 3},
      {"registry key", "HKEY_CURRENT_USER\\Software\\Q", "failed", "in use", 3},
      {"file", "C:\\Program Files\\The Quazium\\Quazapp.exe", "scheduled",
       "errno 13; removed at the next restart", 6},
      {"folder", "C:\\Program Files\\The Quazium", "failed", "errno 41", 6},
      {"file", "C:\\Users\\bob\\Desktop\\The Quazium.lnk", "failed", "", 7},
  };
  const CRead read = Read(ToolReport("remove", 1603, entries));
  ASSERT_TRUE(read.accepted) << read.why;
  const CFleetRun& run = read.run;
  EXPECT_EQ(run.removed, 2);
  EXPECT_EQ(run.failed, 6);
  EXPECT_EQ(run.scheduled, 1);
  EXPECT_EQ(run.found, 0);
  EXPECT_EQ(run.backupFolder, "C:\\QZ\\QZRemove Backup\\2026-12-16 12.00.00");
  EXPECT_EQ(run.userName, "SYSTEM");
  const std::map<std::string, std::int64_t> details = {
      {"", 1}, {"RegDeleteValue returned 5", 1}, {"errno 41", 1}, {"in use", 3}};
  EXPECT_EQ(run.failureDetails, details);
  // The user's classes count as the user; a removed entry is no trace; files are not by SID.
  const std::map<std::string, std::int64_t> users = {
      {"HKEY_CURRENT_USER", 1}, {"S-1-5-21-7-1001", 2}, {"S-1-5-21-7-1002", 1}};
  EXPECT_EQ(run.userTraces, users);

  // A search's found entries and a restore's restored entries are traces too.
  const CRead search = Read(ToolReport(
      "search", 1, {{"registry key", "HKEY_USERS\\S-1-5-21-9\\Software\\Q", "found", "", 3}}));
  ASSERT_TRUE(search.accepted) << search.why;
  EXPECT_EQ(search.run.found, 1);
  EXPECT_EQ(search.run.userTraces, (std::map<std::string, std::int64_t>{{"S-1-5-21-9", 1}}));
  const CRead restore = Read(ToolReport(
      "restore", 0, {{"registry key", "HKEY_USERS\\S-1-5-21-9\\Software\\Q", "restored", "", 0}}));
  ASSERT_TRUE(restore.accepted) << restore.why;
  EXPECT_EQ(restore.run.restored, 1);
  EXPECT_EQ(restore.run.userTraces, (std::map<std::string, std::int64_t>{{"S-1-5-21-9", 1}}));
}

TEST(FleetReport, TakesWhatALaterVersionOrAnEditorMayAdd) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"fields it does not know, within the depth", Edited([](Json& j) {
         j["site"] = "Basel";
         j["extra"] = {{"a", 1}, {"b", Json::array({1, 2})}};
         j["choices"]["profile"] = Json::array({"x"});
         j["entries"].push_back({{"kind", "file"},
                                 {"path", "C:\\x"},
                                 {"outcome", "found"},
                                 {"detail", ""},
                                 {"stage", 5},
                                 {"hash", "ab"}});
       })},
      {"a byte-order mark", "\xEF\xBB\xBF" + ToolReport("search", 1)},
      {"times that could not be converted (null)", Edited([](Json& j) {
         j["startTime"] = nullptr;
         j["endTime"] = nullptr;
       })},
      {"an exit code written unsigned", Edited([](Json& j) { j["exitCode"] = 1u; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CRead read = Read(c.bytes);
    EXPECT_TRUE(read.accepted) << read.why;
    EXPECT_EQ(read.run.state, FleetState::kTracesFound);
  }
  EXPECT_EQ(Read(Edited([](Json& j) { j["endTime"] = nullptr; })).run.endTime, "");
}

// Every way a file can fail to be such a report, with the one line that says why.
TEST(FleetReport, RefusesWhatIsNotSuchAReportAndSaysWhy) {
  const std::string report = ToolReport("search", 1);
  const std::string entryReport = ToolReport(
      "search", 1, {{"registry key", "HKEY_LOCAL_MACHINE\\Software\\Q", "found", "", 3}});
  const auto entry = [&entryReport](const std::function<void(Json&)>& edit) {
    return Edited([&edit](Json& j) { edit(j["entries"][0]); }, entryReport);
  };
  // The document with its computerName member written twice (JSON allows it; a reader picks one).
  std::string twice = report;
  twice.insert(twice.find("\"computerName\""), "\"computerName\": \"PC-99\",\n  ");
  std::string nested = report;
  nested.replace(nested.find("\"entries\": []"), 13,
                 "\"entries\": [{\"kind\": \"file\", \"path\": \"C:\\\\x\", \"outcome\": \"found\","
                 " \"detail\": \"\", \"stage\": 1, \"more\": {\"a\": 1}}]");
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      // Not JSON, or not an object.
      {"an empty file", "", "empty or not JSON"},
      {"text", "hello", "empty or not JSON"},
      {"cut short", report.substr(0, report.size() / 2), nullptr},
      {"something after the document", report + "{}", nullptr},
      {"a list", "[" + report + "]", "not a JSON object"},
      {"a lone surrogate escape", Edited([](Json& j) { j["userName"] = "SURROGATE"; }), nullptr},
      // Not UTF-8.
      {"a byte of Windows-1252", Edited([](Json& j) { j["userName"] = "J\xC3\xBCrgen"; }), nullptr},
      {"an overlong slash", "{\"userName\": \"a\xC0\xAF\"}", "not valid UTF-8 at byte 16"},
      {"a surrogate in UTF-8", "{\"a\": \"\xED\xA0\x80\"}", "not valid UTF-8 at byte 8"},
      {"beyond U+10FFFF", "{\"a\": \"\xF4\x90\x80\x80\"}", "not valid UTF-8 at byte 8"},
      {"a cut sequence at the end", "{\"a\": \"\xE2\x82", "not valid UTF-8 at byte 8"},
      // Deeper than a report.
      {"an entry holding an object", nested, "nested deeper than a report"},
      {"an unknown member nested three deep", Edited([](Json& j) {
         j["extra"] = {{"a", {{"b", {{"c", 1}}}}}};
       }),
       "nested deeper than a report"},
      {"a list in a list of entries",
       Edited([](Json& j) { j["entries"] = Json::array({Json::array()}); }),
       "entry 1 is not an object"},
      {"a thousand lists", std::string(1000, '[') + std::string(1000, ']'), "not a JSON object"},
      {"a thousand lists in a member",
       "{\"x\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
       "nested deeper than a report"},
      // Members missing, given twice, or of the wrong type.
      {"another tool", Edited([](Json& j) { j["tool"] = "QZRemove2"; }),
       "tool is not \"QZRemove\""},
      {"no computer", Edited([](Json& j) { j.erase("computerName"); }), "no computerName"},
      {"no exit code", Edited([](Json& j) { j.erase("exitCode"); }), "no exitCode"},
      {"no entries", Edited([](Json& j) { j.erase("entries"); }), "no entries"},
      {"no mode", Edited([](Json& j) { j["choices"].erase("mode"); }), "choices has no mode"},
      {"a computer given twice", twice, "computerName given twice"},
      {"an empty computer name", Edited([](Json& j) { j["computerName"] = ""; }),
       "computerName is empty"},
      {"a computer name that is a number", Edited([](Json& j) { j["computerName"] = 17; }),
       "computerName is not a text"},
      {"an exit code as text", Edited([](Json& j) { j["exitCode"] = "0"; }),
       "exitCode is not a whole number"},
      {"an exit code with a fraction", Edited([](Json& j) { j["exitCode"] = 0.5; }),
       "exitCode is not a whole number"},
      {"an exit code beyond 32 bits", Edited([](Json& j) { j["exitCode"] = 4294967296LL; }),
       "exitCode is not a whole number"},
      {"a negative failure count", Edited([](Json& j) { j["failureCount"] = -1; }),
       "failureCount is not a whole number of 0 or more"},
      {"entries as an object", Edited([](Json& j) { j["entries"] = Json::object(); }),
       "entries is not a list"},
      {"choices as a text", Edited([](Json& j) { j["choices"] = "search"; }),
       "choices is not an object"},
      {"a mode of its own", Edited([](Json& j) { j["choices"]["mode"] = "uninstall"; }),
       "choices.mode is not search, remove or restore"},
      {"quiet as text", Edited([](Json& j) { j["choices"]["quiet"] = "yes"; }),
       "choices.quiet is not true or false"},
      {"a time of its own", Edited([](Json& j) { j["endTime"] = "yesterday"; }),
       "endTime is not a time (YYYY-MM-DDThh:mm:ssZ) or null"},
      {"a thirteenth month", Edited([](Json& j) { j["endTime"] = "2026-13-01T00:00:00Z"; }),
       "endTime is not a time (YYYY-MM-DDThh:mm:ssZ) or null"},
      {"a backup folder as a list", Edited([](Json& j) { j["backupFolder"] = Json::array(); }),
       "backupFolder is not a text or null"},
      {"an entry that is a text", Edited([](Json& j) { j["entries"] = {"found"}; }),
       "entry 1 is not an object"},
      {"an entry without an outcome", entry([](Json& e) { e.erase("outcome"); }),
       "entry 1 has no outcome"},
      {"an outcome of its own", entry([](Json& e) { e["outcome"] = "gone"; }),
       "entry 1: outcome is not removed, found, failed, scheduled or restored"},
      {"a stage of 10", entry([](Json& e) { e["stage"] = 10; }),
       "entry 1: stage is not a whole number from 0 to 9"},
      {"a path that is a number", entry([](Json& e) { e["path"] = 1; }),
       "entry 1: path is not a text"},
      {"a detail that is null", entry([](Json& e) { e["detail"] = nullptr; }),
       "entry 1: detail is not a text"},
      // Codes the tool never ends such a run with.
      {"a removal that ended with 1", ToolReport("remove", 1), "exit code 1 does not end a remove"},
      {"a search that ended with 42", ToolReport("search", 42),
       "exit code 42 does not end a search"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes;
    // JSON texts cannot hold these: put them in after the document is made.
    const std::size_t surrogate = bytes.find("SURROGATE");
    if (surrogate != std::string::npos) bytes.replace(surrogate, 9, "\\ud800");
    const std::size_t latin = bytes.find("J\xC3\xBCrgen");
    if (latin != std::string::npos) bytes.replace(latin, 7, "J\xFCrgen");
    const CRead read = Read(bytes);
    EXPECT_FALSE(read.accepted);
    if (c.why != nullptr) {
      EXPECT_EQ(read.why, c.why);
    } else {
      EXPECT_FALSE(read.why.empty());
    }
  }
}

TEST(FleetReport, RefusesAReportLargerThan64MiBUnread) {
  // A valid report padded with blanks past the limit: the size alone refuses it, before a byte is
  // parsed (parsing 64 MiB would take seconds here).
  std::string bytes = ToolReport("search", 0);
  bytes.resize(kFleetReportMaxBytes + 1, ' ');
  const CRead read = Read(bytes);
  EXPECT_FALSE(read.accepted);
  EXPECT_EQ(read.why, "larger than 64 MiB");
}

TEST(FleetReport, FindsTheFirstByteThatIsNotUtf8) {
  const struct {
    std::string text;
    std::size_t invalid;
  } cases[] = {
      {"", std::string::npos},
      {"plain", std::string::npos},
      {"\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", std::string::npos},
      {"a\x80", 1},             // a continuation byte alone
      {"a\xC1\xBF", 1},         // an overlong two-byte form
      {"ab\xE0\x9F\xBF", 2},    // an overlong three-byte form
      {"\xED\xBF\xBF", 0},      // a surrogate
      {"\xF0\x8F\xBF\xBF", 0},  // an overlong four-byte form
      {"\xF5\x80\x80\x80", 0},  // beyond U+10FFFF
      {"\xC3", 0},              // cut short
      {"\xE2\x28\xA1", 0},      // a continuation byte missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(FirstInvalidUtf8(c.text.data(), c.text.size()), c.invalid);
  }
}

}  // namespace
