// The report of a command-line run (/report <file>): one JSON document in UTF-8 for the collectors
// of software distribution, written completely under a temporary name and then renamed, so that a
// collector never reads half a report.
//
// The document (2-space indentation, fields in this order):
//   {
//     "tool": "QZRemove",
//     "toolVersion": "V5.0 revision 1 x64 Edition",
//     "startTime": "2024-05-01T12:00:00Z",        UTC, ISO 8601, whole seconds
//     "endTime": "2024-05-01T12:03:10Z",
//     "computerName": "PC-17",
//     "userName": "SYSTEM",
//     "choices": {
//       "mode": "search" | "remove" | "restore",
//       "removalType": "partial" | "complete",     search and remove only
//       "applicationFiles": false,                 search and remove only: /files
//       "deepScan": false,                         search and remove only: /deep
//       "restoreFrom": "D:\\Backup",               restore only: its backup folder
//       "quiet": true,
//       "logFolder": "C:\\Logs" | null,            null: the default folder
//       "reportFile": "C:\\Logs\\run.json"
//     },
//     "entries": [
//       { "kind": "registry key", "path": "HKEY_...", "outcome": "removed",
//         "detail": "", "stage": 3 },
//       ...
//     ],
//     "failureCount": 0,
//     "backupFolder": "C:\\Logs\\QZRemove Backup\\2026-12-16 12.20.10" | null,   null: none made
//     "exitCode": 0
//   }
//
// Times are UTC with 'Z' rather than local time with an offset: a collector gathering reports from
// many computers compares them without knowing their time zones, and the Windows C runtime's
// strftime gives a zone name for "%z", not an offset. Every text of the report is converted from
// the system's ANSI code page to UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/pass/pass_state.h"

// One report line of the run as an item.
struct CReportEntry {
  std::string kind;     // "registry key", "registry value", "file", "folder", or another kind word
  std::string path;     // the item as the report line names it
  // "removed", "found", "failed", "scheduled" (removed at the next restart) or "restored"
  std::string outcome;
  std::string detail;   // the failure's detail text ("errno 13", "RegDeleteKey returned 5"), or ""
  int stage = 0;        // the stage of the pass (0..9) that reported it; 0 in a restore
};

struct CRunReport {
  std::string toolVersion;     // the version text of the window title, without its leading space
  std::int64_t startTime = 0;  // calendar seconds (time_t)
  std::int64_t endTime = 0;
  CCommandLine choices;        // mode kPass or kRestore
  std::string computerName;
  std::string userName;
  std::vector<CReportEntry> entries;
  int failureCount = 0;
  std::string backupFolder;    // empty: no backup was made
  int exitCode = 0;
};

// The outcome's name in the report: "removed", "found", "failed", "scheduled" or "restored".
const char* ItemOutcomeName(ItemOutcome outcome);

// "2024-05-01T12:00:00Z" for calendar seconds, or "" when the C runtime cannot convert them.
std::string IsoUtcTimeText(std::int64_t calendarSeconds);

// The report as its JSON document in UTF-8, ending with a line feed. A time that cannot be
// converted is null.
std::string RenderRunReport(const CRunReport& report);

// Writes the document to a new temporary file beside path, "<name>.<unguessable>.tmp" (made only
// if new, so that no link planted at a foreseeable name is followed), then replaces path by it in
// one call on the checked file (IPlatform::ReplaceFileInFolder): a link at path is replaced, not
// followed, and an earlier report stays whole until the new one takes its place. Returns 0, or
// the errno of the step that failed; the temporary file is then removed again and an earlier
// report at path stays as it was.
int WriteRunReport(const CRunReport& report, const std::string& path);
