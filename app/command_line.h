// The tool's command line: the unattended mode for software distribution and IT departments.
//
//   QZRemove.exe /search|/remove [/partial|/complete] [/files] [/deep] [/allusers] [/quiet]
//                [/log <folder>] [/report <file>]
//   QZRemove.exe /restore <backup folder> [/quiet] [/log <folder>] [/report <file>]
//   QZRemove.exe /summary <folder> /out <file> [/quiet]
//
// Switches begin with '/' or '-' and are compared without regard to letter case; they may come in
// any order. Exactly one of /search, /remove and /restore is given. /partial or /complete chooses
// the partial or complete removal (one of them is required with /remove, /complete is the default
// with /search); /files adds the application files and folders; /deep adds the deep scan;
// /allusers covers every user's profile. None of these five goes with /restore. No switch may be
// given twice.
//
// /summary summarises the reports in a folder into <file>.html and <file>.csv (app/fleet_page.h).
// It always runs without a window (/quiet may be given, and changes nothing) and takes /out and
// nothing else; /out goes only with it.
//
// A switch that takes a value (/log, /report, /restore, /summary, /out) takes the next argument
// as it is, even when it begins with '-' or '/' (a folder may be called "-old"), unless that
// argument is itself one of the tool's switches: "/log /quiet" is a /log without its folder, not a
// folder called "/quiet". An empty value and a value missing at the end are refused as well, and so is a value
// that holds '"', '<', '>', '|', '*', '?' or a control character, which no path can hold (a
// quoted folder that ends in a backslash, `/log "C:\Logs\" /report x.json`, reaches the tool as
// one /log value `C:\Logs" /report x.json`).
//
// The arguments are those the system's command-line splitting gives (quotes removed), in the
// system's ANSI code page, without the program name. An argument with a character that the code
// page cannot hold is refused: its ANSI form would name another folder or file (a best-fit "o" for
// an "o" with a macron, or a '?' that a file search takes as a wildcard).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/pass/pass_state.h"

struct CCommandLine {
  enum class Mode {
    kWindow,   // no arguments: the search window as always
    kPass,     // /search or /remove: one pass with the choices in options
    kRestore,  // /restore: restore from backupFolder
    kSummary,  // /summary: summarise the reports in summaryFolder into outFile (.html, .csv)
  };
  Mode mode = Mode::kWindow;
  // kPass: removalType kPartial (/partial) or kComplete, whatToRemove kRegistryOnly or kFilesToo
  // (/files), passMode kSearch (/search) or kRemove (/remove), deepScan (/deep).
  // kWindow and kRestore: as RemovalOptions starts (every choice kNone).
  RemovalOptions options;
  bool quiet = false;
  bool allUsers = false;     // kPass: /allusers
  std::string logFolder;     // /log; empty: the default folder
  std::string reportFile;    // /report; empty: no report
  std::string backupFolder;  // /restore's folder; empty in the other modes
  // kSummary only: /summary's folder and /out's file (without ".html" and ".csv").
  std::string summaryFolder;
  std::string outFile;
};

struct CCommandLineParse {
  bool valid = false;
  // Valid: what the arguments ask for. Not valid: only quiet and logFolder, read from the
  // arguments as far as they can be, so that the refusal itself is told where the caller wants
  // it: quiet when any argument is the /quiet switch, logFolder the argument after the first /log
  // when that is there, not empty and not one of the switches. When /summary is among the
  // arguments, mode is kSummary and quiet is set: the summary's refusal, too, goes to the console
  // alone.
  CCommandLine commandLine;
  // Not valid only: one sentence that names what is wrong, e.g. "/log needs a folder."
  std::string error;
};

// inexact: the indexes of the arguments whose text is only the nearest ANSI form of what was
// given (Utf16ToAnsi returned false). Any such argument refuses the command line, and none of them
// is taken as the refusal's log folder.
CCommandLineParse ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<std::size_t>& inexact = {});

// How to call the tool, with its exit codes; lines end in "\n" (a message box shows them so, and a
// text-mode stream to the console or the log stores them as "\r\n"). A refused command line shows
// its error, an empty line and this text.
std::string CommandLineUsageText();
