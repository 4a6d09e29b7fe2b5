// The restore of what a removal saved (/restore <backup folder>): engine/backup/restore.h's restore
// run as a pass from the command line runs.
#pragma once

#include "app/pass_window.h"
#include "app/run_setup.h"

// Opens the search window (title, icon, About item) with nothing chosen, the option buttons and
// Start disabled (StartCommandLineRestore), and restores the backup at once: the log gets its
// separator, the start line, "Restore from <folder>" and an empty line, then every line of the
// restore goes to the log and the results pane, and the summary "Restore complete" (with
// "\n<n> items could not be restored" when items failed) ends the log and shows in a box. The
// report, when /report asked for one, lists every item with outcome "restored" or "failed" (the
// unreadable backup as kind "backup"). Then the window stays until it is closed
// (EndCommandLinePass, AwaitClose); with /quiet there is no window and everything shown goes to
// the console. Returns kExitSuccess when nothing failed, else kExitFailure; a window closed before
// the summary ends the process with kExitUserCancelled after the log line "The window was closed
// before the restore was complete." and the report.
int RunRestore(IPassWindow& window, const CRunSetup& setup);
