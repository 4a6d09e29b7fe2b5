// The fleet summary's page: one self-contained HTML file (see fleet_page.h).
#include "app/fleet_page.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/fleet_text.h"
#include "platform/ansi_text.h"

namespace {

// Nothing may come from elsewhere and nothing may run: the page's own style alone.
constexpr char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Fleet summary - The Quazium Removal Tool</title>\n"
    "<style>\n"
    "body { margin: 0; background: #f4f6f8; color: #1f2328;\n"
    "  font: 14px/1.45 \"Segoe UI\", system-ui, \"DejaVu Sans\", Arial, sans-serif; }\n"
    "main { max-width: 1200px; margin: 0 auto; padding: 22px 28px 36px; }\n"
    "h1 { font-size: 22px; margin: 0 0 4px; }\n"
    "h2 { font-size: 16px; margin: 26px 0 10px; padding-bottom: 4px;\n"
    "  border-bottom: 1px solid #d0d7de; }\n"
    "p.meta { margin: 0; color: #57606a; }\n"
    "p.none { margin: 0; color: #57606a; font-style: italic; }\n"
    "p.verdict { margin: 10px 0 0; font-size: 16px; font-weight: 600; }\n"
    "code { font-family: Consolas, \"DejaVu Sans Mono\", monospace; font-size: 13px; }\n"
    "table { border-collapse: collapse; width: 100%; background: #fff;\n"
    "  border: 1px solid #d0d7de; }\n"
    "th, td { padding: 5px 8px; text-align: left; vertical-align: top;\n"
    "  border-bottom: 1px solid #e6eaee; }\n"
    "td { overflow-wrap: anywhere; }\n"
    "td.b { min-width: 230px; }\n"
    "td.c { min-width: 160px; }\n"
    "th { background: #eef1f4; font-weight: 600; white-space: nowrap; }\n"
    "tbody tr:nth-child(even) td { background: #f9fafb; }\n"
    ".n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }\n"
    ".t { white-space: nowrap; }\n"
    ".p { font-family: Consolas, \"DejaVu Sans Mono\", monospace; font-size: 12px;\n"
    "  overflow-wrap: anywhere; }\n"
    ".sub { color: #57606a; font-size: 12px; margin-top: 1px; }\n"
    ".chart { display: inline-block; background: #fff; border: 1px solid #d0d7de;\n"
    "  padding: 10px 16px 4px 4px; }\n"
    ".chart text { font-size: 13px; fill: #1f2328; }\n"
    ".badge { display: inline-block; padding: 0 8px; border-radius: 9px; color: #fff;\n"
    "  font-size: 12px; white-space: nowrap; }\n"
    ".s0 { background: #c62828; fill: #c62828; }\n"
    ".s1 { background: #d84315; fill: #d84315; }\n"
    ".s2 { background: #b7791f; fill: #b7791f; }\n"
    ".s3 { background: #546e7a; fill: #546e7a; }\n"
    ".s4 { background: #2e7d32; fill: #2e7d32; }\n"
    ".s5 { background: #43a047; fill: #43a047; }\n"
    ".s6 { background: #7b1fa2; fill: #7b1fa2; }\n"
    "</style>\n"
    "</head>\n";

// Every text from a report, and the folder and version after conversion to UTF-8, passes through
// here before it enters the markup, so no report can add tags or attributes to the page.
std::string Html(const std::string& utf8) { return FleetHtmlText(utf8); }

std::string Number(std::int64_t value) { return std::to_string(value); }

// The class is "s" followed by the state's number in FleetState, so a state whose value is 4 gets
// "s4"; kHead styles .s0 to .s6 only, and a state beyond those would get no colour on its badge or
// its bar.
std::string StateClass(FleetState state) { return "s" + Number(static_cast<int>(state)); }

// One class serves both the badge's background here and the chart's bar fill, since each .sN rule
// in kHead sets both.
std::string Badge(FleetState state) {
  return "<span class=\"badge " + StateClass(state) + "\">" + FleetStateName(state) + "</span>";
}

// "2026-12-16 12:20:11" for the report's "2026-12-16T12:20:11Z"; "unknown" when it has none.
std::string ShownTime(const std::string& iso) {
  // Only a 20-character text is cut: the date's first ten characters, then the eight after the
  // 'T', dropping the 'T' and the final 'Z'; an empty time, as a null time in a report leaves it,
  // shows "unknown".
  if (iso.size() != 20) return "unknown";
  return iso.substr(0, 10) + " " + iso.substr(11, 8);
}

// The singular form appears only for exactly one, so zero takes the plural, e.g. "0 reports"; the
// forms may carry a verb, as in "computer is" / "computers are".
std::string Plural(std::int64_t count, const char* one, const char* many) {
  return Number(count) + " " + (count == 1 ? one : many);
}

// Opens body and main, which RenderFleetPage closes, then writes the meta line and a one-line
// verdict.
void AppendHeader(const CFleet& fleet, const CFleetPageInfo& info, std::string* page) {
  *page += "<body>\n<main>\n<h1>The Quazium on the fleet</h1>\n<p class=\"meta\">";
  *page += Plural(static_cast<std::int64_t>(fleet.computers.size()), "computer", "computers") +
           " from " + Plural(fleet.reports, "report", "reports") + " in <code>" +
           Html(AnsiToUtf8(info.folder)) + "</code>";
  // The made-at clause is left out entirely when the caller gives no time.
  if (!info.madeAt.empty()) *page += ", made " + ShownTime(info.madeAt) + " UTC";
  *page += " by The Quazium Removal Tool " + Html(AnsiToUtf8(info.toolVersion)) + ".</p>\n";
  // The answer to "where are we?" in one line.
  const std::vector<std::int64_t> counts = CountsByState(fleet);
  // The verdict's denominator is the number of computers, while unreadable reports are added as a
  // separate sentence.
  const std::int64_t computers = static_cast<std::int64_t>(fleet.computers.size());
  // Cleaned and clean computers both count as done; e.g. 3 cleaned and 2 clean of 8 gives "5 of 8
  // computers are clean or cleaned."
  const std::int64_t done =
      counts[static_cast<int>(FleetState::kCleaned)] + counts[static_cast<int>(FleetState::kClean)];
  // CountsByState is indexed by the state's number, so it needs a slot for every state, which the
  // chart also relies on.
  const std::int64_t unreadable = counts[static_cast<int>(FleetState::kUnreadable)];
  *page += "<p class=\"verdict\">";
  *page += computers == 0
               ? std::string("No computer's report was found.")
               : Number(done) + " of " + Plural(computers, "computer is", "computers are") +
                     " clean or cleaned.";
  // This sentence is added even when no computer was found, so a folder of only unreadable reports
  // still says how many there were.
  if (unreadable > 0) {
    *page += " " + Plural(unreadable, "report", "reports") + " could not be read.";
  }
  *page += "</p>\n";
}

// The number of computers in each state as horizontal bars, most severe first.
void AppendChart(const CFleet& fleet, std::string* page) {
  // Layout in SVG units: each state gets a 30-unit row, labels end right-aligned at x=150, bars
  // start at x=160, and the longest bar is 520 wide, which leaves room for its count inside the
  // 760-wide drawing.
  constexpr int kRow = 30;
  constexpr int kLabelEnd = 150;
  constexpr int kBarStart = 160;
  constexpr int kBarWidth = 520;
  const std::vector<std::int64_t> counts = CountsByState(fleet);
  // The largest count is floored at 1, so the scaling below never divides by zero when every count
  // is 0.
  const std::int64_t most =
      std::max<std::int64_t>(1, *std::max_element(counts.begin(), counts.end()));
  // There is one row per state, drawn in FleetState's order whether or not a state has any
  // computer.
  const int height = kFleetStateCount * kRow;
  *page +=
      "<h2>Computers by state</h2>\n<div class=\"chart\">\n<svg class=\"bars\" "
      "xmlns=\"http://www.w3.org/2000/svg\" width=\"760\" height=\"" +
      Number(height) + "\" viewBox=\"0 0 760 " + Number(height) +
      "\" role=\"img\" aria-label=\"Computers by state\">\n";
  for (int i = 0; i < kFleetStateCount; ++i) {
    const auto state = static_cast<FleetState>(i);
    const int top = i * kRow;
    // Bars are scaled to the largest count in 64-bit arithmetic, and a nonzero count gets at least
    // 2 units so it stays visible; e.g. with a largest count of 1000, a count of 1 gives
    // 1*520/1000 = 0, which is raised to 2, while a count of 0 draws no bar.
    const int width =
        counts[i] == 0 ? 0 : std::max<int>(2, static_cast<int>(counts[i] * kBarWidth / most));
    *page += "<text x=\"" + Number(kLabelEnd) + "\" y=\"" + Number(top + 19) +
             "\" text-anchor=\"end\">" + FleetStateName(state) + "</text>";
    *page += "<rect class=\"" + StateClass(state) + "\" x=\"" + Number(kBarStart) + "\" y=\"" +
             Number(top + 5) + "\" width=\"" + Number(width) + "\" height=\"20\" rx=\"3\"/>";
    *page += "<text x=\"" + Number(kBarStart + width + 8) + "\" y=\"" + Number(top + 19) + "\">" +
             Number(counts[i]) + "</text>\n";
  }
  *page += "</svg>\n</div>\n";
}

// The failed entries of every computer's last run, by detail: how many computers, how many items,
// and which computers (in the order of the computers' table).
void AppendFailures(const CFleet& fleet, std::string* page) {
  // Holds one detail's total of failed items and the name of each computer that contributed to it.
  struct CGroup {
    std::int64_t items = 0;
    std::vector<std::string> computers;
  };
  // Keyed by the detail text, so the groups start in that text's byte order.
  std::map<std::string, CGroup> groups;
  // Walking the computers by severity puts each group's names in the order of the computers'
  // table.
  for (const CFleetComputer* computer : ComputersBySeverity(fleet)) {
    for (const auto& detail : computer->last.failureDetails) {
      CGroup& group = groups[detail.first];
      group.items += detail.second;
      group.computers.push_back(computer->last.computerName);
    }
  }
  *page += "<h2>Failures by detail</h2>\n";
  if (groups.empty()) {
    *page += "<p class=\"none\">No computer's last run has a failure.</p>\n";
    return;
  }
  // The pointers refer into groups, which is not changed while sorted is in use.
  std::vector<std::pair<std::string, const CGroup*>> sorted;
  for (const auto& group : groups) sorted.emplace_back(group.first, &group.second);
  // Groups with more computers come first, then those with more items; stable_sort keeps ties in
  // the map's detail order, so the result does not vary from run to run.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.second->computers.size() != b.second->computers.size()) {
      return a.second->computers.size() > b.second->computers.size();
    }
    return a.second->items > b.second->items;
  });
  *page +=
      "<table class=\"failures\">\n<thead><tr><th>detail</th><th class=\"n\">computers</th>"
      "<th class=\"n\">items</th><th>which</th></tr></thead>\n<tbody>\n";
  // An empty detail is shown as "(no detail)" rather than as a blank cell.
  for (const auto& group : sorted) {
    std::string which;
    for (const std::string& name : group.second->computers) {
      // The names are joined with ", ", with no separator before the first one.
      which += (which.empty() ? "" : ", ") + Html(name);
    }
    *page += "<tr><td>" + (group.first.empty() ? std::string("(no detail)") : Html(group.first)) +
             "</td><td class=\"n\">" +
             Number(static_cast<std::int64_t>(group.second->computers.size())) +
             "</td><td class=\"n\">" + Number(group.second->items) + "</td><td>" + which +
             "</td></tr>\n";
  }
  *page += "</tbody>\n</table>\n";
}

// The users whose registry still holds traces after each computer's last run.
void AppendUsers(const CFleet& fleet, std::string* page) {
  // The rows are gathered before anything is written, so the choice between a table and the "none"
  // line can be made after the heading.
  std::string rows;
  for (const CFleetComputer* computer : ComputersBySeverity(fleet)) {
    const CFleetRun& run = computer->last;
    for (const auto& user : run.userTraces) {
      // The running account's marker is replaced by a readable label that carries the run's user
      // name; every other key is shown as the report's SID text.
      const std::string shown =
          user.first == kRunningAccountUser
              ? "HKEY_CURRENT_USER (the account the tool ran as, " + Html(run.userName) + ")"
              : Html(user.first);
      rows += "<tr><td>" + Html(run.computerName) + "</td><td class=\"p\">" + shown +
              "</td><td class=\"n\">" + Number(user.second) + "</td></tr>\n";
    }
  }
  *page += "<h2>Users with traces</h2>\n";
  // Empty rows means that no computer's last run left a trace under a user's registry.
  if (rows.empty()) {
    *page += "<p class=\"none\">No user's registry holds traces after the last runs.</p>\n";
    return;
  }
  *page +=
      "<table class=\"users\">\n<thead><tr><th>computer</th><th>user (SID)</th>"
      "<th class=\"n\">traces</th></tr></thead>\n<tbody>\n" +
      rows + "</tbody>\n</table>\n";
}

// The page's table of computers: the table's cells (FleetTableRows), with the report's file shown
// below the computer and the reason below the state, so that the table fits a screen.
void AppendComputers(const CFleet& fleet, std::string* page) {
  *page += "<h2>Computers</h2>\n";
  // The rows include unreadable reports as well as computers, so this is empty only when the
  // folder held no report at all.
  const std::vector<CFleetRow> rows = FleetTableRows(fleet);
  if (rows.empty()) {
    *page += "<p class=\"none\">The folder holds no report.</p>\n";
    return;
  }
  *page +=
      "<table class=\"computers\">\n<thead><tr><th>computer (report)</th><th>last run</th>"
      "<th>mode</th><th class=\"n\">exit code</th><th>state</th><th class=\"n\">found</th>"
      "<th class=\"n\">removed</th><th class=\"n\">failed</th><th class=\"n\">scheduled</th>"
      "<th>backup folder</th></tr></thead>\n<tbody>\n";
  for (const CFleetRow& row : rows) {
    // Cells follow the header's column order: 0 computer, 1 last run, 2 mode, 3 exit code, 5
    // reason, 6 to 9 the counts, 10 backup folder, 11 report; cell 4 is not read here because the
    // badge comes from row.state.
    const std::vector<std::string>& cell = row.cells;
    // An unreadable report's time cell is left blank instead of showing "unknown".
    const bool unreadable = row.state == FleetState::kUnreadable;
    *page += "<tr><td class=\"c\">" + Html(cell[0]) + "<div class=\"sub p\">" + Html(cell[11]) +
             "</div></td>";
    *page += "<td class=\"t\">" + (unreadable ? std::string() : ShownTime(cell[1])) + "</td>";
    *page += "<td class=\"t\">" + Html(cell[2]) + "</td><td class=\"n\">" + Html(cell[3]) + "</td>";
    *page += "<td>" + Badge(row.state) +
             (cell[5].empty() ? std::string() : "<div class=\"sub\">" + Html(cell[5]) + "</div>") +
             "</td>";
    // Columns 6 to 9 are found, removed, failed and scheduled, each right-aligned as a number.
    for (int column = 6; column <= 9; ++column)
      *page += "<td class=\"n\">" + Html(cell[column]) + "</td>";
    *page += "<td class=\"p b\">" + Html(cell[10]) + "</td></tr>\n";
  }
  *page += "</tbody>\n</table>\n";
}

// The runs that no longer decide a computer's state, the latest first.
void AppendHistory(const CFleet& fleet, std::string* page) {
  // As with the users, the rows are built first so the "none" line can be chosen afterwards.
  std::string rows;
  for (const CFleetComputer* computer : ComputersBySeverity(fleet)) {
    // The report's file name is ANSI, so it is converted to UTF-8 before it is escaped.
    for (const CFleetEarlierRun& run : computer->earlier) {
      rows += "<tr><td class=\"c\">" + Html(computer->last.computerName) + "<div class=\"sub p\">" +
              Html(AnsiToUtf8(run.reportName)) + "</div></td><td class=\"t\">" +
              ShownTime(run.endTime) + "</td><td class=\"t\">" + Html(run.mode) +
              "</td><td class=\"n\">" + Number(run.exitCode) + "</td><td>" + Badge(run.state) +
              (run.reason.empty() ? std::string()
                                  : "<div class=\"sub\">" + Html(run.reason) + "</div>") +
              "</td></tr>\n";
    }
  }
  *page += "<h2>Earlier runs</h2>\n";
  // No earlier run anywhere means each computer's state rests on its only report.
  if (rows.empty()) {
    *page += "<p class=\"none\">Each computer has one run.</p>\n";
    return;
  }
  *page +=
      "<table class=\"history\">\n<thead><tr><th>computer (report)</th><th>run ended</th>"
      "<th>mode</th><th class=\"n\">exit code</th><th>state</th></tr></thead>\n<tbody>\n" +
      rows + "</tbody>\n</table>\n";
}

}  // namespace

// The page is a single string: kHead opens html and head, AppendHeader opens body and main, and
// the closing tags come last, so the Append calls must keep this order and stay between them.
std::string RenderFleetPage(const CFleet& fleet, const CFleetPageInfo& info) {
  std::string page = kHead;
  AppendHeader(fleet, info, &page);
  AppendChart(fleet, &page);
  AppendFailures(fleet, &page);
  AppendUsers(fleet, &page);
  AppendComputers(fleet, &page);
  AppendHistory(fleet, &page);
  page += "</main>\n</body>\n</html>\n";
  return page;
}
