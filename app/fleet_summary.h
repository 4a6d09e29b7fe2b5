// The fleet summary (/summary): the reports of many computers, gathered into one folder, read
// into one state per computer.
//
// Every *.json file in the folder and below it is read as a report (app/fleet_report.h), one at a
// time: each is read, summarised and let go, so the summary holds what each computer's last run
// says and a line for each earlier run, never a whole report. For each computer (computerName,
// letter case ignored) the run that ended last decides its state; two runs that ended in the same
// second are decided by the more severe state. A file that is not such a report is kept as one
// line, its name and why.
//
// The walk goes through IPlatform alone and follows no link: a folder or file that is a link (a
// reparse point) is passed over, so a report folder cannot lead the summary elsewhere.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/fleet_report.h"

// An earlier run of a computer, as its history shows it.
struct CFleetEarlierRun {
  std::string reportName;  // relative to the summary's folder (ANSI)
  std::string endTime;     // empty when the report has null
  std::string mode;
  std::int64_t exitCode = 0;
  FleetState state = FleetState::kUnreadable;
  std::string reason;
};

struct CFleetComputer {
  CFleetRun last;                         // the run that decides the state
  std::vector<CFleetEarlierRun> earlier;  // the others, the latest first
};

// A file that is not such a report: its name relative to the summary's folder (ANSI) and why.
struct CFleetUnreadable {
  std::string reportName;
  std::string why;
};

struct CFleet {
  std::map<std::string, CFleetComputer> computers;  // by the folded computer name
  std::vector<CFleetUnreadable> unreadable;         // in name order
  std::int64_t reports = 0;                         // files read as reports, unreadable ones too
};

// Adds a run that was read: it becomes its computer's last run when it ended later than the one
// kept (or at the same second with a more severe state, or then with the earlier report name),
// and the other goes to the history.
void AddFleetRun(CFleet* fleet, CFleetRun run);

// Adds a file that is not such a report.
void AddUnreadableReport(CFleet* fleet, const std::string& reportName, const std::string& why);

// The computers sorted by severity (FleetState's order), then by name (letter case ignored).
std::vector<const CFleetComputer*> ComputersBySeverity(const CFleet& fleet);

// The number of computers in each state, by FleetState's order; kUnreadable counts the files.
std::vector<std::int64_t> CountsByState(const CFleet& fleet);

// Reads every *.json file in folder and below it into *fleet, one at a time: a file that its
// listing says is larger than kFleetReportMaxBytes is refused unread, and a read stops past it
// (a listing's size can be short of the truth). 0, or the errno when folder itself cannot be
// listed (ENOENT when it is missing or no folder); a folder below it that cannot be listed is kept
// as an unreadable line, since reports in it may be missed.
int ReadFleetFolder(const std::string& folder, CFleet* fleet);
