// Feeds arbitrary bytes to the fleet summary's report reader, as a report gathered from a computer
// the administrator does not control could hold them. libFuzzer hands each input in an allocation
// of exactly its size, so AddressSanitizer reports any read outside the report. A report the reader
// takes is then shown on the page and in the table of a fleet of its own, whose texts must stay
// text: every property below aborts when broken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/fleet_page.h"
#include "app/fleet_report.h"
#include "app/fleet_summary.h"
#include "app/fleet_text.h"

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// An escaped text holds no markup of its own: no '<', '>' or quote, and each '&' starts one of
// the references the escaping writes.
void RequireHtmlText(const std::string& html) {
  Require(html.find_first_of("<>\"'\r\n") == std::string::npos);
  for (std::size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
    const std::string rest = html.substr(at, 6);
    Require(rest.compare(0, 5, "&amp;") == 0 || rest.compare(0, 4, "&lt;") == 0 ||
            rest.compare(0, 4, "&gt;") == 0 || rest.compare(0, 6, "&quot;") == 0 ||
            rest.compare(0, 5, "&#39;") == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  CFleetRun run;
  run.reportName = "fuzz.json";
  std::string why;
  if (!ReadFleetReport(bytes, size, &run, &why)) {
    // Every refusal says why, on one line of the reader's own words.
    Require(!why.empty() && why.find_first_of("\r\n") == std::string::npos);
    Require(FirstInvalidUtf8(why.data(), why.size()) == std::string::npos);
    return 0;
  }
  // What the reader takes: valid UTF-8 texts, a computer, counts within the report.
  for (const std::string* text :
       {&run.computerName, &run.userName, &run.endTime, &run.mode, &run.backupFolder}) {
    Require(FirstInvalidUtf8(text->data(), text->size()) == std::string::npos);
  }
  Require(!run.computerName.empty());
  Require(run.endTime.empty() || run.endTime.size() == 20);
  Require(run.mode == "search" || run.mode == "remove" || run.mode == "restore");
  const std::int64_t entries = run.found + run.removed + run.failed + run.scheduled + run.restored;
  Require(entries >= 0 && entries <= static_cast<std::int64_t>(size) / 2);
  std::int64_t failures = 0;
  for (const auto& detail : run.failureDetails) failures += detail.second;
  Require(failures == run.failed);

  // Its texts on the page and in the table stay text.
  CFleet fleet;
  AddFleetRun(&fleet, run);
  const std::string page = RenderFleetPage(fleet, CFleetPageInfo{"C:\\Reports", "", "V5.0"});
  // The computer and its backup folder are on the page; the user's name only with traces of the
  // running account.
  for (const std::string& text : {run.computerName, run.backupFolder}) {
    const std::string html = FleetHtmlText(text);
    RequireHtmlText(html);
    Require(page.find(html) != std::string::npos);
  }
  RequireHtmlText(FleetHtmlText(run.userName));
  for (const auto& detail : run.failureDetails) RequireHtmlText(FleetHtmlText(detail.first));
  for (const auto& user : run.userTraces) RequireHtmlText(FleetHtmlText(user.first));
  Require(CountOf(page, "<script") == 0 && CountOf(page, "<tr>") >= 2);
  const std::string table = RenderFleetTable(fleet);
  // The header and one row, each a line of its own; no cell begins a formula.
  Require(CountOf(table, "\r\n") == 2 && CountOf(table, "\n") == 2 && CountOf(table, "\r") == 2);
  for (const char* formula : {",\"=", ",\"+", ",\"-", ",\"@", "\n\"=", "\n\"+", "\n\"-", "\n\"@"}) {
    Require(table.find(formula) == std::string::npos);
  }
  return 0;
}
