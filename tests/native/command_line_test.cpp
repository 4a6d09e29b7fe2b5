#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;
using Mode = CCommandLine::Mode;

std::string Joined(const Args& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "[" + argument + "]";
  return text;
}

TEST(CommandLine, AcceptsBothFormsAndSetsTheChoices) {
  struct Case {
    Args arguments;
    Mode mode;
    RemovalType removalType;  // -1, 0 partial, 1 complete
    WhatToRemove whatToRemove;
    PassMode passMode;
    bool deepScan;
    bool quiet;
    const char* logFolder;
    const char* reportFile;
    const char* backupFolder;
  } cases[] = {
      {{}, Mode::kWindow, RemovalType::kNone, WhatToRemove::kNone, PassMode::kNone, false, false,
       "", "", ""},
      // /search alone: complete removal, registry, installer files and shortcuts only.
      {{"/search"}, Mode::kPass, RemovalType::kComplete, WhatToRemove::kRegistryOnly,
       PassMode::kSearch, false, false, "", "", ""},
      {{"/search", "/partial"}, Mode::kPass, RemovalType::kPartial, WhatToRemove::kRegistryOnly,
       PassMode::kSearch, false, false, "", "", ""},
      {{"/remove", "/complete"}, Mode::kPass, RemovalType::kComplete, WhatToRemove::kRegistryOnly,
       PassMode::kRemove, false, false, "", "", ""},
      {{"/remove", "/partial", "/files", "/deep", "/quiet", "/log", "C:\\Logs", "/report",
        "C:\\Logs\\run.json"},
       Mode::kPass, RemovalType::kPartial, WhatToRemove::kFilesToo, PassMode::kRemove, true, true,
       "C:\\Logs", "C:\\Logs\\run.json", ""},
      // Any order, '-' for '/', any letter case; values keep theirs.
      {{"-QUIET", "-Report", "R.json", "-Files", "/Complete", "-ReMoVe"},
       Mode::kPass, RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove, false, true,
       "", "R.json", ""},
      {{"/restore", "D:\\Backup\\QZ 1"},
       Mode::kRestore, RemovalType::kNone, WhatToRemove::kNone, PassMode::kNone, false, false, "",
       "", "D:\\Backup\\QZ 1"},
      {{"/Quiet", "-restore", "D:\\B", "/log", "L", "/report", "r.json"},
       Mode::kRestore, RemovalType::kNone, WhatToRemove::kNone, PassMode::kNone, false, true, "L",
       "r.json", "D:\\B"},
      // A value may begin with '-' or '/' when it is not one of the tool's switches.
      {{"/search", "/log", "-old logs", "/report", "/tmp/x.json"},
       Mode::kPass, RemovalType::kComplete, WhatToRemove::kRegistryOnly, PassMode::kSearch, false,
       false, "-old logs", "/tmp/x.json", ""},
      {{"/restore", "-"}, Mode::kRestore, RemovalType::kNone, WhatToRemove::kNone, PassMode::kNone,
       false, false, "", "", "-"},
      // Any character that a path can hold, bytes of the code page's upper half included.
      {{"/search", "/log", "C:\\L & L's (1) #2; caf\xE9", "/report", "\\\\srv\\s$\\r.json"},
       Mode::kPass, RemovalType::kComplete, WhatToRemove::kRegistryOnly, PassMode::kSearch, false,
       false, "C:\\L & L's (1) #2; caf\xE9", "\\\\srv\\s$\\r.json", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CCommandLineParse parse = ParseCommandLine(c.arguments);
    ASSERT_TRUE(parse.valid) << parse.error;
    const CCommandLine& line = parse.commandLine;
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.options.removalType, c.removalType);
    EXPECT_EQ(line.options.whatToRemove, c.whatToRemove);
    EXPECT_EQ(line.options.passMode, c.passMode);
    EXPECT_EQ(line.options.deepScan, c.deepScan);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.logFolder, c.logFolder);
    EXPECT_EQ(line.reportFile, c.reportFile);
    EXPECT_EQ(line.backupFolder, c.backupFolder);
  }
}

TEST(CommandLine, AllUsersCoversEveryProfileInAPass) {
  const struct {
    Args arguments;
    bool allUsers;
  } cases[] = {
      {{"/search"}, false},
      {{"/search", "/allusers", "/quiet"}, true},
      {{"-ALLUSERS", "/remove", "/complete", "/files"}, true},
      {{"/restore", "D:\\B"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CCommandLineParse parse = ParseCommandLine(c.arguments);
    ASSERT_TRUE(parse.valid) << parse.error;
    EXPECT_EQ(parse.commandLine.allUsers, c.allUsers);
  }
  EXPECT_NE(CommandLineUsageText().find("/allusers"), std::string::npos);
}

TEST(CommandLine, RefusesWhatIsNotOneOfTheForms) {
  struct Case {
    Args arguments;
    const char* error;
    // The arguments that are only the nearest ANSI form of what was given.
    std::vector<std::size_t> inexact = {};
  } cases[] = {
      // Unknown words.
      {{"/search", "/everything"}, "Unknown switch /everything."},
      {{"/search", "--quiet"}, "Unknown switch --quiet."},
      {{"/search", "/"}, "Unknown switch /."},
      {{"search"}, "Unexpected argument \"search\"."},
      {{"/search", "C:\\Logs"}, "Unexpected argument \"C:\\Logs\"."},
      {{"/search", ""}, "Unexpected argument \"\"."},
      // The mode: missing or doubled.
      {{"/quiet"}, "One of /search, /remove and /restore is needed."},
      {{"/partial", "/files"}, "One of /search, /remove and /restore is needed."},
      {{"/search", "/remove", "/complete"},
       "Only one of /search, /remove and /restore can be given."},
      {{"/remove", "/partial", "/restore", "D:\\B"},
       "Only one of /search, /remove and /restore can be given."},
      // The removal type: missing with /remove, doubled, or with /restore.
      {{"/remove"}, "/remove needs /partial or /complete."},
      {{"/remove", "/files", "/deep"}, "/remove needs /partial or /complete."},
      {{"/search", "/partial", "/complete"}, "Only one of /partial and /complete can be given."},
      {{"/restore", "D:\\B", "/complete"}, "/complete does not go with /restore."},
      {{"/restore", "D:\\B", "/files"}, "/files does not go with /restore."},
      {{"/restore", "D:\\B", "/deep"}, "/deep does not go with /restore."},
      {{"/restore", "D:\\B", "/allusers"}, "/allusers does not go with /restore."},
      {{"/search", "/allusers", "-AllUsers"}, "/allusers is given twice."},
      // A switch given twice, in any spelling.
      {{"/search", "/search"}, "/search is given twice."},
      {{"/search", "/deep", "-DEEP"}, "/deep is given twice."},
      {{"/remove", "/partial", "/partial"}, "/partial is given twice."},
      {{"/search", "/quiet", "/Quiet"}, "/quiet is given twice."},
      {{"/search", "/log", "A", "/log", "B"}, "/log is given twice."},
      {{"/search", "/report", "a.json", "-report", "b.json"}, "/report is given twice."},
      // A value missing at the end, empty, or taken by the next switch.
      {{"/search", "/log"}, "/log needs a folder."},
      {{"/search", "/report"}, "/report needs a file."},
      {{"/restore"}, "/restore needs a backup folder."},
      {{"/search", "/log", ""}, "/log needs a folder."},
      {{"/search", "/log", "/quiet"}, "/log needs a folder."},
      {{"/search", "/report", "-Log", "L"}, "/report needs a file."},
      {{"/restore", "/quiet"}, "/restore needs a backup folder."},
      // A path value with a character that no path can hold. The quoted folder that ends in a
      // backslash: the system's splitting gives /log the rest of the line.
      {{"/search", "/log", "C:\\Logs\" /report x.json"},
       "The value of /log has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/search", "/report", "C:\\R<1>.json"},
       "The value of /report has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/restore", "D:\\QZRemove Backup\\*"},
       "The value of /restore has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/search", "/log", "C:\\L|x"},
       "The value of /log has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/search", "/log", "C:\\L?"},
       "The value of /log has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/search", "/log", "C:\\L\nx"},
       "The value of /log has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/search", "/log", "C:\\L\x1F"},
       "The value of /log has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      {{"/search", "/log", "C:\\L\x7F"},
       "The value of /log has a character that a path cannot hold (\", <, >, |, *, ? or a "
       "control character)."},
      // A character the code page cannot hold, in a valid command line or a refused one.
      {{"/restore", "D:\\B?ckup"},
       "The argument \"D:\\B?ckup\" has a character that the system's code page cannot hold.",
       {1}},
      {{"/search", "/bogus", "/log", "C:\\L?gs"},
       "The argument \"C:\\L?gs\" has a character that the system's code page cannot hold.",
       {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CCommandLineParse parse = ParseCommandLine(c.arguments, c.inexact);
    EXPECT_FALSE(parse.valid);
    EXPECT_EQ(parse.error, c.error);
  }
}

// A refused command line is told on the console and in the log when /quiet is among the
// arguments, in the /log folder when one can be read.
TEST(CommandLine, ARefusalKeepsQuietAndTheLogFolder) {
  struct Case {
    Args arguments;
    bool quiet;
    const char* logFolder;
    std::vector<std::size_t> inexact = {};
  } cases[] = {
      {{"/bogus", "/quiet"}, true, ""},  // /quiet after the argument that was refused
      {{"/search", "/log", "C:\\L", "/bogus", "-QUIET"}, true, "C:\\L"},
      {{"/log", "C:\\L"}, false, "C:\\L"},
      {{"/search", "/log", "/quiet"}, true, ""},  // /quiet is a switch, not /log's folder
      {{"/search", "/log", "", "/quiet", "/quiet"}, true, ""},
      {{"/search", "/log", "A", "/log", "B"}, false, "A"},
      {{"/search", "/log"}, false, ""},
      {{"/search", "--quiet", "/partial", "/complete"}, false, ""},
      // A log folder that no path can hold is not the refusal's either.
      {{"/search", "/quiet", "/log", "C:\\Logs\" /report x.json"}, true, ""},
      {{"/search", "/bogus", "/log", "C:\\L\tx"}, false, ""},
      // A log folder the code page cannot hold is not the refusal's: it would be another folder.
      {{"/search", "/quiet", "/log", "C:\\L?gs"}, true, "", {3}},
      {{"/search", "/quiet", "/log", "C:\\L", "/report", "C:\\R?.json"}, true, "C:\\L", {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    const CCommandLineParse parse = ParseCommandLine(c.arguments, c.inexact);
    ASSERT_FALSE(parse.valid);
    EXPECT_EQ(parse.commandLine.quiet, c.quiet);
    EXPECT_EQ(parse.commandLine.logFolder, c.logFolder);
  }
}

}  // namespace
