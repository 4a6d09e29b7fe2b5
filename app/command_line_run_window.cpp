#include "app/command_line_run_window.h"

#include "app/exit_code.h"
#include "app/pump.h"
#include "app/results_log.h"
#include "app/run_report.h"
#include "engine/pass/pass_state.h"

CCommandLineRunWindow::CCommandLineRunWindow(IPassWindow& window, const CRunSetup& setup,
                                             const char* endedByUserLine)
    : CForwardingPassWindow(window),
      setup_(setup),
      host_(*this, true),
      endedByUserLine_(endedByUserLine) {}

void CCommandLineRunWindow::ShutDownAndExit(int code) {
  if (!running_) {
    CForwardingPassWindow::ShutDownAndExit(code == kExitWindowClosed ? kExitFailure : code);
  }
  WriteLogLine(*this, endedByUserLine_);
  WriteReport(kExitUserCancelled);
  ClosePassLog();
  CForwardingPassWindow::ShutDownAndExit(kExitUserCancelled);
}

void CCommandLineRunWindow::BeginRun() {
  startTime_ = CurrentTime().seconds;
  running_ = true;
}

int CCommandLineRunWindow::EndRun(const std::string& summary, int exitCode) {
  const std::string reportProblem = WriteReport(exitCode);
  ClosePassLog();
  running_ = false;
  g_workInProgress = false;
  ShowMessage(summary, false);
  if (!reportProblem.empty()) ShowMessage(reportProblem, false);
  EndCommandLinePass();
  AwaitClose();
  return exitCode;
}

std::string CCommandLineRunWindow::WriteReport(int exitCode) {
  if (setup_.commandLine.reportFile.empty()) return std::string();
  CRunReport report = NewRunReport(setup_, startTime_);
  report.endTime = CurrentTime().seconds;
  for (const CStagedItem& staged : host_.Items()) {
    const CReportedItem& item = staged.item;
    report.entries.push_back(CReportEntry{KindWord(item.kind), item.path,
                                          ItemOutcomeName(item.outcome), item.detail,
                                          staged.stage});
  }
  report.failureCount = g_pass.failedCount;
  // A restore makes no backup: g_pass.backupFolder stays empty and the report says null.
  report.backupFolder = g_pass.backupFolder;
  report.exitCode = exitCode;
  const std::string problem = WriteRunReportAndTell(report, setup_.commandLine.reportFile);
  if (!problem.empty()) WriteLogLine(*this, problem);
  return problem;
}
