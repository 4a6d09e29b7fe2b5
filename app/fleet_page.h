// The fleet summary's two outputs: the page (<file>.html) and the table (<file>.csv).
//
// The page is one self-contained HTML file that opens offline on any computer: its style is inside
// it, its chart is inline SVG, it has no script and names nothing outside itself (its content
// security policy forbids anything else). It holds the number of computers in each state as a bar
// chart; the failures of every computer's last run grouped by their detail, with how many
// computers and which; the users with traces, by SID, per computer; the table of computers; and
// the earlier runs of each computer. Every text from a report is shown escaped (app/fleet_text.h).
//
// The table has one row per computer, with the columns of the page's table, and one row per
// unreadable report (its name in the report column, the computer column empty): RFC 4180, UTF-8
// with a byte-order mark, lines ending in CR LF.
#pragma once

#include <string>
#include <vector>

#include "app/fleet_summary.h"

// What the page says about itself.
struct CFleetPageInfo {
  std::string folder;       // the summarised folder, as given (ANSI)
  std::string madeAt;       // "2026-12-16T12:20:11Z", or empty
  std::string toolVersion;  // "V5.0 revision 1 x64 Edition" (ANSI)
};

// The columns of the computers' table, in order, as the CSV's header names them.
constexpr int kFleetColumnCount = 12;
extern const char* const kFleetTableColumns[kFleetColumnCount];

// One row of the computers' table: a computer's last run, or an unreadable report. The cells are
// UTF-8 texts as the report has them (not yet escaped): computer, last run (ISO 8601, empty when
// unknown), mode, exit code, state, reason, found, removed, failed, scheduled, backup folder,
// report (the file's name relative to the folder).
struct CFleetRow {
  FleetState state = FleetState::kUnreadable;
  std::vector<std::string> cells;
};

// The rows in the order of the page and the table: the computers by severity and name
// (ComputersBySeverity), then the unreadable reports by name.
std::vector<CFleetRow> FleetTableRows(const CFleet& fleet);

std::string RenderFleetPage(const CFleet& fleet, const CFleetPageInfo& info);

std::string RenderFleetTable(const CFleet& fleet);
