// The stage table of a pass, the pass loop that runs a given table, and the single pass of a run
// from the command line.
//
// The tool runs kPassStages; RunPassLoop and RunSinglePass take the table as an argument so that
// the order of the stages and the rule for the deep scan can be checked with procedures of one's
// own.
#pragma once

#include <array>
#include <string>

#include "app/pass_window.h"
#include "app/run_setup.h"

using StageProcedure = void (*)();

// Stages 0..9 in the order a pass runs them; stage 9 only when the pass's deep-scan flag is set.
using StageTable = std::array<StageProcedure, 10>;

extern const StageTable kPassStages;

// The tool's spine without a command line: start-up (reads the three folders, creates the window,
// title with versionText, status line, icon, About menu item), waits for Start, then the endless
// loop of passes, each started by the Start button, running the given stage table. Installs the
// IPassUi that the stages use. Never returns: the process ends inside the pump
// (window.ShutDownAndExit(1)).
[[noreturn]] void RunPassLoop(IPassWindow& window, const std::string& versionText,
                              const StageTable& stages);

// Exactly one pass with the command line's choices (setup.commandLine, mode kPass), and its exit
// code (exit_code.h). The pass is the window's pass, line for line and in the same log, with these
// differences: the choices are set on the window (StartCommandLinePass) and no confirmation is
// asked; every reported item is kept with its stage for the report.
// When the pass ends, the summary goes to the log, the report (when /report asked for one) is
// written, the log is closed, and then the summary is shown (a box, or the console with /quiet),
// followed by the line that tells why the report could not be written, if it could not. Then the
// window stays until it is closed (EndCommandLinePass, AwaitClose); without a window RunSinglePass
// returns at once.
//
// A close (or quit) that ends the tool inside the pump during the pass writes "The window was
// closed before the pass was complete." to the log and the report with the items so far, and ends
// the process with kExitUserCancelled.
int RunSinglePass(IPassWindow& window, const CRunSetup& setup, const StageTable& stages);
