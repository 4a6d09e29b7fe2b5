#include "app/restore_run.h"

#include <cstdint>
#include <cstdio>

#include "app/exit_code.h"
#include "app/forwarding_window.h"
#include "app/pass_host.h"
#include "app/pump.h"
#include "app/results_log.h"
#include "app/run_report.h"
#include "engine/pass_state.h"
#include "engine/restore.h"

namespace {

const char kToolName[] = "The Quazium Removal Tool";
const char kEndedByUserLine[] = "The window was closed before the restore was complete.";

std::string RestoreSummary(int failures) {
  std::string summary = "Restore complete";
  if (failures != 0) {
    char line[64];
    std::snprintf(line, sizeof line, "\n%d items could not be restored", failures);
    summary += line;
  }
  return summary;
}

// The restore's run. It is the restore's window too: the window it was given, except that the
// user's ending of the tool inside the pump (the window's close command, or the quit message)
// finishes the run's log and report before the process ends with kExitUserCancelled.
class CRestoreRun : public CForwardingPassWindow {
 public:
  CRestoreRun(IPassWindow& window, const CRunSetup& setup)
      : CForwardingPassWindow(window), setup_(setup), host_(*this, true) {}

  int Run();

  [[noreturn]] void ShutDownAndExit(int code) override {
    if (!restoreStarted_) {
      CForwardingPassWindow::ShutDownAndExit(code == kExitWindowClosed ? kExitFailure : code);
    }
    WriteLogLine(*this, kEndedByUserLine);
    WriteReport(kExitUserCancelled);
    ClosePassLog();
    CForwardingPassWindow::ShutDownAndExit(kExitUserCancelled);
  }

 private:
  // The search window opened for the restore, running with nothing chosen.
  void OpenWindow();
  // The report, when the command line asked for one, with the restore's items and exitCode; the
  // line that tells why it could not be written goes to the log and is returned.
  std::string WriteReport(int exitCode);

  const CRunSetup& setup_;
  CPassHostUi host_;
  bool restoreStarted_ = false;
  std::int64_t startTime_ = 0;
};

void CRestoreRun::OpenWindow() {
  CreateSearchWindow();
  SetTitle(kToolName + setup_.versionText);
  SetStatusLine(std::string());
  SetAppIcon();
  InsertAboutMenuItem();
  StartCommandLineRestore();
}

int CRestoreRun::Run() {
  // A new run: nothing of an earlier run in this process carries over.
  g_workInProgress = false;
  g_animationPhase = 0;
  g_pass = CPassState{};
  StartLogRun();
  IPassUi* const previousUi = g_ui;
  g_ui = &host_;

  OpenWindow();
  startTime_ = CurrentTime().seconds;
  restoreStarted_ = true;
  RestartAnimation(*this);
  ClearResults(*this);
  if (!setup_.logFolder.empty()) OpenPassLog(setup_.logFolder);
  WriteLogLine(*this, LogStartLine(setup_.versionText));
  WriteLogLine(*this, "Restore from " + setup_.commandLine.backupFolder);
  WriteLogLine(*this, std::string());
  PumpYieldToUi(*this);
  RestoreBackup(setup_.commandLine.backupFolder);

  FlushResults(*this);
  StopAnimation(*this);
  const std::string summary = RestoreSummary(g_pass.failedCount);
  WriteLogLine(*this, summary);
  CRunOutcome outcome;
  outcome.kind = RunKind::kRestore;
  outcome.failures = g_pass.failedCount;
  const int exitCode = ExitCodeForRun(outcome);
  const std::string reportProblem = WriteReport(exitCode);
  ClosePassLog();
  restoreStarted_ = false;
  ShowMessage(summary, false);
  if (!reportProblem.empty()) ShowMessage(reportProblem, false);
  EndCommandLinePass();
  AwaitClose();
  g_ui = previousUi;
  return exitCode;
}

std::string CRestoreRun::WriteReport(int exitCode) {
  if (setup_.commandLine.reportFile.empty()) return std::string();
  CRunReport report = NewRunReport(setup_, startTime_);
  report.endTime = CurrentTime().seconds;
  for (const CStagedItem& staged : host_.Items()) {
    const CReportedItem& item = staged.item;
    report.entries.push_back(CReportEntry{item.kind, item.path, ItemOutcomeName(item.outcome),
                                          item.detail, staged.stage});
  }
  report.failureCount = g_pass.failedCount;
  report.exitCode = exitCode;
  const std::string problem = WriteRunReportAndTell(report, setup_.commandLine.reportFile);
  if (!problem.empty()) WriteLogLine(*this, problem);
  return problem;
}

}  // namespace

int RunRestore(IPassWindow& window, const CRunSetup& setup) {
  CRestoreRun run(window, setup);
  return run.Run();
}
