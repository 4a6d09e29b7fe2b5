// The computers' table: its rows, shared with the page, and the CSV file.
#include <string>

#include "app/fleet_page.h"
#include "app/fleet_text.h"
#include "platform/ansi_text.h"

// The column order matches the order of the cells in FleetTableRows; the cells of unreadable rows
// are placed by index into this order.
const char* const kFleetTableColumns[kFleetColumnCount] = {
    "computer", "last run", "mode",   "exit code", "state",         "reason",
    "found",    "removed",  "failed", "scheduled", "backup folder", "report"};

std::vector<CFleetRow> FleetTableRows(const CFleet& fleet) {
  std::vector<CFleetRow> rows;
  // Rows are the computers by severity, then by folded name, followed by the unreadable files in
  // name order.
  for (const CFleetComputer* computer : ComputersBySeverity(fleet)) {
    const CFleetRun& run = computer->last;
    CFleetRow row;
    row.state = run.state;
    row.cells = {run.computerName,
                 run.endTime,
                 run.mode,
                 std::to_string(run.exitCode),
                 FleetStateName(run.state),
                 run.reason,
                 std::to_string(run.found),
                 std::to_string(run.removed),
                 std::to_string(run.failed),
                 std::to_string(run.scheduled),
                 run.backupFolder,
                 AnsiToUtf8(run.reportName)};
    rows.push_back(std::move(row));
  }
  for (const CFleetUnreadable& unreadable : fleet.unreadable) {
    CFleetRow row;
    row.state = FleetState::kUnreadable;
    // An unreadable row fills only "state" (4), "reason" (5) and "report" (11); its other cells
    // stay empty. The why and the name are ANSI here and are converted to UTF-8 like the report
    // name above.
    row.cells.assign(kFleetColumnCount, std::string());
    row.cells[4] = FleetStateName(FleetState::kUnreadable);
    row.cells[5] = AnsiToUtf8(unreadable.why);
    row.cells[11] = AnsiToUtf8(unreadable.reportName);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string RenderFleetTable(const CFleet& fleet) {
  // The file starts with the byte-order mark, written before the header.
  std::string csv = "\xEF\xBB\xBF";  // the byte-order mark: spreadsheet programs then read UTF-8
  for (int column = 0; column < kFleetColumnCount; ++column) {
    csv += (column == 0 ? "" : ",") + FleetCsvField(kFleetTableColumns[column]);
  }
  // Rows end with CR LF.
  csv += "\r\n";
  for (const CFleetRow& row : FleetTableRows(fleet)) {
    for (int column = 0; column < kFleetColumnCount; ++column) {
      // Every cell goes through FleetCsvField, so each one is quoted and escaped in the same way.
      csv += (column == 0 ? "" : ",") + FleetCsvField(row.cells[column]);
    }
    csv += "\r\n";
  }
  return csv;
}
