#include "app/restore_run.h"

#include <cstdio>

#include "app/command_line_run_window.h"
#include "app/exit_code.h"
#include "app/pump.h"
#include "app/results_log.h"
#include "engine/backup/restore.h"
#include "engine/pass/pass_state.h"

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

// The restore's run, in the window of a run from the command line.
class CRestoreRun : public CCommandLineRunWindow {
 public:
  CRestoreRun(IPassWindow& window, const CRunSetup& setup)
      : CCommandLineRunWindow(window, setup, kEndedByUserLine) {}

  int Run();

 private:
  // The search window opened for the restore, running with nothing chosen.
  void OpenWindow();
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
  BeginRun();
  RestartAnimation(*this);
  ClearResults(*this);
  if (!setup_.logFolder.empty()) OpenPassLog(setup_.logFolder);
  WriteLogLine(*this, LogStartLine(setup_.versionText));
  WriteLogLine(*this, "Restore from " + setup_.commandLine.backupFolder);
  WriteLogLine(*this, std::string());
  try {
    PumpYieldToUi(*this);
    RestoreBackup(setup_.commandLine.backupFolder);
  } catch (const CEndAfterUnwinding& end) {
    end.window->ShutDownAndExit(end.code);
  }

  FlushResults(*this);
  StopAnimation(*this);
  const std::string summary = RestoreSummary(g_pass.failedCount);
  WriteLogLine(*this, summary);
  CRunOutcome outcome;
  outcome.kind = RunKind::kRestore;
  outcome.failures = g_pass.failedCount;
  const int exitCode = EndRun(summary, ExitCodeForRun(outcome));
  g_ui = previousUi;
  return exitCode;
}

}  // namespace

int RunRestore(IPassWindow& window, const CRunSetup& setup) {
  CRestoreRun run(window, setup);
  return run.Run();
}
