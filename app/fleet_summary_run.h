// The fleet summary as a run of the tool (/summary <folder> /out <file>): no window, its lines on
// the console as with /quiet.
//
// It reads the reports (app/fleet_summary.h), writes <file>.html and <file>.csv
// (app/fleet_page.h), each as the run report is written: completely into a new file of a name no
// one can foresee beside it, written through to the disk, then put in place of an earlier one in
// one step, so a reader never sees half a page and a link at the name is replaced, not followed.
// The output's folder is made when missing, with the tool's own descriptor, and an existing one is
// written into only when it can be trusted, as a report's.
//
// It takes no one-instance lock and keeps no log: it reads no registry and no other run's files
// but the reports, and writes only its two files, so it may run while a pass runs (on the
// administrator's own computer, say) and leaves that pass's log alone.
//
// Console (ANSI, one line each): "Summary of <folder>: <m> computers from <n> reports"
// (singular for one), the number
// of computers in each state ("  failed: 2", ...), one line per unreadable report ("Unreadable
// report <name> (<why>)"), then "Written: <file>.html and <file>.csv"; or the line that says what
// could not be done.
#pragma once

#include <string>

#include "app/command_line.h"
#include "app/command_line_run.h"

// The exit code: 0 when every computer is clean or cleaned; 1 when any is in another state, a
// report is unreadable or the folder holds no report at all (nothing then says the fleet is
// clean); 1603 when the folder cannot be read or a file cannot be written.
int RunFleetSummary(IPassWindow& console, const std::string& folder, const std::string& outFile,
                    const std::string& versionText);

// The summary from its parse (mode kSummary): a refused command line shows its error, an empty
// line and the usage text on the console and ends with kExitInvalidCommandLine; else the folder
// and the file are made full paths (IRunSystem::FullPath) and RunFleetSummary runs.
int RunFleetSummaryCommand(const CCommandLineParse& parse, IRunSystem& system,
                           const std::string& versionText);

// Writes bytes to path as the summary writes its files (see above). 0, or the errno of the step
// that failed; the temporary file is then removed again and an earlier file at path stays.
int WriteFleetFile(const std::string& path, const std::string& bytes);
