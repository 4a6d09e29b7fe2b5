// One run report as the fleet summary reads it (/summary): the JSON document a run wrote with
// /report (app/run_report.h), read from another computer and therefore read as hostile input.
//
// The reader takes the document apart with nlohmann/json's event parser and keeps only what the
// summary shows: the computer, the run's end, mode and exit code, the entries counted by outcome,
// the failed entries' details, the users with traces and the backup folder. No tree of the
// document is built, so a report costs its summary, not its size.
//
// A document is refused, with one sentence that says why, when it is larger than
// kFleetReportMaxBytes, is not valid UTF-8, is not valid JSON, is nested deeper than a report
// (kFleetReportMaxDepth: the document, its entries, an entry), lacks a field, gives one twice or
// gives one of the wrong type, or when its mode and exit code are no pair the tool ends a run
// with. Fields the reader does not know are passed over (a later version may add some), as long
// as they keep within the depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// What a computer's last run says about it, most severe first: the order of the summary's tables.
enum class FleetState {
  kFailed,         // 1603: at least one item could not be removed (or restored)
  kRestartNeeded,  // 3010: files are removed at the next restart
  kTracesFound,    // a search that exited 1, or a restore that put the product back (0)
  kNotRun,         // 87, 1602, 1618, 1622: the run did not search or remove (the reason says why)
  kCleaned,        // a removal that exited 0
  kClean,          // a search that exited 0
  kUnreadable,     // a file that is not such a report
};
constexpr int kFleetStateCount = 7;

// "failed", "restart needed", "traces found", "not run", "cleaned", "clean", "unreadable report".
const char* FleetStateName(FleetState state);

// Reports larger than this are refused unread: no report of the tool comes near it (an entry
// takes about 200 bytes), and the summary reads each report whole.
constexpr std::uint64_t kFleetReportMaxBytes = 64ull * 1024 * 1024;

// The nesting a report needs: the document (an object), its entries (an array), an entry (an
// object). "choices" is an object at the second level.
constexpr int kFleetReportMaxDepth = 3;

// One run as the summary keeps it. Texts from the report are UTF-8, as the report has them.
struct CFleetRun {
  std::string reportName;    // the report's file, relative to the summary's folder (ANSI)
  std::string computerName;  // never empty
  std::string userName;
  std::string endTime;  // "2026-12-16T12:20:11Z"; empty when the report has null
  std::string mode;     // "search", "remove" or "restore"
  std::int64_t exitCode = 0;
  FleetState state = FleetState::kUnreadable;
  // Why the run did not run (kNotRun), or what put the traces back (a restore); else empty.
  std::string reason;
  // The entries by outcome ("restored" entries are counted as restored, the rest as named).
  std::int64_t found = 0;
  std::int64_t removed = 0;
  std::int64_t failed = 0;
  std::int64_t scheduled = 0;
  std::int64_t restored = 0;
  std::string backupFolder;  // empty when the report has null
  // The failed entries by their detail ("errno 13", "in use", ...; "" when they have none).
  std::map<std::string, std::int64_t> failureDetails;
  // The users with traces (found, failed, scheduled or restored entries), each with the number of
  // such entries: "S-1-5-21-...-1001" for an entry below HKEY_USERS\<SID> or
  // HKEY_USERS\<SID>_Classes, kRunningAccountUser for one below HKEY_CURRENT_USER.
  std::map<std::string, std::int64_t> userTraces;
};

// The name under which CFleetRun::userTraces counts the entries of HKEY_CURRENT_USER: the account
// the tool ran as, whose SID the report does not give (its name is CFleetRun::userName).
constexpr char kRunningAccountUser[] = "HKEY_CURRENT_USER";

// The state of a run by its mode and exit code, with *reason as CFleetRun::reason; false when the
// tool never ends a run of that mode with that code (the report is then unreadable).
bool FleetStateOfRun(const std::string& mode, std::int64_t exitCode, FleetState* state,
                     std::string* reason);

// Reads a report's bytes into *run (every field but reportName, which stays as it is). False with
// *why (one sentence without the report's own texts, e.g. "it is nested deeper than a report")
// when the bytes are not such a report; *run is then not to be used. Never throws but
// std::bad_alloc.
bool ReadFleetReport(const char* bytes, std::size_t size, CFleetRun* run, std::string* why);

// The length of the valid UTF-8 sequence at the start of text (1 to 4), or 0 when none begins
// there (an overlong form, a surrogate, a code point above U+10FFFF, a cut sequence).
std::size_t Utf8SequenceAt(const char* text, std::size_t size);

// The position of the first byte of text that is not part of valid UTF-8 (an overlong form, a
// surrogate, a code point above U+10FFFF, a cut sequence), or std::string::npos when it is valid.
std::size_t FirstInvalidUtf8(const char* text, std::size_t size);
