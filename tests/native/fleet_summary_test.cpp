// The fleet summary over the in-memory platform: the folder walk, one state per computer, the
// page, the table, and the run from the command line (/summary <folder> /out <file>).
#include "app/fleet_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_line_run.h"
#include "app/exit_code.h"
#include "app/fleet_page.h"
#include "app/fleet_summary_run.h"
#include "app/fleet_text.h"
#include "app/quiet_window.h"
#include "app/run_report.h"
#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kNoon = 1797422400;  // 2026-12-16T12:00:00Z
const char kFolder[] = "C:\\Reports";

// One run of a computer, as the tool would report it; minute: its end, in minutes after noon.
struct CSample {
  const char* computer;
  const char* mode;  // "search", "remove" or "restore"
  int exitCode;
  int minute;
  std::vector<CReportEntry> entries = {};
};

std::string ReportOf(const CSample& sample) {
  CRunReport report;
  report.toolVersion = "V5.0 revision 1 x64 Edition";
  report.startTime = kNoon + sample.minute * 60 - 30;
  report.endTime = kNoon + sample.minute * 60;
  report.computerName = sample.computer;
  report.userName = "SYSTEM";
  const std::string mode = sample.mode;
  if (mode == "restore") {
    report.choices.mode = CCommandLine::Mode::kRestore;
    report.choices.backupFolder = "C:\\QZ\\QZRemove Backup\\1";
  } else {
    report.choices.mode = CCommandLine::Mode::kPass;
    report.choices.options.removalType = RemovalType::kComplete;
    report.choices.options.whatToRemove = WhatToRemove::kFilesToo;
    report.choices.options.passMode = mode == "remove" ? PassMode::kRemove : PassMode::kSearch;
    if (mode == "remove")
      report.backupFolder = "C:\\QZ\\QZRemove Backup\\" + std::to_string(sample.minute);
  }
  report.entries = sample.entries;
  report.exitCode = sample.exitCode;
  return RenderRunReport(report);
}

// The run as the reader gives it.
CFleetRun RunOf(const CSample& sample, const std::string& reportName) {
  const std::string text = ReportOf(sample);
  CFleetRun run;
  run.reportName = reportName;
  std::string why;
  EXPECT_TRUE(ReadFleetReport(text.data(), text.size(), &run, &why)) << why;
  return run;
}

// The states and names of the computers in the order of the summary's tables.
std::vector<std::string> Order(const CFleet& fleet) {
  std::vector<std::string> order;
  for (const CFleetComputer* computer : ComputersBySeverity(fleet)) {
    order.push_back(computer->last.computerName + ": " + FleetStateName(computer->last.state));
  }
  return order;
}

std::vector<std::string> EarlierNames(const CFleet& fleet, const std::string& foldedName) {
  std::vector<std::string> names;
  for (const CFleetEarlierRun& run : fleet.computers.at(foldedName).earlier) {
    names.push_back(run.reportName);
  }
  return names;
}

TEST(FleetSummary, TheLastRunDecidesAndTheOthersAreItsHistory) {
  const struct {
    const char* name;
    std::vector<CSample> runs;  // read in this order, named r0.json, r1.json, ...
    const char* state;          // of PC-1
    std::vector<std::string> earlier;
  } cases[] = {
      {"a search, a removal, a search",
       {{"PC-1", "search", 1, 0}, {"PC-1", "remove", 0, 5}, {"PC-1", "search", 0, 9}},
       "clean",
       {"r1.json", "r0.json"}},
      {"the same, read in another order",
       {{"PC-1", "search", 0, 9}, {"PC-1", "search", 1, 0}, {"PC-1", "remove", 0, 5}},
       "clean",
       {"r2.json", "r1.json"}},
      {"a failed removal after a clean search",
       {{"PC-1", "search", 0, 0}, {"PC-1", "remove", 1603, 1}},
       "failed",
       {"r0.json"}},
      {"the same second: the more severe state",
       {{"PC-1", "remove", 0, 3}, {"PC-1", "remove", 3010, 3}},
       "restart needed",
       {"r0.json"}},
      {"names in any letter case are one computer",
       {{"pc-1", "search", 1, 0}, {"Pc-1", "remove", 0, 1}},
       "cleaned",
       {"r0.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFleet fleet;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      AddFleetRun(&fleet, RunOf(c.runs[i], "r" + std::to_string(i) + ".json"));
    }
    ASSERT_EQ(fleet.computers.size(), 1u);
    EXPECT_EQ(FleetStateName(fleet.computers.at("PC-1").last.state), std::string(c.state));
    EXPECT_EQ(EarlierNames(fleet, "PC-1"), c.earlier);
    EXPECT_EQ(fleet.reports, static_cast<std::int64_t>(c.runs.size()));
  }

  // A run without an end time counts as the earliest.
  CFleet fleet;
  CFleetRun unknown = RunOf({"PC-1", "search", 1, 50}, "unknown.json");
  unknown.endTime.clear();
  AddFleetRun(&fleet, RunOf({"PC-1", "search", 0, 0}, "known.json"));
  AddFleetRun(&fleet, unknown);
  EXPECT_EQ(fleet.computers.at("PC-1").last.reportName, "known.json");
}

TEST(FleetSummary, ComputersInTheOrderOfSeverityThenName) {
  CFleet fleet;
  const std::vector<CSample> samples = {{"PC-B", "search", 0, 0},    {"PC-A", "search", 0, 0},
                                        {"pc-c", "remove", 0, 0},    {"PC-D", "search", 1618, 0},
                                        {"PC-E", "search", 1, 0},    {"PC-F", "remove", 3010, 0},
                                        {"PC-H", "remove", 1603, 0}, {"PC-G", "remove", 1603, 0}};
  for (const CSample& sample : samples) AddFleetRun(&fleet, RunOf(sample, sample.computer));
  AddUnreadableReport(&fleet, "z.json", "empty or not JSON");
  AddUnreadableReport(&fleet, "a.json", "empty or not JSON");
  EXPECT_EQ(Order(fleet),
            (std::vector<std::string>{"PC-G: failed", "PC-H: failed", "PC-F: restart needed",
                                      "PC-E: traces found", "PC-D: not run", "pc-c: cleaned",
                                      "PC-A: clean", "PC-B: clean"}));
  EXPECT_EQ(CountsByState(fleet), (std::vector<std::int64_t>{2, 1, 1, 1, 1, 2, 2}));
  ASSERT_EQ(fleet.unreadable.size(), 2u);
  EXPECT_EQ(fleet.unreadable[0].reportName, "a.json");
}

// Files:
//   C:\Reports\PC-1.json              a search that found traces
//   C:\Reports\notes.txt              not a report: not read
//   C:\Reports\2026\PC-2.JSON         a clean search (the extension in any letter case)
//   C:\Reports\2026\12\PC-1.json      a later removal of PC-1
//   C:\Reports\Linked -> C:\Elsewhere (a folder link): C:\Elsewhere\PC-9.json is not read
//   C:\Reports\pc-8.json -> C:\Elsewhere\PC-8.json (a file link): not read
TEST(FleetSummary, ReadsTheFolderAndBelowItAndFollowsNoLink) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  platform.AddFile("C:\\Reports\\PC-1.json", ReportOf({"PC-1", "search", 1, 0}));
  platform.AddFile("C:\\Reports\\notes.txt", "{");
  platform.AddFile("C:\\Reports\\2026\\PC-2.JSON", ReportOf({"PC-2", "search", 0, 0}));
  platform.AddFile("C:\\Reports\\2026\\12\\PC-1.json", ReportOf({"PC-1", "remove", 0, 1}));
  platform.AddFile("C:\\Elsewhere\\PC-9.json", ReportOf({"PC-9", "search", 1, 0}));
  platform.AddFile("C:\\Elsewhere\\PC-8.json", ReportOf({"PC-8", "search", 1, 0}));
  platform.AddFolderLink("C:\\Reports\\Linked", "C:\\Elsewhere");
  platform.AddFileLink("C:\\Reports\\pc-8.json", "C:\\Elsewhere\\PC-8.json");

  CFleet fleet;
  ASSERT_EQ(ReadFleetFolder(kFolder, &fleet), 0);
  EXPECT_EQ(Order(fleet), (std::vector<std::string>{"PC-1: cleaned", "PC-2: clean"}));
  EXPECT_EQ(fleet.computers.at("PC-1").last.reportName, "2026\\12\\PC-1.json");
  EXPECT_EQ(EarlierNames(fleet, "PC-1"), std::vector<std::string>{"PC-1.json"});
  EXPECT_EQ(fleet.reports, 3);
  EXPECT_TRUE(fleet.unreadable.empty());
  for (const std::string& call : platform.CallLog()) {
    EXPECT_EQ(call.find("Elsewhere"), std::string::npos) << call;
    EXPECT_EQ(call.find("pc-8.json"), std::string::npos) << call;
  }
  EXPECT_EQ(platform.OpenHandleCount(), 0);

  // The folder given with a separator at its end: the same reports, no doubled separator.
  platform.ClearCallLog();
  CFleet again;
  ASSERT_EQ(ReadFleetFolder("C:\\Reports\\", &again), 0);
  EXPECT_EQ(again.computers.at("PC-1").last.reportName, "2026\\12\\PC-1.json");
  EXPECT_EQ(again.reports, 3);
  for (const std::string& call : platform.CallLog()) {
    EXPECT_EQ(call.find("\\\\"), std::string::npos) << call;
  }
}

// Each file that is not such a report has its line; the rest of the folder is read all the same.
TEST(FleetSummary, EachUnreadableFileHasItsLineAndTheRestIsRead) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  platform.SetNamesOutsideCodePage(true);
  platform.AddFile("C:\\Reports\\good.json", ReportOf({"PC-1", "search", 0, 0}));
  platform.AddFile("C:\\Reports\\empty.json", "");
  platform.AddFile("C:\\Reports\\deep.json", "{\"a\": [[[1]]]}");
  platform.AddFile("C:\\Reports\\huge.json", std::string(kFleetReportMaxBytes + 1, ' '));
  platform.AddFile("C:\\Reports\\held.json", ReportOf({"PC-2", "search", 0, 0}));
  platform.InjectFault("CrtFopen", "C:\\Reports\\held.json", kEacces);
  platform.AddFile("C:\\Reports\\\xE5\x90\x8D.json", ReportOf({"PC-3", "search", 0, 0}));
  platform.AddFile("C:\\Reports\\Locked\\PC-4.json", ReportOf({"PC-4", "search", 0, 0}));
  platform.InjectFault("CrtFindFirst", "C:\\Reports\\Locked", kEacces);

  CFleet fleet;
  ASSERT_EQ(ReadFleetFolder(kFolder, &fleet), 0);
  EXPECT_EQ(Order(fleet), std::vector<std::string>{"PC-1: clean"});
  std::vector<std::string> lines;
  for (const CFleetUnreadable& unreadable : fleet.unreadable) {
    lines.push_back(unreadable.reportName + " (" + unreadable.why + ")");
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "?.json (its name is not in the code page)",
                       "Locked\\ (the folder cannot be listed (errno 13))",
                       "deep.json (nested deeper than a report)",
                       "empty.json (empty or not JSON)",
                       "held.json (cannot be read (errno 13))",
                       "huge.json (larger than 64 MiB)",
                   }));
  // The file over the limit is refused by its size: it is never opened.
  for (const std::string& call : platform.CallLog()) {
    EXPECT_NE(call, "CrtFopen C:\\Reports\\huge.json");
  }
  EXPECT_EQ(platform.OpenHandleCount(), 0);

  CFleet none;
  EXPECT_EQ(ReadFleetFolder("C:\\Missing", &none), kEnoent);
  EXPECT_EQ(ReadFleetFolder("C:\\Reports\\good.json", &none), kEnoent);
  platform.InjectFault("CrtFindFirst", kFolder, kEacces);
  EXPECT_EQ(ReadFleetFolder(kFolder, &none), kEacces);
}

TEST(FleetText, ShowsEveryCharacterAsText) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"PC-17 caf\xC3\xA9 \xE5\x90\x8D", "PC-17 caf\xC3\xA9 \xE5\x90\x8D"},
      {"a\r\nb\tc\x1B\x7F", "a\\r\\nb\\tc\\x1B\\x7F"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      // C1 controls, direction overrides, zero-width and line separators, the byte-order mark.
      {"\xC2\x85x\xE2\x80\xAEtxt.exe\xE2\x80\x8B\xE2\x80\xA8\xEF\xBB\xBF",
       "\\u0085x\\u202Etxt.exe\\u200B\\u2028\\uFEFF"},
      // Bytes that are not UTF-8 (the reader refuses them; names of files may hold them).
      {"\xFF\xC3", "\\xFF\\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(FleetShownText(c.text), c.shown);
  }
  EXPECT_EQ(FleetHtmlText("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  const struct {
    const char* text;
    const char* field;
  } fields[] = {
      {"PC-17", "\"PC-17\""},
      {"say \"hi\", twice", "\"say \"\"hi\"\", twice\""},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1", "\"'+1\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"a=b", "\"a=b\""},
      {"line\r\nbreak", "\"line\\r\\nbreak\""},
      {"", "\"\""},
  };
  for (const auto& f : fields) EXPECT_EQ(FleetCsvField(f.text), f.field) << f.text;
}

// A fleet with a computer in every state, several runs of one computer, and an unreadable report.
CFleet SampleFleet() {
  CFleet fleet;
  const std::vector<CReportEntry> failed = {
      {"registry key", "HKEY_USERS\\S-1-5-21-7-1001\\Software\\Brindlewick", "failed", "in use", 3},
      {"file", "C:\\Program Files\\The Quazium\\Quazapp.exe", "failed", "errno 13", 6},
      {"registry key", "HKEY_LOCAL_MACHINE\\Software\\Brindlewick", "removed", "", 1}};
  const std::vector<CReportEntry> alsoInUse = {
      {"registry key", "HKEY_USERS\\S-1-5-21-7-1002\\Software\\Brindlewick", "failed", "in use",
       3}};
  const std::vector<CReportEntry> scheduled = {
      {"file", "C:\\Program Files\\The Quazium\\Quazapp.exe", "scheduled",
       "errno 13; removed at the next restart", 6}};
  const std::vector<CReportEntry> found = {
      {"registry key", "HKEY_CURRENT_USER\\Software\\Brindlewick", "found", "", 3},
      {"registry key", "HKEY_LOCAL_MACHINE\\Software\\Brindlewick", "found", "", 3}};
  const std::vector<CSample> samples = {
      {"PC-01", "remove", 1603, 5, failed},
      {"PC-02", "remove", 1603, 6, alsoInUse},
      {"PC-03", "remove", 3010, 7, scheduled},
      {"PC-04", "search", 1, 8, found},
      {"PC-05", "search", 1618, 9},
      {"PC-06", "remove", 0, 10},
      {"PC-07", "search", 0, 11},
      {"PC-06", "search", 1, 2, found},
  };
  for (std::size_t i = 0; i < samples.size(); ++i) {
    AddFleetRun(&fleet, RunOf(samples[i], "run" + std::to_string(i) + ".json"));
  }
  AddUnreadableReport(&fleet, "broken.json", "not valid JSON at byte 7");
  return fleet;
}

CFleetPageInfo SampleInfo() {
  return CFleetPageInfo{"C:\\Reports", "2026-12-16T13:00:00Z", "V5.0 revision 1 x64 Edition"};
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The text of the page between the heading named and the next heading.
std::string Section(const std::string& page, const std::string& heading) {
  const std::size_t start = page.find("<h2>" + heading + "</h2>");
  if (start == std::string::npos) return "<no section " + heading + ">";
  const std::size_t end = page.find("<h2>", start + 4);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(FleetPage, ShowsTheChartTheFailuresTheUsersTheComputersAndTheirHistory) {
  const std::string page = RenderFleetPage(SampleFleet(), SampleInfo());
  EXPECT_NE(page.find("7 computers from 9 reports in <code>C:\\Reports</code>, made 2026-12-16 "
                      "13:00:00 UTC by The Quazium Removal Tool V5.0 revision 1 x64 Edition."),
            std::string::npos);
  EXPECT_NE(page.find("<p class=\"verdict\">2 of 7 computers are clean or cleaned. 1 report could "
                      "not be read.</p>"),
            std::string::npos);

  // The chart: one bar and one count per state, in the order of severity.
  const std::string chart = Section(page, "Computers by state");
  const char* const labels[] = {"failed",  "restart needed", "traces found",     "not run",
                                "cleaned", "clean",          "unreadable report"};
  const int counts[] = {2, 1, 1, 1, 1, 1, 1};
  std::size_t at = 0;
  for (int i = 0; i < kFleetStateCount; ++i) {
    SCOPED_TRACE(labels[i]);
    at = chart.find(std::string("text-anchor=\"end\">") + labels[i] + "</text>", at);
    ASSERT_NE(at, std::string::npos);
    const std::size_t bar = chart.find("<rect class=\"s" + std::to_string(i) + "\"", at);
    ASSERT_NE(bar, std::string::npos);
    EXPECT_NE(chart.find(">" + std::to_string(counts[i]) + "</text>", bar), std::string::npos);
  }
  EXPECT_NE(chart.find("width=\"520\""), std::string::npos);  // the longest bar: failed, 2
  EXPECT_NE(chart.find("width=\"260\""), std::string::npos);  // half of it: 1

  // Failures by detail: the last runs' failed entries; "in use" on two computers, first.
  const std::string failures = Section(page, "Failures by detail");
  const std::size_t inUse = failures.find(
      "<td>in use</td><td class=\"n\">2</td><td class=\"n\">2</td>"
      "<td>PC-01, PC-02</td>");
  const std::size_t denied =
      failures.find("<td>errno 13</td><td class=\"n\">1</td><td class=\"n\">1</td><td>PC-01</td>");
  EXPECT_NE(inUse, std::string::npos) << failures;
  EXPECT_NE(denied, std::string::npos) << failures;
  EXPECT_LT(inUse, denied);
  EXPECT_EQ(failures.find("removed at the next restart"), std::string::npos);

  // Users with traces, by SID, per computer (PC-06's earlier search is history, not traces).
  const std::string users = Section(page, "Users with traces");
  EXPECT_NE(users.find("<td>PC-01</td><td class=\"p\">S-1-5-21-7-1001</td><td class=\"n\">1</td>"),
            std::string::npos)
      << users;
  EXPECT_NE(users.find("<td>PC-02</td><td class=\"p\">S-1-5-21-7-1002</td>"), std::string::npos);
  EXPECT_NE(users.find("<td>PC-04</td><td class=\"p\">HKEY_CURRENT_USER (the account the tool "
                       "ran as, SYSTEM)</td>"),
            std::string::npos);
  EXPECT_EQ(CountOf(users, "<tr><td>"), 3u);

  // The computers by severity, then name; the unreadable report last.
  const std::string computers = Section(page, "Computers");
  const char* const order[] = {"PC-01", "PC-02", "PC-03", "PC-04",
                               "PC-05", "PC-06", "PC-07", "broken.json"};
  at = 0;
  for (const char* name : order) {
    const std::size_t next = computers.find(name, at);
    EXPECT_NE(next, std::string::npos) << name;
    at = next;
  }
  EXPECT_NE(computers.find("<tr><td class=\"c\">PC-03<div class=\"sub p\">run2.json</div></td>"
                           "<td class=\"t\">2026-12-16 12:07:00</td><td class=\"t\">remove</td>"
                           "<td class=\"n\">3010</td><td><span class=\"badge s1\">restart needed"
                           "</span></td><td class=\"n\">0</td><td class=\"n\">0</td>"
                           "<td class=\"n\">0</td><td class=\"n\">1</td>"
                           "<td class=\"p b\">C:\\QZ\\QZRemove Backup\\7</td></tr>"),
            std::string::npos)
      << computers;
  EXPECT_NE(computers.find(
                "<td class=\"t\">search</td><td class=\"n\">1618</td><td><span class=\"badge s3\">"
                "not run</span><div class=\"sub\">another instance of the tool was "
                "running</div></td>"),
            std::string::npos);
  EXPECT_NE(computers.find(
                "<tr><td class=\"c\"><div class=\"sub p\">broken.json</div></td><td class=\"t\">"
                "</td><td class=\"t\"></td><td class=\"n\"></td><td><span class=\"badge s6\">"
                "unreadable report</span><div class=\"sub\">not valid JSON at byte 7"
                "</div></td>"),
            std::string::npos);

  // PC-06's earlier search stays in its history.
  const std::string history = Section(page, "Earlier runs");
  EXPECT_NE(history.find("<tr><td class=\"c\">PC-06<div class=\"sub p\">run7.json</div></td>"
                         "<td class=\"t\">2026-12-16 12:02:00</td><td class=\"t\">search</td>"
                         "<td class=\"n\">1</td><td><span class=\"badge s2\">traces found"
                         "</span></td></tr>"),
            std::string::npos)
      << history;
  EXPECT_EQ(CountOf(history, "<tr><td"), 1u);
}

TEST(FleetPage, AnEmptyFleetSaysSo) {
  const std::string page = RenderFleetPage(CFleet(), SampleInfo());
  EXPECT_NE(page.find("0 computers from 0 reports"), std::string::npos);
  EXPECT_NE(page.find("The folder holds no report."), std::string::npos);
  EXPECT_NE(page.find("No computer's report was found."), std::string::npos);
  EXPECT_NE(page.find("No computer's last run has a failure."), std::string::npos);
  EXPECT_EQ(CountOf(page, "<rect "), 7u);
}

// Texts another computer wrote: markup, attributes, a direction override, control characters;
// and a report file named so.
CFleet HostileFleet() {
  const std::string script = "<script>document.title='pwned'</script>";
  Json json = Json::parse(
      ReportOf({"PC-X",
                "remove",
                1603,
                0,
                {{"registry key", "HKEY_USERS\\S-1-5-21-1\\Software\\Q", "failed", "in use", 3},
                 {"registry key", "HKEY_CURRENT_USER\\Software\\Q", "failed", "in use", 3}}}));
  json["computerName"] = "=HYPERLINK(\"http://evil\")" + script;
  json["userName"] = "<img src=x onerror=alert(1)>";
  json["backupFolder"] = "C:\\\"><svg onload=alert(2)>\r\nInjected";
  json["entries"][0]["detail"] = "<b>bold</b>\xE2\x80\xAE";
  json["entries"][0]["path"] = "HKEY_USERS\\<iframe src=//evil>\\Software\\Q";
  const std::string text = json.dump(2);
  CFleetRun run;
  run.reportName = "sub\\<style>x.json";
  std::string why;
  EXPECT_TRUE(ReadFleetReport(text.data(), text.size(), &run, &why)) << why;
  CFleet fleet;
  AddFleetRun(&fleet, run);
  AddUnreadableReport(&fleet, "@evil\x1B[31m.json", "empty or not JSON");
  return fleet;
}

TEST(FleetPage, EveryTextOfAReportIsShownAsText) {
  const std::string page = RenderFleetPage(HostileFleet(), SampleInfo());
  // The page's own markup has no script, no element of a report's making and no address to fetch
  // anything from ("src=" and "onerror=" are there, as text).
  for (const char* forbidden : {"<script", "<img", "<iframe", "<svg onload", "<b>", "href=", "url(",
                                "@import", "\r", "\x1B", "\xE2\x80\xAE"}) {
    EXPECT_EQ(page.find(forbidden), std::string::npos) << forbidden;
  }
  EXPECT_EQ(CountOf(page, "<style>"), 1u);  // the page's own
  EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
  // Each text shows as the text it is.
  for (const char* shown :
       {"=HYPERLINK(&quot;http://evil&quot;)&lt;script&gt;document.title=&#39;pwned&#39;"
        "&lt;/script&gt;",
        "&lt;img src=x onerror=alert(1)&gt;",
        "C:\\&quot;&gt;&lt;svg onload=alert(2)&gt;\\r\\nInjected", "&lt;b&gt;bold&lt;/b&gt;\\u202E",
        "&lt;iframe src=//evil&gt;", "sub\\&lt;style&gt;x.json", "@evil\\x1B[31m.json"}) {
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
}

TEST(FleetTable, OneRowPerComputerAndPerUnreadableReport) {
  const std::string csv = RenderFleetTable(SampleFleet());
  ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
  std::vector<std::string> lines;
  for (std::size_t start = 3; start < csv.size();) {
    const std::size_t end = csv.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(csv.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0],
            "\"computer\",\"last run\",\"mode\",\"exit code\",\"state\",\"reason\",\"found\","
            "\"removed\",\"failed\",\"scheduled\",\"backup folder\",\"report\"");
  EXPECT_EQ(lines[1],
            "\"PC-01\",\"2026-12-16T12:05:00Z\",\"remove\",\"1603\",\"failed\",\"\",\"0\",\"1\","
            "\"2\",\"0\",\"C:\\QZ\\QZRemove Backup\\5\",\"run0.json\"");
  EXPECT_EQ(lines[5],
            "\"PC-05\",\"2026-12-16T12:09:00Z\",\"search\",\"1618\",\"not run\","
            "\"another instance of the tool was running\",\"0\",\"0\",\"0\",\"0\",\"\","
            "\"run4.json\"");
  EXPECT_EQ(lines[8],
            "\"\",\"\",\"\",\"\",\"unreadable report\",\"not valid JSON at byte 7\","
            "\"\",\"\",\"\",\"\",\"\",\"broken.json\"");
}

TEST(FleetTable, NoCellIsTakenForAFormula) {
  const std::string csv = RenderFleetTable(HostileFleet());
  EXPECT_NE(csv.find("\r\n\"'=HYPERLINK(\"\"http://evil\"\")<script>document.title='pwned'"
                     "</script>\",\"2026-12-16T12:00:00Z\""),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find(",\"C:\\\"\"><svg onload=alert(2)>\\r\\nInjected\","), std::string::npos);
  EXPECT_NE(csv.find(",\"'@evil\\x1B[31m.json\"\r\n"), std::string::npos);
  // Only the lines' own ends: no CR or LF inside a cell.
  EXPECT_EQ(CountOf(csv, "\n"), 3u);
  EXPECT_EQ(CountOf(csv, "\r"), 3u);
}

// ---- The run from the command line ----

class CRecordingConsole : public IRunConsole {
 public:
  void Write(const std::string& text) override { this->text += text; }
  std::string text;
};

// The system of a summary run: the lock is always taken (the summary must not need it), the
// working directory C:\Work.
class CSummarySystem : public IRunSystem {
 public:
  bool TakeInstanceLock() override {
    ++lockRequests;
    return false;
  }
  bool IsLocalSystemAccount() override { return false; }
  std::string FullPath(const std::string& path) override {
    return path.size() > 2 && path[1] == ':' ? path : "C:\\Work\\" + path;
  }
  std::string ComputerName() override { return "ADMIN-PC"; }
  std::string UserName() override { return "admin"; }
  IPassWindow& Window(bool isQuiet) override {
    EXPECT_TRUE(isQuiet) << "the summary never opens a window";
    return quiet;
  }

  int lockRequests = 0;
  CRecordingConsole console;
  CQuietPassWindow quiet{&console, [] { return PumpTime{kNoon + 3600, 0}; }};
};

const StageTable kNoStages = {};

class FleetSummaryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    g_platform = &platform;
    platform.AddFolder("C:\\Work");
    platform.AddFolder("C:\\Docs");
  }

  int Run(const std::vector<std::string>& arguments) {
    return RunTool(arguments, system, " V5.0 revision 1 x64 Edition", kNoStages);
  }
  void AddReport(const std::string& name, const CSample& sample) {
    platform.AddFile(std::string(kFolder) + "\\" + name, ReportOf(sample));
  }
  std::string Contents(const std::string& path) {
    return platform.PathExists(path) ? platform.FileContents(path) : "<missing>";
  }

  CSavedGlobals saved_;
  CMemoryPlatform platform;
  CSummarySystem system;
};

TEST_F(FleetSummaryRun, WritesThePageAndTheTableAndEndsByTheStates) {
  const struct {
    const char* name;
    std::vector<CSample> reports;
    int exitCode;
  } cases[] = {
      {"every computer clean or cleaned", {{"PC-1", "search", 0, 0}, {"PC-2", "remove", 0, 0}}, 0},
      {"a clean search after a removal",
       {{"PC-1", "remove", 3010, 0}, {"PC-1", "search", 0, 1}},
       0},
      {"one computer with traces", {{"PC-1", "search", 0, 0}, {"PC-2", "search", 1, 0}}, 1},
      {"one computer not run", {{"PC-1", "search", 0, 0}, {"PC-2", "remove", 1622, 0}}, 1},
      {"one failed", {{"PC-1", "remove", 1603, 0}}, 1},
      {"no report at all", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryPlatform world;
    CInstalledPlatform installed(world);
    world.AddFolder(kFolder);
    for (std::size_t i = 0; i < c.reports.size(); ++i) {
      world.AddFile(std::string(kFolder) + "\\r" + std::to_string(i) + ".json",
                    ReportOf(c.reports[i]));
    }
    CSummarySystem caseSystem;
    EXPECT_EQ(
        RunTool({"/summary", kFolder, "/out", "C:\\Out\\fleet"}, caseSystem, " V5.0", kNoStages),
        c.exitCode);
    EXPECT_TRUE(world.PathExists("C:\\Out\\fleet.html"));
    EXPECT_TRUE(world.PathExists("C:\\Out\\fleet.csv"));
    EXPECT_EQ(world.ListTree("C:\\Out").size(), 3u);  // the folder and the two files, no .tmp
    EXPECT_EQ(caseSystem.lockRequests, 0);
  }
  // An unreadable report beside clean computers: not every report says the computer is clean.
  AddReport("PC-1.json", {"PC-1", "search", 0, 0});
  platform.AddFile("C:\\Reports\\bad.json", "{");
  EXPECT_EQ(Run({"/summary", kFolder, "/out", "C:\\Out\\fleet"}), 1);
}

TEST_F(FleetSummaryRun, TellsTheConsoleAndWritesNothingElse) {
  AddReport("PC-1.json", {"PC-1", "search", 1, 0});
  AddReport("a\\PC-2.json", {"PC-2", "remove", 0, 0});
  platform.AddFile("C:\\Reports\\a\\bad.json", "[]");
  // A relative folder and file are taken from the working directory.
  platform.AddFile("C:\\Work\\Reports\\PC-3.json", ReportOf({"PC-3", "search", 0, 0}));

  ASSERT_EQ(Run({"/summary", kFolder, "/out", "C:\\Out\\fleet", "/quiet"}), 1);
  EXPECT_EQ(system.console.text,
            "Summary of C:\\Reports: 2 computers from 3 reports\n"
            "  failed: 0\n  restart needed: 0\n  traces found: 1\n  not run: 0\n  cleaned: 1\n"
            "  clean: 0\n  unreadable report: 1\n"
            "Unreadable report a\\bad.json (not a JSON object)\n"
            "Written: C:\\Out\\fleet.html and C:\\Out\\fleet.csv\n");
  EXPECT_EQ(Contents("C:\\Out\\fleet.csv"), RenderFleetTable([this] {
              CFleet fleet;
              ReadFleetFolder(kFolder, &fleet);
              return fleet;
            }()));
  EXPECT_NE(Contents("C:\\Out\\fleet.html")
                .find("made 2026-12-16 13:00:00 UTC by The Quazium "
                      "Removal Tool V5.0 revision 1 x64 Edition."),
            std::string::npos);
  // No log, no report of its own; the lock is not asked for.
  EXPECT_FALSE(platform.PathExists("C:\\Docs\\QZRemove.txt"));
  EXPECT_EQ(system.lockRequests, 0);

  system.console.text.clear();
  ASSERT_EQ(Run({"-SUMMARY", "Reports", "-Out", "out\\fleet"}), 0);
  EXPECT_TRUE(platform.PathExists("C:\\Work\\out\\fleet.html"));
  EXPECT_EQ(system.console.text.substr(0, system.console.text.find('\n')),
            "Summary of C:\\Work\\Reports: 1 computer from 1 report");
}

// An earlier page and table are replaced whole; a link at their names is replaced, not followed.
TEST_F(FleetSummaryRun, ReplacesEarlierFilesAndFollowsNoLinkAtTheirNames) {
  AddReport("PC-1.json", {"PC-1", "search", 0, 0});
  platform.AddFile("C:\\Out\\fleet.html", "earlier page");
  platform.AddFile("C:\\Elsewhere\\system.ini", "not ours");
  platform.AddFileLink("C:\\Out\\fleet.csv", "C:\\Elsewhere\\system.ini");

  ASSERT_EQ(Run({"/summary", kFolder, "/out", "C:\\Out\\fleet"}), 0);
  EXPECT_NE(Contents("C:\\Out\\fleet.html").find("<!DOCTYPE html>"), std::string::npos);
  EXPECT_EQ(Contents("C:\\Out\\fleet.csv").compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_EQ(Contents("C:\\Elsewhere\\system.ini"), "not ours");
  // Each file reached the disk before it took the name.
  EXPECT_EQ(platform.DurableContents("C:\\Out\\fleet.html"), Contents("C:\\Out\\fleet.html"));
}

TEST_F(FleetSummaryRun, EndsWith1603WhenTheFolderCannotBeReadOrTheOutputCannotBeWritten) {
  AddReport("PC-1.json", {"PC-1", "search", 0, 0});
  const struct {
    const char* name;
    std::function<void(CMemoryPlatform&)> fault;
    std::vector<std::string> arguments;
    const char* line;
    std::vector<const char*> unchanged;  // the earlier files that stay as they were
  } cases[] = {
      {"no such folder",
       nullptr,
       {"/summary", "C:\\Missing", "/out", "C:\\Out\\fleet"},
       "Unable to read the folder C:\\Missing (errno 2)",
       {"fleet.html", "fleet.csv"}},
      {"the table cannot be written",
       [](CMemoryPlatform& p) { p.InjectFault("CrtFwrite", "C:\\Out\\fleet.csv.*", 28); },
       {"/summary", kFolder, "/out", "C:\\Out\\fleet"},
       "Unable to write the summary C:\\Out\\fleet.csv (errno 28)",
       {"fleet.csv"}},
      {"the page cannot take its name",
       [](CMemoryPlatform& p) {
         p.InjectFault("ReplaceFileInFolder", "C:\\Out\\fleet.html.*", 13);
       },
       {"/summary", kFolder, "/out", "C:\\Out\\fleet"},
       "Unable to write the summary C:\\Out\\fleet.html (errno 13)",
       {"fleet.html"}},
      {"the output's folder cannot be made",
       nullptr,
       {"/summary", kFolder, "/out", "C:\\Out\\fleet.csv\\fleet"},
       "Unable to create the summary folder C:\\Out\\fleet.csv (errno 17)",
       {"fleet.html", "fleet.csv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.ClearFaults();
    platform.AddFile("C:\\Out\\fleet.html", "earlier page");
    platform.AddFile("C:\\Out\\fleet.csv", "earlier table");
    if (c.fault) c.fault(platform);
    system.console.text.clear();
    EXPECT_EQ(Run(c.arguments), kExitFailure);
    EXPECT_NE(system.console.text.find(std::string(c.line) + "\n"), std::string::npos)
        << system.console.text;
    EXPECT_EQ(system.console.text.find("Written:"), std::string::npos);
    for (const char* name : c.unchanged) {
      EXPECT_EQ(Contents(std::string("C:\\Out\\") + name).substr(0, 7), "earlier") << name;
    }
    // No temporary file is left.
    for (const std::string& path : platform.ListTree("C:\\Out")) {
      EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
    }
  }
}

TEST_F(FleetSummaryRun, ARefusedCommandLineGoesToTheConsoleAlone) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"/summary", kFolder}, "/summary needs /out."},
      {{"/summary"}, "/summary needs a folder."},
      {{"/summary", kFolder, "/out"}, "/out needs a file."},
      {{"/summary", kFolder, "/out", "x", "/log", "C:\\Logs"}, "/log does not go with /summary."},
      {{"/summary", kFolder, "/out", "x", "/report", "r.json"},
       "/report does not go with /summary."},
      {{"/search", "/summary", kFolder, "/out", "x"}, "/search does not go with /summary."},
      {{"/restore", "D:\\B", "/summary", kFolder, "/out", "x"},
       "/restore does not go with /summary."},
      {{"/summary", kFolder, "/out", "x", "/files"}, "/files does not go with /summary."},
      {{"/summary", kFolder, "/summary", kFolder, "/out", "x"}, "/summary is given twice."},
      {{"/summary", "C:\\R*", "/out", "x"},
       "The value of /summary has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    system.console.text.clear();
    EXPECT_EQ(Run(c.arguments), kExitInvalidCommandLine);
    EXPECT_EQ(system.console.text, std::string(c.error) + "\n\n" + CommandLineUsageText() + "\n");
    EXPECT_FALSE(platform.PathExists("C:\\Docs\\QZRemove.txt"));
  }
  EXPECT_EQ(system.lockRequests, 0);
}

TEST(FleetSummaryCommandLine, ReadsTheSummaryFormAndKeepsOutToIt) {
  const CCommandLineParse parse =
      ParseCommandLine({"-Summary", "\\\\srv\\QZ$\\Reports", "/OUT", "C:\\Fleet\\summary"});
  ASSERT_TRUE(parse.valid) << parse.error;
  EXPECT_EQ(parse.commandLine.mode, CCommandLine::Mode::kSummary);
  EXPECT_EQ(parse.commandLine.summaryFolder, "\\\\srv\\QZ$\\Reports");
  EXPECT_EQ(parse.commandLine.outFile, "C:\\Fleet\\summary");
  EXPECT_TRUE(parse.commandLine.quiet);
  EXPECT_TRUE(ParseCommandLine({"/summary", "R", "/out", "o", "/quiet"}).valid);

  const CCommandLineParse out = ParseCommandLine({"/search", "/out", "x"});
  EXPECT_FALSE(out.valid);
  EXPECT_EQ(out.error, "/out goes only with /summary.");
  // The other forms are read as before: a refusal without /summary keeps its window.
  EXPECT_EQ(out.commandLine.mode, CCommandLine::Mode::kWindow);
  EXPECT_FALSE(out.commandLine.quiet);
  EXPECT_NE(CommandLineUsageText().find("QZRemove.exe /summary <folder> /out <file>"),
            std::string::npos);
}

}  // namespace
