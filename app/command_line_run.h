// The tool from its arguments to its exit code: one instance at a time, the command line read and
// refused or followed, the log's folder made, and the run handed to the window loop, the single
// pass or the restore.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/pass_stages.h"
#include "app/pass_window.h"

// What a run needs from the system beyond the registry and the files (IPlatform): realised with
// Win32 calls in the tool, by a stand-in in native tests.
class IRunSystem {
 public:
  virtual ~IRunSystem() = default;
  // Takes the lock that lets one instance of the tool run at a time (with or without a window),
  // held until the process ends; false when another instance holds it.
  virtual bool TakeInstanceLock() = 0;
  // The process runs as the local system account (its token's user is S-1-5-18).
  virtual bool IsLocalSystemAccount() = 0;
  // path as a full path against the working directory (GetFullPathName), or path itself when it
  // cannot be made one. A relative /log, /report or /restore path then names the same place in the
  // log, the report and a backup's lines as at the start, whatever the working directory later is.
  virtual std::string FullPath(const std::string& path) = 0;
  virtual std::string ComputerName() = 0;
  virtual std::string UserName() = 0;
  // The search window, or for quiet the window without a window (quiet_window.h), which writes to
  // the console the tool was started from. Each is made at its first use and kept for the run.
  virtual IPassWindow& Window(bool quiet) = 0;
};

constexpr char kAlreadyRunningMessage[] = "The Quazium Removal Tool is already running.";

// The line of a run that ran out of memory (std::bad_alloc anywhere in it); it ends with
// kExitFailure (1603).
constexpr char kOutOfMemoryLine[] = "The Quazium Removal Tool ran out of memory and stopped.";

// Runs the tool for its arguments (without the program name, in the ANSI code page; inexact as for
// ParseCommandLine):
// 1. When another instance holds the lock, kAlreadyRunningMessage is shown (a box, or the console
//    when /quiet is among the arguments) and kExitAlreadyRunning returned; nothing else is done,
//    the log and the report are not touched.
// 2. A refused command line shows its error, an empty line and the usage text in a box; with
//    /quiet on the console and in the log instead (after the start line); kExitInvalidCommandLine.
// 3. Without arguments the window runs as always (RunPassLoop) and this never returns.
// 4. The /log, /report and /restore paths are made full paths (IRunSystem::FullPath).
// 5. /search and /remove run RunSinglePass, /restore RunRestore, with the log in
//    CommandLineLogFolder, made with its parents first, each with the tool's own descriptor
//    (engine/folders/own_folders.h). When it cannot be made ("Unable to create the log folder
//    <folder> (errno <n>)") or cannot be trusted ("The folder <folder> cannot be trusted
//    (<reason>)"), that line is shown and the run ends with kExitLogFolder before it searches,
//    removes or restores anything. (A refused command line still ends with kExitInvalidCommandLine,
//    without a log.)
// 5a. /summary runs RunFleetSummaryCommand (app/fleet_summary_run.h) before the lock is taken:
//    it touches nothing a pass touches, so it never waits for one nor keeps one from starting.
// 6. Memory running out anywhere in the run ends it: kOutOfMemoryLine on the console (or in a box)
//    and in the log when one is open, and kExitFailure; never an abort.
int RunTool(const std::vector<std::string>& arguments, IRunSystem& system,
            const std::string& versionText, const StageTable& stages,
            const std::vector<std::size_t>& inexact = {});
