// The process exit code of a run started from the command line, with or without a window.
#pragma once

constexpr int kExitSuccess = 0;              // removal or restore: nothing failed;
                                             // search: no trace found
constexpr int kExitTracesFound = 1;          // search: traces found
constexpr int kExitFailure = 1603;           // removal or restore: an item could not be handled
constexpr int kExitUserCancelled = 1602;     // the window was closed before its pass was complete
constexpr int kExitRestartNeeded = 3010;     // removal: only files that wait for the next restart
constexpr int kExitAlreadyRunning = 1618;    // another instance of the tool is running
constexpr int kExitInvalidCommandLine = 87;  // the command line was refused
constexpr int kExitLogFolder = 1622;         // the log's folder cannot be made or trusted
// The windowed tool without arguments ends with 1 when the user closes it, as it always did.
constexpr int kExitWindowClosed = 1;

enum class RunKind { kSearch, kRemoval, kRestore };

// What a run did, as far as its exit code depends on it.
struct CRunOutcome {
  RunKind kind = RunKind::kSearch;
  // Failure lines of the run ("Unable to remove ...", "Unable to open ..."): the pass's failure
  // count. A file that is removed at the next restart has its failure line too and is counted
  // here as well as in scheduled.
  int failures = 0;
  // Of the failures, the files scheduled for removal at the next restart.
  int scheduled = 0;
  // Search: traces reported as found (the search lines and the deep scan's "Found ..." lines).
  int found = 0;
};

// Search: kExitTracesFound when anything was found or could not be opened (an item that exists
// but cannot be opened is a trace too), else kExitSuccess.
// Removal: kExitFailure when a failure is not a scheduled file, else kExitRestartNeeded when a file
// waits for the restart, else kExitSuccess.
// Restore: kExitFailure when anything failed, else kExitSuccess.
int ExitCodeForRun(const CRunOutcome& outcome);
