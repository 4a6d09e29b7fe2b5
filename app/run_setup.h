// What a run from the command line knows before it starts, and the report it begins with.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/run_report.h"

struct CRunSetup {
  CCommandLine commandLine;     // mode kPass or kRestore, as the arguments asked
  std::string versionText;      // " V5.0 revision 1 x64 Edition", as the window's title ends
  std::string logFolder;        // the log's folder, made; empty: the run keeps no log
  std::string computerName;
  std::string userName;
};

// The report as far as the run knows it at startTime: version (without its leading blank),
// choices, computer and user; no entries, no backup, exit code 0.
CRunReport NewRunReport(const CRunSetup& setup, std::int64_t startTime);

// Writes the report to path, making its folder (and the folders above) first when missing, with
// the tool's own descriptor (engine/folders/own_folders.h). Returns the empty text when the report
// was written, else the line that tells why not: "The folder <folder> cannot be trusted (<reason>)"
// for an existing folder the tool may not write into, else
// "Unable to write the report <path> (errno <n>)".
std::string WriteRunReportAndTell(const CRunReport& report, const std::string& path);
