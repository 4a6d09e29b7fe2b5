// What a pass and a restore started from the command line share: the window they run in, which
// is the window they were given except that the user's ending of the tool inside the pump (the
// window closed, or the quit message) first finishes the run's log and report; the report of the
// run's items; and the run's end (report, log closed, summary box, the window kept until closed).
#pragma once

#include <cstdint>
#include <string>

#include "app/forwarding_window.h"
#include "app/pass_host.h"
#include "app/pass_window.h"
#include "app/run_setup.h"

class CCommandLineRunWindow : public CForwardingPassWindow {
 public:
  // endedByUserLine: the log line written when the window is closed before the run's end.
  CCommandLineRunWindow(IPassWindow& window, const CRunSetup& setup,
                        const char* endedByUserLine);

  // Before the run's end, the log line endedByUserLine and the report with kExitUserCancelled,
  // then the process ends with kExitUserCancelled. Before BeginRun (the start-up), the process
  // ends as the window asked, a closed window counting as kExitFailure.
  [[noreturn]] void ShutDownAndExit(int code) override;

 protected:
  // The run starts: its start time is taken, and from here a close writes the report.
  void BeginRun();
  // The run's end: the report (when /report asked for one), the log closed, the summary box and
  // a box telling why the report could not be written, then the window stays until it is closed
  // (EndCommandLinePass, AwaitClose). Returns exitCode.
  int EndRun(const std::string& summary, int exitCode);

  const CRunSetup& setup_;
  CPassHostUi host_;

 private:
  // The report, when the command line asked for one, with the run's items and exitCode; the
  // line that tells why it could not be written goes to the log and is returned.
  std::string WriteReport(int exitCode);

  const char* const endedByUserLine_;
  bool running_ = false;
  std::int64_t startTime_ = 0;
};
