#include "app/command_line_run.h"

#include <new>

#include "app/command_line.h"
#include "app/exit_code.h"
#include "app/fleet_summary_run.h"
#include "app/restore_run.h"
#include "app/results_log.h"
#include "app/run_folders.h"
#include "app/run_setup.h"
#include "engine/folders/own_folders.h"

namespace {

// The log's folder for the run, made with the tool's own descriptor and checked; empty when there
// is none. When it cannot be made or trusted, the line that says so is shown, *refused is set and
// the empty text returned.
std::string PrepareLogFolder(IPassWindow& window, const std::string& logSwitchFolder,
                             bool localSystem, bool* refused) {
  const std::string folder = CommandLineLogFolder(logSwitchFolder, localSystem);
  if (folder.empty()) return folder;
  const std::string problem = PrepareOwnFolder(folder, "log folder");
  if (!problem.empty()) {
    window.ShowMessage(problem, false);
    if (refused != nullptr) *refused = true;
    return std::string();
  }
  return folder;
}

// path as a full path, the empty text as it is (the default).
std::string FullPathOf(IRunSystem& system, const std::string& path) {
  return path.empty() ? path : system.FullPath(path);
}

int RefuseCommandLine(const CCommandLineParse& parse, IRunSystem& system,
                      const std::string& versionText) {
  const bool quiet = parse.commandLine.quiet;
  IPassWindow& window = system.Window(quiet);
  const std::string text = parse.error + "\n\n" + CommandLineUsageText();
  if (quiet) {
    const std::string folder =
        PrepareLogFolder(window, FullPathOf(system, parse.commandLine.logFolder),
                         system.IsLocalSystemAccount(), nullptr);
    StartLogRun();
    if (!folder.empty()) OpenPassLog(folder);
    WriteLogLine(window, LogStartLine(versionText));
    WriteLogLine(window, text);
    ClosePassLog();
  }
  window.ShowMessage(text, false);
  return kExitInvalidCommandLine;
}

// The end of a run that ran out of memory: its line on the console or in a box, and in the log
// when one is open. Each step may fail for want of memory in turn; what can be shown is.
int EndOutOfMemory(IRunSystem& system, bool quiet) {
  try {
    IPassWindow& window = system.Window(quiet);
    try {
      WriteLogLine(window, kOutOfMemoryLine);
    } catch (const std::bad_alloc&) {
    }
    ClosePassLog();
    window.ShowMessage(kOutOfMemoryLine, false);
  } catch (const std::bad_alloc&) {
  }
  return kExitFailure;
}

int RunToolOnce(const std::vector<std::string>& arguments, IRunSystem& system,
                const std::string& versionText, const StageTable& stages,
                const std::vector<std::size_t>& inexact, bool* quietRun) {
  // Reading the arguments touches nothing; the lock comes before anything that does.
  const CCommandLineParse parse = ParseCommandLine(arguments, inexact);
  const bool quiet = parse.commandLine.quiet;
  *quietRun = quiet;
  // The fleet summary reads reports and writes its own two files, nothing a pass touches: it
  // runs without the lock, the log and the window (app/fleet_summary_run.h).
  if (parse.commandLine.mode == CCommandLine::Mode::kSummary) {
    return RunFleetSummaryCommand(parse, system, versionText);
  }
  if (!system.TakeInstanceLock()) {
    system.Window(quiet).ShowMessage(kAlreadyRunningMessage, false);
    return kExitAlreadyRunning;
  }
  if (!parse.valid) return RefuseCommandLine(parse, system, versionText);
  const CCommandLine& commandLine = parse.commandLine;
  if (commandLine.mode == CCommandLine::Mode::kWindow) {
    RunPassLoop(system.Window(false), versionText, stages);
  }

  IPassWindow& window = system.Window(quiet);
  CRunSetup setup;
  setup.commandLine = commandLine;
  setup.commandLine.logFolder = FullPathOf(system, commandLine.logFolder);
  setup.commandLine.reportFile = FullPathOf(system, commandLine.reportFile);
  setup.commandLine.backupFolder = FullPathOf(system, commandLine.backupFolder);
  setup.versionText = versionText;
  setup.computerName = system.ComputerName();
  setup.userName = system.UserName();
  bool logRefused = false;
  setup.logFolder = PrepareLogFolder(window, setup.commandLine.logFolder,
                                     system.IsLocalSystemAccount(), &logRefused);
  // Nothing is searched, removed or restored without the log the run was asked to keep.
  if (logRefused) return kExitLogFolder;
  if (commandLine.mode == CCommandLine::Mode::kRestore) return RunRestore(window, setup);
  return RunSinglePass(window, setup, stages);
}

}  // namespace

int RunTool(const std::vector<std::string>& arguments, IRunSystem& system,
            const std::string& versionText, const StageTable& stages,
            const std::vector<std::size_t>& inexact) {
  bool quiet = false;
  try {
    return RunToolOnce(arguments, system, versionText, stages, inexact, &quiet);
  } catch (const std::bad_alloc&) {
    return EndOutOfMemory(system, quiet);
  }
}
