#include "app/command_line.h"

#include <algorithm>
#include <cstddef>

namespace {

enum class Switch {
  kNone,
  kSearch,
  kRemove,
  kRestore,
  kPartial,
  kComplete,
  kFiles,
  kDeep,
  kQuiet,
  kLog,
  kAllUsers,
  // The fleet summary.
  kSummary,
  kOut,
  kReport
};

struct SwitchName {
  Switch id;
  const char* name;   // lower case, without the leading '/' or '-'
  const char* value;  // what the switch's value is called, or null when it takes none
};

constexpr SwitchName kSwitches[] = {
    {Switch::kSearch, "search", nullptr},
    {Switch::kRemove, "remove", nullptr},
    {Switch::kRestore, "restore", "a backup folder"},
    {Switch::kPartial, "partial", nullptr},
    {Switch::kComplete, "complete", nullptr},
    {Switch::kFiles, "files", nullptr},
    {Switch::kDeep, "deep", nullptr},
    {Switch::kQuiet, "quiet", nullptr},
    {Switch::kLog, "log", "a folder"},
    {Switch::kReport, "report", "a file"},
    {Switch::kAllUsers, "allusers", nullptr},
    {Switch::kSummary, "summary", "a folder"},
    {Switch::kOut, "out", "a file"},
};

const SwitchName& NameOf(Switch id) {
  for (const SwitchName& entry : kSwitches) {
    if (entry.id == id) return entry;
  }
  return kSwitches[0];  // not reached: every switch has its entry
}

std::string Shown(Switch id) { return std::string("/") + NameOf(id).name; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The switch an argument names, or kNone when it is not one of the tool's switches.
Switch SwitchOf(const std::string& argument) {
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return Switch::kNone;
  std::string name;
  for (std::size_t i = 1; i < argument.size(); ++i) name += LowerAscii(argument[i]);
  for (const SwitchName& entry : kSwitches) {
    if (name == entry.name) return entry.id;
  }
  return Switch::kNone;
}

// True when a path value holds a character that no file or folder name can hold: a quote (the
// system's splitting turns `\"` at a value's end into one, so `/log "C:\Logs\" /report x` gives
// /log everything up to the end of the line), <, >, |, the wildcards * and ?, or a control
// character. Such a value would name something other than what was meant.
bool HasCharacterNoPathHolds(const std::string& value) {
  for (const char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?') return true;
  }
  return false;
}

bool LooksLikeSwitch(const std::string& argument) {
  return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

// The switches seen so far, each with its value; a switch seen twice is refused on the way.
struct Seen {
  bool given[static_cast<int>(Switch::kReport) + 1] = {};
  std::string value[static_cast<int>(Switch::kReport) + 1];

  bool Has(Switch id) const { return given[static_cast<int>(id)]; }
  const std::string& ValueOf(Switch id) const { return value[static_cast<int>(id)]; }
};

// The refusal of the arguments with error, with /quiet and /log's folder as far as they can be
// read.
CCommandLineParse Refuse(const std::vector<std::string>& arguments,
                         const std::vector<std::size_t>& inexact, const std::string& error) {
  CCommandLineParse parse;
  parse.error = error;
  bool logSeen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Switch id = SwitchOf(arguments[i]);
    if (id == Switch::kQuiet) parse.commandLine.quiet = true;
    if (id == Switch::kSummary) {
      parse.commandLine.mode = CCommandLine::Mode::kSummary;
      parse.commandLine.quiet = true;
    }
    if (id != Switch::kLog || logSeen) continue;
    logSeen = true;
    if (i + 1 < arguments.size() && !arguments[i + 1].empty() &&
        SwitchOf(arguments[i + 1]) == Switch::kNone &&
        std::find(inexact.begin(), inexact.end(), i + 1) == inexact.end() &&
        !HasCharacterNoPathHolds(arguments[i + 1])) {
      parse.commandLine.logFolder = arguments[i + 1];
    }
  }
  return parse;
}

// Reads the arguments into seen; the error text, or empty when each argument was understood.
std::string ReadArguments(const std::vector<std::string>& arguments, Seen* seen) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const Switch id = SwitchOf(argument);
    if (id == Switch::kNone) {
      if (LooksLikeSwitch(argument)) return "Unknown switch " + argument + ".";
      return "Unexpected argument \"" + argument + "\".";
    }
    if (seen->Has(id)) return Shown(id) + " is given twice.";
    seen->given[static_cast<int>(id)] = true;
    const char* valueName = NameOf(id).value;
    if (valueName == nullptr) continue;
    if (i + 1 == arguments.size() || arguments[i + 1].empty() ||
        SwitchOf(arguments[i + 1]) != Switch::kNone) {
      return Shown(id) + " needs " + valueName + ".";
    }
    const std::string& value = arguments[++i];
    if (HasCharacterNoPathHolds(value)) {
      return "The value of " + Shown(id) +
             " has a character that a path cannot hold (\", <, >, |, *, ? or a control "
             "character).";
    }
    seen->value[static_cast<int>(id)] = value;
  }
  return std::string();
}

// The error text when the switches seen with /summary do not form its form, or empty.
std::string CheckSummaryCombination(const Seen& seen) {
  for (const Switch id : {Switch::kSearch, Switch::kRemove, Switch::kRestore, Switch::kPartial,
                          Switch::kComplete, Switch::kFiles, Switch::kDeep, Switch::kAllUsers,
                          Switch::kLog, Switch::kReport}) {
    if (seen.Has(id)) return Shown(id) + " does not go with /summary.";
  }
  if (!seen.Has(Switch::kOut)) return "/summary needs /out.";
  return std::string();
}

// The error text when the switches seen do not form one of the two forms, or empty.
std::string CheckCombination(const Seen& seen) {
  if (seen.Has(Switch::kSummary)) return CheckSummaryCombination(seen);
  if (seen.Has(Switch::kOut)) return "/out goes only with /summary.";
  const int modes =
      seen.Has(Switch::kSearch) + seen.Has(Switch::kRemove) + seen.Has(Switch::kRestore);
  if (modes == 0) return "One of /search, /remove and /restore is needed.";
  if (modes > 1) return "Only one of /search, /remove and /restore can be given.";
  if (seen.Has(Switch::kPartial) && seen.Has(Switch::kComplete)) {
    return "Only one of /partial and /complete can be given.";
  }
  if (seen.Has(Switch::kRestore)) {
    for (const Switch id : {Switch::kPartial, Switch::kComplete, Switch::kFiles, Switch::kDeep,
                            Switch::kAllUsers}) {
      if (seen.Has(id)) return Shown(id) + " does not go with /restore.";
    }
  }
  if (seen.Has(Switch::kRemove) && !seen.Has(Switch::kPartial) && !seen.Has(Switch::kComplete)) {
    return "/remove needs /partial or /complete.";
  }
  return std::string();
}

}  // namespace

CCommandLineParse ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<std::size_t>& inexact) {
  CCommandLineParse parse;
  if (arguments.empty()) {
    parse.valid = true;  // the window, as without a command line
    return parse;
  }
  if (!inexact.empty()) {
    return Refuse(arguments, inexact,
                  "The argument \"" + arguments[inexact.front()] +
                      "\" has a character that the system's code page cannot hold.");
  }
  Seen seen;
  std::string error = ReadArguments(arguments, &seen);
  if (error.empty()) error = CheckCombination(seen);
  if (!error.empty()) return Refuse(arguments, inexact, error);

  CCommandLine& line = parse.commandLine;
  if (seen.Has(Switch::kSummary)) {
    line.mode = CCommandLine::Mode::kSummary;
    line.summaryFolder = seen.ValueOf(Switch::kSummary);
    line.outFile = seen.ValueOf(Switch::kOut);
    line.quiet = true;  // the summary has no window
    parse.valid = true;
    return parse;
  }
  if (seen.Has(Switch::kRestore)) {
    line.mode = CCommandLine::Mode::kRestore;
    line.backupFolder = seen.ValueOf(Switch::kRestore);
  } else {
    line.mode = CCommandLine::Mode::kPass;
    line.options.passMode = seen.Has(Switch::kRemove) ? PassMode::kRemove : PassMode::kSearch;
    line.options.removalType =
        seen.Has(Switch::kPartial) ? RemovalType::kPartial : RemovalType::kComplete;
    line.options.whatToRemove =
        seen.Has(Switch::kFiles) ? WhatToRemove::kFilesToo : WhatToRemove::kRegistryOnly;
    line.options.deepScan = seen.Has(Switch::kDeep);
    line.allUsers = seen.Has(Switch::kAllUsers);
  }
  line.quiet = seen.Has(Switch::kQuiet);
  line.logFolder = seen.ValueOf(Switch::kLog);
  line.reportFile = seen.ValueOf(Switch::kReport);
  parse.valid = true;
  return parse;
}

std::string CommandLineUsageText() {
  return "Usage:\n"
         "  QZRemove.exe /search|/remove [/partial|/complete] [/files] [/deep] [/allusers]\n"
         "               [/quiet] [/log <folder>] [/report <file>]\n"
         "  QZRemove.exe /restore <backup folder> [/quiet] [/log <folder>] [/report <file>]\n"
         "  QZRemove.exe /summary <folder> /out <file>\n"
         "\n"
         "  /search     search and report only\n"
         "  /remove     really remove; no confirmation is asked\n"
         "  /partial    partial removal: keep the user's settings for a reinstallation\n"
         "  /complete   complete removal\n"
         "              (/remove needs one of the two; /search searches as for /complete\n"
         "              unless /partial is given)\n"
         "  /files      application files and folders too (without it: registry entries,\n"
         "              installer files and shortcuts only)\n"
         "  /deep       also scan the whole registry for keys and values that still name\n"
         "              the product\n"
         "  /allusers   every user's profile on the machine, not only the user the tool\n"
         "              runs as (a run as the local system account always covers every user)\n"
         "  /restore    put back what a removal saved in <backup folder>\n"
         "  /quiet      no window and no message box; the report lines also go to the\n"
         "              console the tool was started from\n"
         "  /log        keep the log QZRemove.txt in <folder> (created when missing)\n"
         "  /report     write a JSON report of the run to <file>\n"
         "  /summary    summarise the reports (*.json) in <folder> and below it, one state\n"
         "              per computer, into <file>.html and <file>.csv (no window)\n"
         "Switches begin with / or -, in any letter case, each at most once.\n"
         "Without arguments the search window opens as usual.\n"
         "\n"
         "Exit codes:\n"
         "  0      removal or restore: nothing failed; search: no trace found\n"
         "  1      search: traces found (the log and report list them);\n"
         "         without arguments: the window was closed\n"
         "  1602   the window was closed before the pass was complete\n"
         "  1603   removal or restore: at least one item could not be removed or restored\n"
         "  3010   removal: nothing else failed, but files are removed at the next restart\n"
         "  1618   another instance of the tool is running\n"
         "  1622   the log's folder cannot be made or cannot be trusted\n"
         "  87     invalid command line\n"
         "  /summary: 0 when every computer is clean or cleaned, 1 when any is not (or\n"
         "  no report was found), 1603 when the folder cannot be read or the summary\n"
         "  cannot be written\n";
}
