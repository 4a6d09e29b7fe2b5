#include "app/pass_stages.h"

#include <cstdio>

#include "app/command_line_run_window.h"
#include "app/exit_code.h"
#include "app/pass_host.h"
#include "app/pump.h"
#include "app/results_log.h"
#include "app/run_setup.h"
#include "engine/backup/backup.h"
#include "engine/folders/shell_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "plan/stages.h"
#include "platform/platform.h"

const StageTable kPassStages = {
    RunStage0Preparation,
    RunStage1UninstallEntries,
    RunStage2WiseRepairEntries,
    RunStage3InstallerRegistrations,
    RunStage4SharedInstallerTrees,
    RunStage5Shortcuts,
    RunStage6FolderRegistrations,
    RunStage7ProgramListCache,
    RunStage8Settings,
    RunStage9DeepScan,
};

namespace {

// Whether the pass that ran last really removed; decides whether "Run removal again?" is asked.
bool g_lastPassWasRemoval = false;

const char kToolName[] = "The Quazium Removal Tool";
const char kConfirmQuestion[] =
    "Are you sure you want to remove The Quazium?\n\nA backup of everything removed is kept in the "
    "folder QZRemove Backup beside the log, and QZRemove.exe /restore puts it back.";
const char kApplicationFilesWarning[] =
    "If you have created any files in The Quazium's application folder such as custom web "
    "templates or local language files, they will be removed along with the application itself.  "
    "If you wish to retain these files, you should make backup copies before running this removal "
    "tool.\n\n";
const char kRunAgainQuestion[] = "Run removal again?";
const char kEndedByUserLine[] = "The window was closed before the pass was complete.";

// The option buttons whose captions a pass logs when they are selected, in this order.
constexpr int kOptionButtons[] = {kIdPartialRemoval,      kIdCompleteRemoval, kIdRegistryOnly,
                                  kIdApplicationFilesToo, kIdSearchOnly,      kIdReallyRemove};

void ReadStartupFacts(const std::string& versionText) {
  g_run.startupFacts.systemRootFolder = ReadRegistryPath(
      kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
  g_run.startupFacts.personalFolder =
      ReadRegistryPath(kHkeyCurrentUser, kShellFoldersKey, "Personal");
  g_run.startupFacts.appDataFolder =
      ReadRegistryPath(kHkeyCurrentUser, kShellFoldersKey, "AppData");
  g_run.startupFacts.versionText = versionText;
}

// The search window made and dressed.
void StartUp(IPassWindow& window, const std::string& versionText) {
  ReadStartupFacts(versionText);
  window.CreateSearchWindow();
  window.SetTitle(kToolName + versionText);
  window.SetStatusLine(std::string());
  window.SetAppIcon();
  window.InsertAboutMenuItem();
}

// Asks Yes/No; No returns the dialog to waiting and waits for the next Start. True when the
// answer was anything but No.
bool AskOrWait(IPassWindow& window, const std::string& question) {
  if (window.ShowMessage(question, true) != kIdNo) return true;
  window.ReturnToWaiting();
  PumpYieldToUi(window);
  return false;
}

// Confirmation of a really-remove pass, asked again after every declined question while the
// really-remove choice stays made.
void ConfirmRemoval(IPassWindow& window) {
  for (;;) {
    const RemovalOptions options = window.ReadOptions();
    if (options.passMode == PassMode::kSearch) return;
    std::string question = kConfirmQuestion;
    if (options.whatToRemove != WhatToRemove::kRegistryOnly)
      question = kApplicationFilesWarning + question;
    if (AskOrWait(window, question)) return;
  }
}

// "Run removal again?" after a really-remove pass, while the really-remove choice stays made.
void ConfirmRepeat(IPassWindow& window) {
  if (!g_lastPassWasRemoval) return;
  while (window.ReadOptions().passMode != PassMode::kSearch) {
    if (AskOrWait(window, kRunAgainQuestion)) return;
  }
}

// The start of a pass, up to and with stage 0: the log opened in logFolder (none when it is empty)
// with its start line, stage 0, and the captions of the selected option buttons.
void StartPass(IPassWindow& window, const StageTable& stages, CPassHostUi& host,
               const std::string& logFolder) {
  RestartAnimation(window);
  // A pass starts with every choice made; only kRemove makes it a removal.
  const bool reallyRemove = window.ReadOptions().passMode == PassMode::kRemove;
  g_lastPassWasRemoval = reallyRemove;
  g_workInProgress = reallyRemove;
  g_pass = CPassState{};
  g_run.backupRoot = BackupRootFor(logFolder);
  ClearResults(window);
  if (!logFolder.empty()) OpenPassLog(logFolder);
  WriteLogLine(window, LogStartLine(g_run.startupFacts.versionText));
  host.SetStage(0);
  stages[0]();
  for (const int id : kOptionButtons) {
    if (window.IsOptionButtonSelected(id)) WriteLogLine(window, window.OptionButtonCaption(id));
  }
  WriteLogLine(window, std::string());
  window.EnableOptionButtons(false);
  PumpYieldToUi(window);
}

std::string PassSummary(const RemovalOptions& options) {
  if (options.passMode == PassMode::kSearch) return "Search complete";
  std::string summary = "Removal complete";
  if (g_pass.failedCount != 0) {
    char line[64];
    std::snprintf(line, sizeof line, "\n%d items could not be removed",
                  static_cast<int>(g_pass.failedCount));
    summary += line;
  }
  // Files held open by a running program go at the next restart.
  if (g_pass.scheduledCount != 0) summary += "\nRestart the computer to finish the removal.";
  return summary;
}

// Stages 1 to 8, then stage 9 when deepScan is set, each with its number given to the host first;
// after the last item, the line that names the backup of what the pass removed, if it made one.
void RunStages(const StageTable& stages, CPassHostUi& host, bool deepScan) {
  for (int stage = 1; stage <= 8; ++stage) {
    host.SetStage(stage);
    stages[stage]();
  }
  if (deepScan) {
    host.SetStage(9);
    stages[9]();
  }
  const std::string backup = FinishPassBackup();
  if (!backup.empty()) AppendResult(kBackupLine + backup);
}

// The pane complete (before the summary box), the animation stopped, and the summary in the log;
// returns the summary.
std::string FinishPass(IPassWindow& window) {
  FlushResults(window);
  StopAnimation(window);
  const std::string summary = PassSummary(window.ReadOptions());
  WriteLogLine(window, summary);
  return summary;
}

void EndPass(IPassWindow& window) {
  const std::string summary = FinishPass(window);
  ClosePassLog();
  window.ShowMessage(summary, false);
  window.EnableOptionButtons(true);
  window.ReturnToWaiting();
  g_workInProgress = false;
  PumpYieldToUi(window);
}

// One pass from the command line, in the window of a run from the command line.
class CSinglePassRun : public CCommandLineRunWindow {
 public:
  CSinglePassRun(IPassWindow& window, const CRunSetup& setup)
      : CCommandLineRunWindow(window, setup, kEndedByUserLine) {}

  int Run(const StageTable& stages);

 private:
  int ExitCode() const;
};

int CSinglePassRun::Run(const StageTable& stages) {
  // A new run: nothing of an earlier run in this process carries over.
  g_lastPassWasRemoval = false;
  g_workInProgress = false;
  g_animationPhase = 0;
  StartLogRun();
  IPassUi* const previousUi = g_ui;
  g_ui = &host_;

  const RemovalOptions& choices = setup_.commandLine.options;
  StartUp(*this, setup_.versionText);
  StartCommandLinePass(choices);
  BeginRun();
  g_run.allUsers = setup_.commandLine.allUsers || g_platform->RunsAsLocalSystem();
  try {
    StartPass(*this, stages, host_, setup_.logFolder);
    RunStages(stages, host_, choices.deepScan);
  } catch (const CEndAfterUnwinding& end) {
    end.window->ShutDownAndExit(end.code);
  }

  const std::string summary = FinishPass(*this);
  const int exitCode = EndRun(summary, ExitCode());
  g_ui = previousUi;
  return exitCode;
}

int CSinglePassRun::ExitCode() const {
  CRunOutcome outcome;
  const bool removal = setup_.commandLine.options.passMode == PassMode::kRemove;
  outcome.kind = removal ? RunKind::kRemoval : RunKind::kSearch;
  outcome.failures = g_pass.failedCount;
  outcome.scheduled = g_pass.scheduledCount;
  for (const CStagedItem& staged : host_.Items()) {
    if (staged.item.outcome == ItemOutcome::kFound) ++outcome.found;
  }
  return ExitCodeForRun(outcome);
}

}  // namespace

void RunPassLoop(IPassWindow& window, const std::string& versionText, const StageTable& stages) {
  // A new run: nothing of an earlier run in this process carries over.
  g_lastPassWasRemoval = false;
  g_workInProgress = false;
  g_animationPhase = 0;
  StartLogRun();

  CPassHostUi hostUi(window);
  g_ui = &hostUi;

  StartUp(window, versionText);
  PumpYieldToUi(window);  // the dialog starts paused: this waits for Start
  bool deepScan = window.ReadOptions().deepScan;
  g_run.allUsers = false;  // the window covers the user it runs as
  for (;;) {
    ConfirmRemoval(window);
    try {
      StartPass(window, stages, hostUi, g_run.startupFacts.personalFolder);
      RunStages(stages, hostUi, deepScan);
    } catch (const CEndAfterUnwinding& end) {
      end.window->ShutDownAndExit(end.code);
    }
    EndPass(window);
    ConfirmRepeat(window);
    deepScan = window.ReadOptions().deepScan;
  }
}

int RunSinglePass(IPassWindow& window, const CRunSetup& setup, const StageTable& stages) {
  CSinglePassRun run(window, setup);
  return run.Run(stages);
}
