// Runs of the tool from the command line (RunTool, RunSinglePass, RunRestore) against the
// in-memory platform, with the scripted search window or the window without a window (/quiet), and
// stages of the test's own that report a given list of items.
#include "app/command_line_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/exit_code.h"
#include "app/pump.h"
#include "app/quiet_window.h"
#include "app/results_log.h"
#include "app/run_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/regfile/reg_file.h"
#include "engine/removal/removal.h"
#include "tests/native/expected_log.h"
#include "tests/support/memory_platform.h"
#include "tests/support/report_line.h"
#include "tests/support/saved_globals.h"
#include "tests/support/scripted_window.h"

namespace {

using Json = nlohmann::json;
using Args = std::vector<std::string>;

const char kVersion[] = " V5.0 revision 1 x64 Edition";
const char kStart[] = "Start The Quazium Removal Tool V5.0 revision 1 x64 Edition";
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kDocumentsLog[] = "C:\\Docs\\QZRemove.txt";
const char kReport[] = "C:\\Reports\\Run 1\\run.json";
const char kCloseQuestion[] = "Removal is not complete.  Are you sure you want to exit?";

// The items the test stages report: a kind and a path each.
struct CScriptedThing {
  ItemKind kind;
  const char* path;
};
constexpr CScriptedThing kKey = {ItemKind::kRegistryKey,
                                 "HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium"};
constexpr CScriptedThing kValue = {
    ItemKind::kRegistryValue,
    "HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open\\command\\"};
constexpr CScriptedThing kFile = {ItemKind::kFile,
                                  "C:\\Program Files (x86)\\The Quazium\\Quazapp.exe"};
constexpr CScriptedThing kFolder = {ItemKind::kFolder, "C:\\Program Files (x86)\\The Quazium"};

// The item as its lines name it: "registry key HKEY_...".
std::string ItemText(const CScriptedThing& thing) {
  return std::string(KindWord(thing.kind)) + " " + thing.path;
}

// An item a test stage reports: ReportItem(kind, path, detail, scheduled), or with deepFound the
// deep scan's ReportFound(kind, path).
struct ScriptedItem {
  int stage;
  CScriptedThing item;
  std::string detail;
  bool scheduled = false;
  bool deepFound = false;
};

// What the test stages do: the items they report, what else a test wants them to do, and the
// stages that ran.
struct StageScript {
  std::vector<ScriptedItem> items;
  std::function<void(int)> onStage;
  std::vector<int> stagesRun;
};
StageScript g_script;

template <int N>
void ScriptedStage() {
  g_script.stagesRun.push_back(N);
  for (const ScriptedItem& scripted : g_script.items) {
    if (scripted.stage != N) continue;
    if (scripted.deepFound) {
      ReportFound(scripted.item.kind, scripted.item.path);
    } else {
      ReportItem(scripted.item.kind, scripted.item.path, scripted.detail, scripted.scheduled);
    }
  }
  if (g_script.onStage) g_script.onStage(N);
  YieldToUi();
}

const StageTable kStages = {ScriptedStage<0>, ScriptedStage<1>, ScriptedStage<2>,
                            ScriptedStage<3>, ScriptedStage<4>, ScriptedStage<5>,
                            ScriptedStage<6>, ScriptedStage<7>, ScriptedStage<8>,
                            ScriptedStage<9>};

class CRecordingConsole : public IRunConsole {
 public:
  void Write(const std::string& text) override { this->text += text; }
  std::string text;
};

// The system of a test: a lock that is free or taken, the account, and the two windows, with a
// record of which of them the run asked for.
class CTestRunSystem : public IRunSystem {
 public:
  bool TakeInstanceLock() override {
    lockTaken = lockFree;
    return lockFree;
  }
  bool IsLocalSystemAccount() override { return localSystem; }
  // The working directory is C:\Work.
  std::string FullPath(const std::string& path) override {
    const bool full = (path.size() > 2 && path[1] == ':' && path[2] == '\\') ||
                      path.compare(0, 2, "\\\\") == 0;
    return full ? path : "C:\\Work\\" + path;
  }
  std::string ComputerName() override { return "PC-17"; }
  std::string UserName() override { return localSystem ? "SYSTEM" : "tester"; }
  IPassWindow& Window(bool isQuiet) override {
    if (isQuiet) {
      quietWindowUsed = true;
      return quiet;
    }
    searchWindowUsed = true;
    return window;
  }

  bool lockFree = true;
  bool lockTaken = false;
  bool localSystem = false;
  bool quietWindowUsed = false;
  bool searchWindowUsed = false;
  CScriptedWindow window;
  CRecordingConsole console;
  CQuietPassWindow quiet{&console, [] { return PumpTime{1173189909, 0}; }};
};

// The report lines of a log, read back into entries (stage 0); lines without the stamp (the rest
// of a text with line breaks) are skipped.
std::vector<CReportEntry> LogEntries(const std::string& log) {
  std::vector<CReportEntry> entries;
  const std::string prefix = std::string(kStamp) + ". ";
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 2;
    CReportEntry entry;
    if (StartsWith(line, prefix) && ParseReportLine(line.substr(prefix.size()), &entry)) {
      entries.push_back(entry);
    }
  }
  return entries;
}

std::string EntryText(const CReportEntry& entry) {
  return entry.kind + "|" + entry.path + "|" + entry.outcome + "|" + entry.detail + "|" +
         std::to_string(entry.stage);
}

// The report's entries as texts, with or without their stage numbers.
std::vector<std::string> ReportEntryTexts(const Json& report, bool withStage) {
  std::vector<std::string> texts;
  for (const Json& entry : report["entries"]) {
    CReportEntry read{entry["kind"], entry["path"], entry["outcome"], entry["detail"],
                      withStage ? entry["stage"].get<int>() : 0};
    texts.push_back(EntryText(read));
  }
  return texts;
}

std::vector<std::string> EntryTexts(const std::vector<CReportEntry>& entries) {
  std::vector<std::string> texts;
  for (const CReportEntry& entry : entries) texts.push_back(EntryText(entry));
  return texts;
}

// One case's own world, made the one way: a fresh in-memory platform (or a variant of it) with the
// documents folder C:\Docs, its own run system and stage script, installed for the case's scope.
// Its end closes a log the run left open on its own platform and puts the fixture's platform back,
// also when an ASSERT ends the case early.
template <class Platform = CMemoryPlatform>
class CCaseWorld {
 public:
  CCaseWorld() : previous_(g_platform) {
    platform.SetString(kHkeyCurrentUser, kShellFolders, "Personal", "C:\\Docs");
    platform.AddFolder("C:\\Docs");
    g_platform = &platform;
    g_script = StageScript();
  }
  ~CCaseWorld() {
    ClosePassLog();
    g_script = StageScript();
    g_platform = previous_;
  }
  CCaseWorld(const CCaseWorld&) = delete;
  CCaseWorld& operator=(const CCaseWorld&) = delete;

  Platform platform;
  CTestRunSystem system;

 private:
  IPlatform* previous_;
};

// Registry:
//   HKCU\...\Explorer\Shell Folders    Personal = C:\Docs
// Files:
//   C:\Docs\       (the log goes here unless /log says otherwise)
// Environment: ProgramData = C:\ProgramData
class CommandLineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    g_platform = &platform;
    g_script = StageScript();
    platform.SetString(kHkeyCurrentUser, kShellFolders, "Personal", "C:\\Docs");
    platform.AddFolder("C:\\Docs");
    platform.AddFolder("C:\\ProgramData");
    platform.SetEnvironment("ProgramData", "C:\\ProgramData");
  }
  void TearDown() override {
    ClosePassLog();  // a run that ended inside the pump leaves its log open, as the exit would
    g_script = StageScript();
    g_workInProgress = false;
  }

  // Runs the tool; the exit code, or the code the process ended with inside the pump, or -1 when
  // the window's script ran out.
  int Run(const Args& arguments) {
    try {
      return RunTool(arguments, system, kVersion, kStages);
    } catch (const CProcessExit& exit) {
      return exit.code;
    } catch (const CScriptEnded&) {
      return -1;
    }
  }

  std::string Contents(const std::string& path) {
    return platform.PathExists(path) ? platform.FileContents(path) : "<missing>";
  }

  Json Report(const std::string& path = kReport) {
    return platform.PathExists(path) ? Json::parse(platform.FileContents(path)) : Json();
  }

  CSavedGlobals saved_;
  CMemoryPlatform platform;
  CTestRunSystem system;
  std::vector<int>& stagesRun = g_script.stagesRun;
};

// A quiet pass of each kind: its exit code, the report's entries, count and code, and that the
// report says what the log says.
TEST_F(CommandLineRunTest, ExitCodeAndReportOfAQuietPass) {
  const std::string scheduled = "errno 13; removed at the next restart";
  struct Case {
    const char* name;
    Args arguments;
    std::vector<ScriptedItem> items;
    int exitCode;
    int failureCount;
  } cases[] = {
      {"search, nothing found", {"/search", "/quiet"}, {}, 0, 0},
      {"search, traces found",
       {"/search", "/files", "/quiet"},
       {{1, kKey, ""}, {5, kFile, ""}},
       1,
       0},
      {"search, only an item that could not be opened",
       {"/search", "/quiet"},
       {{3, kValue, "RegQueryValueEx returned 5"}},
       1,
       1},
      {"removal, nothing failed",
       {"/remove", "/complete", "/files", "/quiet"},
       {{1, kKey, ""}, {5, kFile, ""}, {6, kFolder, ""}},
       0,
       0},
      {"removal, a failure",
       {"/remove", "/partial", "/quiet"},
       {{1, kKey, ""}, {6, kFolder, "errno 41"}},
       1603,
       1},
      {"removal, a file for the next restart",
       {"/remove", "/complete", "/files", "/quiet"},
       {{1, kKey, ""}, {5, kFile, scheduled, true}},
       3010,
       1},
      {"removal, a file for the next restart and a failure",
       {"/remove", "/complete", "/files", "/quiet"},
       {{5, kFile, scheduled, true}, {8, kKey, "RegDeleteKey returned 5"}},
       1603,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    g_script.items = c.items;
    CTestRunSystem& runSystem = world.system;
    Args arguments = c.arguments;
    arguments.insert(arguments.end(), {"/report", kReport});

    const int exitCode = RunTool(arguments, runSystem, kVersion, kStages);

    EXPECT_EQ(exitCode, c.exitCode);
    ASSERT_TRUE(fresh.PathExists(kReport));
    const Json report = Json::parse(fresh.FileContents(kReport));
    EXPECT_EQ(report["exitCode"], c.exitCode);
    EXPECT_EQ(report["failureCount"], c.failureCount);
    EXPECT_EQ(report["entries"].size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size() && i < report["entries"].size(); ++i) {
      EXPECT_EQ(report["entries"][i]["stage"], c.items[i].stage);
    }
    EXPECT_EQ(ReportEntryTexts(report, false),
              EntryTexts(LogEntries(fresh.FileContents(kDocumentsLog))));
    EXPECT_FALSE(runSystem.searchWindowUsed);  // no window, so no box either
  }
}

// Which passes visit every user: /allusers, and every pass from the command line as the local
// system account, whose own HKEY_CURRENT_USER is no user's.
TEST_F(CommandLineRunTest, AllUsersByTheSwitchOrAsTheSystemAccount) {
  const struct {
    const char* account;
    Args arguments;
    bool allUsers;
  } cases[] = {
      {"S-1-5-21-0-0-0-1000", {"/search", "/quiet", "/log", "C:\\Docs"}, false},
      {"S-1-5-21-0-0-0-1000", {"/search", "/allusers", "/quiet", "/log", "C:\\Docs"}, true},
      {"S-1-5-18", {"/remove", "/complete", "/quiet", "/log", "C:\\Docs"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " " + c.arguments.front() + " " + c.arguments[1]);
    platform.SetRunningAccount(c.account);
    g_run.allUsers = !c.allUsers;
    EXPECT_NE(Run(c.arguments), kExitInvalidCommandLine);
    EXPECT_EQ(g_run.allUsers, c.allUsers);
  }
}

// Every entry carries the stage that reported it, the deep scan's lines stage 9; the report reads
// as the log does, entry by entry and in order.
TEST_F(CommandLineRunTest, EntriesCarryTheirStageAndSayWhatTheLogSays) {
  g_script.items = {
      {0, kKey, ""},
      {2, kValue, ""},
      {5, kFile, "errno 13"},
      {6, kFolder, ""},
      {9, {ItemKind::kRegistryKey, "HKEY_CURRENT_USER\\Software\\Classes\\QZ.Project"}, "", false, true},
  };
  const int exitCode =
      Run({"/remove", "/complete", "/files", "/deep", "/quiet", "/report", kReport});

  EXPECT_EQ(exitCode, kExitFailure);
  EXPECT_EQ(stagesRun, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const Json report = Report();
  EXPECT_EQ(ReportEntryTexts(report, true),
            (std::vector<std::string>{
                "registry key|HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium|removed||0",
                "registry value|HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open\\"
                "command\\|removed||2",
                "file|C:\\Program Files (x86)\\The Quazium\\Quazapp.exe|failed|errno 13|5",
                "folder|C:\\Program Files (x86)\\The Quazium|removed||6",
                "registry key|HKEY_CURRENT_USER\\Software\\Classes\\QZ.Project|found||9",
            }));
  EXPECT_EQ(ReportEntryTexts(report, false), EntryTexts(LogEntries(Contents(kDocumentsLog))));
  EXPECT_EQ(report["choices"]["mode"], "remove");
  EXPECT_EQ(report["choices"]["deepScan"], true);
  EXPECT_EQ(report["computerName"], "PC-17");
  EXPECT_EQ(report["userName"], "tester");
  EXPECT_EQ(report["toolVersion"], "V5.0 revision 1 x64 Edition");
  EXPECT_EQ(report["startTime"], "2007-03-06T14:05:09Z");
  EXPECT_TRUE(report["backupFolder"].is_null());
}

// Without a window: no box at all; the pane's lines and the boxes' texts go to the console, the
// log is the window's log.
TEST_F(CommandLineRunTest, AQuietPassWritesTheConsoleAndShowsNoBox) {
  g_script.items = {{1, kKey, ""}, {6, kFolder, "errno 41"}};
  const int exitCode = Run({"/remove", "/partial", "/files", "/quiet"});

  EXPECT_EQ(exitCode, kExitFailure);
  EXPECT_TRUE(system.quietWindowUsed);
  EXPECT_FALSE(system.searchWindowUsed);
  const std::string key = ItemText(kKey);
  const std::string folder = ItemText(kFolder);
  EXPECT_EQ(system.console.text,
            "Removed " + key + "\nUnable to remove " + folder +
                " (errno 41)\nRemoval complete\n1 items could not be removed\n");
  EXPECT_EQ(Contents(kDocumentsLog),
            StampedLog({kStart, kCaption1a, kCaption2b, kCaption3b, "", "Removed " + key,
                    "Unable to remove " + folder + " (errno 41)",
                    "Removal complete\n1 items could not be removed"}));
}

// With a window: the choices on its buttons, the pass at once without a confirmation, the summary
// box, then the window stays until it is closed; the exit code is the pass's.
TEST_F(CommandLineRunTest, AWindowedPassShowsTheChoicesAndWaitsForClose) {
  g_script.items = {{1, kKey, ""}, {9, {ItemKind::kRegistryKey, "HKEY_CURRENT_USER\\Software\\QZ"}, "", false, true}};
  system.window.Close();
  const int exitCode = Run({"/search", "/partial", "/deep", "/report", kReport});

  EXPECT_EQ(exitCode, kExitTracesFound);
  EXPECT_FALSE(system.quietWindowUsed);
  EXPECT_TRUE(system.window.questions.empty());
  EXPECT_EQ(system.window.messages, std::vector<std::string>{"Search complete"});
  EXPECT_EQ(stagesRun, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const std::vector<std::string> calls = system.window.calls;
  const std::vector<std::string> expectedTail = {"EnableOptionButtons off",
                                                 "Message Search complete", "EndCommandLinePass",
                                                 "AwaitClose"};
  ASSERT_GE(calls.size(), expectedTail.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), expectedTail);
  EXPECT_EQ(calls[0], "CreateSearchWindow");
  EXPECT_EQ(calls[3], "StartCommandLinePass");
  const RemovalOptions shown = system.window.options;
  EXPECT_EQ(shown.removalType, RemovalType::kPartial);
  EXPECT_EQ(shown.whatToRemove, WhatToRemove::kRegistryOnly);
  EXPECT_EQ(shown.passMode, PassMode::kSearch);
  EXPECT_TRUE(shown.deepScan);
  EXPECT_FALSE(system.window.startEnabled);
  EXPECT_FALSE(system.window.optionButtonsEnabled);
  EXPECT_EQ(system.window.pane,
            "Registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\r\n"
            "Found registry key HKEY_CURRENT_USER\\Software\\QZ\r\n");
  EXPECT_EQ(Contents(kDocumentsLog),
            StampedLog({kStart, kCaption1a, kCaption2a, kCaption3a, "",
                    "Registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium",
                    "Found registry key HKEY_CURRENT_USER\\Software\\QZ", "Search complete"}));
  EXPECT_EQ(Report()["exitCode"], kExitTracesFound);
}

// The window closed during the pass: the run ends as cancelled, its log says so, and its report
// holds the items reported so far.
TEST_F(CommandLineRunTest, ClosingTheWindowDuringThePassCancelsTheRun) {
  using Action = CScriptedWindow::Action;
  struct Case {
    const char* name;
    Args arguments;
    std::vector<int> answers;
    bool closeQuestion;
  } cases[] = {
      {"search: ends at once", {"/search", "/report", kReport}, {}, false},
      {"removal: ends after Yes",
       {"/remove", "/complete", "/report", kReport},
       {kIdYes},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    g_script.items = {{1, kKey, ""}, {5, kFile, ""}};
    CTestRunSystem& runSystem = world.system;
    for (const int answer : c.answers) runSystem.window.Answer(answer);
    CScriptedWindow* target = &runSystem.window;
    g_script.onStage = [target](int stage) {
      if (stage == 3) {
        target->Post({Action::kPress, {}, false, std::nullopt});  // Pause: Close is enabled
        target->Post({Action::kClose, {}, false, std::nullopt});
      }
    };
    int exitCode = -1;
    try {
      exitCode = RunTool(c.arguments, runSystem, kVersion, kStages);
    } catch (const CProcessExit& exit) {
      exitCode = exit.code;
    }
    ClosePassLog();

    EXPECT_EQ(exitCode, kExitUserCancelled);
    EXPECT_EQ(g_script.stagesRun.back(), 3);
    const bool asked = !runSystem.window.questions.empty() &&
                       runSystem.window.questions.back() == kCloseQuestion;
    EXPECT_EQ(asked, c.closeQuestion);
    const Json report = Json::parse(fresh.FileContents(kReport));
    EXPECT_EQ(report["exitCode"], kExitUserCancelled);
    ASSERT_EQ(report["entries"].size(), 1u);  // stage 5's file was never reached
    EXPECT_EQ(report["entries"][0]["stage"], 1);
    const std::string log = fresh.FileContents(kDocumentsLog);
    EXPECT_NE(log.find("The window was closed before the pass was complete.\r\n"),
              std::string::npos)
        << log;
  }
}

// While another instance runs, nothing is done: no stage, no log (not even its rotation), no
// report; the message goes where the command line wants it. The lock is taken before the command
// line is judged.
TEST_F(CommandLineRunTest, AnotherInstanceRunningTouchesNothing) {
  struct Case {
    const char* name;
    Args arguments;
    bool quiet;
  } cases[] = {
      {"window", {}, false},
      {"quiet search", {"/search", "/quiet", "/report", kReport}, true},
      {"windowed removal", {"/remove", "/complete", "/report", kReport}, false},
      {"refused command line", {"/search", "/remove", "/quiet"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    fresh.AddFile(kDocumentsLog, "the running instance's log");
    CTestRunSystem& runSystem = world.system;
    runSystem.lockFree = false;

    EXPECT_EQ(RunTool(c.arguments, runSystem, kVersion, kStages), kExitAlreadyRunning);

    EXPECT_TRUE(g_script.stagesRun.empty());
    EXPECT_EQ(fresh.ListTree("C:\\"), (std::vector<std::string>{"C:\\", "C:\\Docs\\",
                                                                "C:\\Docs\\QZRemove.txt"}));
    EXPECT_EQ(fresh.FileContents(kDocumentsLog), "the running instance's log");
    if (c.quiet) {
      EXPECT_EQ(runSystem.console.text, "The Quazium Removal Tool is already running.\n");
      EXPECT_FALSE(runSystem.searchWindowUsed);
    } else {
      EXPECT_EQ(runSystem.window.messages,
                std::vector<std::string>{"The Quazium Removal Tool is already running."});
      EXPECT_TRUE(runSystem.window.calls.size() == 1);  // the box, no window made
    }
  }
}

// A refused command line: its error, an empty line and the usage text, in a box, or with /quiet on
// the console and in the log (in /log's folder when it can be read). Nothing runs.
TEST_F(CommandLineRunTest, ARefusedCommandLineIsToldWhereTheCommandLineWantsIt) {
  struct Case {
    Args arguments;
    const char* error;
    const char* logPath;  // with /quiet: where the refusal is logged
  } cases[] = {
      {{"/remove", "/files"}, "/remove needs /partial or /complete.", nullptr},
      {{"/search", "/search"}, "/search is given twice.", nullptr},
      {{"/remove", "/files", "/quiet"}, "/remove needs /partial or /complete.", kDocumentsLog},
      {{"/bogus", "/quiet", "/log", "C:\\Logs\\QZ"}, "Unknown switch /bogus.",
       "C:\\Logs\\QZ\\QZRemove.txt"},
      {{"/search", "/log", "/quiet"}, "/log needs a folder.", kDocumentsLog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    CTestRunSystem& runSystem = world.system;

    EXPECT_EQ(RunTool(c.arguments, runSystem, kVersion, kStages),
              kExitInvalidCommandLine);

    const std::string text = std::string(c.error) + "\n\n" + CommandLineUsageText();
    EXPECT_TRUE(g_script.stagesRun.empty());
    if (c.logPath == nullptr) {
      EXPECT_EQ(runSystem.window.messages, std::vector<std::string>{text});
      EXPECT_FALSE(runSystem.quietWindowUsed);
      EXPECT_FALSE(fresh.PathExists(kDocumentsLog));
    } else {
      EXPECT_FALSE(runSystem.searchWindowUsed);
      EXPECT_EQ(runSystem.console.text, text + "\n");
      EXPECT_EQ(fresh.FileContents(c.logPath), StampedLog({kStart, text}));
    }
  }
}

// A backup for the restore runs:
//   registry.reg   [HKEY_CURRENT_USER\Software\QZ] "Name"="x"
//   files\C\Q\     a.txt ("a"), b.txt ("b")
// and, with conflict, C:\Q\b.txt there again with other bytes.
const char kBackupFolder[] = "C:\\Backups\\Run 1";

void AddRestoreBackup(CMemoryPlatform& p, bool conflict) {
  const std::string folder = kBackupFolder;
  CRegFileKey key;
  key.keyText = "HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium";
  key.values.resize(1);
  key.values[0].name = "Name";
  key.values[0].type = kRegSz;
  key.values[0].data = std::string("x\0", 2);
  p.AddFile(folder + "\\registry.reg", WriteRegFile({key}));
  p.AddFile(folder + "\\items.txt",
            "registry key\tHKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\tregistry.reg\r\n"
            "file\tC:\\Q\\a.txt\tfiles\\C\\Q\\a.txt\r\n"
            "file\tC:\\Q\\b.txt\tfiles\\C\\Q\\b.txt\r\n");
  p.AddFile(folder + "\\files\\C\\Q\\a.txt", "a");
  p.AddFile(folder + "\\files\\C\\Q\\b.txt", "b");
  if (conflict) p.AddFile("C:\\Q\\b.txt", "a newer b");
}

// A restore from the command line, without and with a window: the lines in the log (after the
// start line and the one naming the backup) and on the console or in the pane, the summary, the
// report's entries (which say what the log says), and the exit code.
TEST_F(CommandLineRunTest, ARestoreRun) {
  const std::string restoredKey =
      "Restored registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium";
  const std::string restoredA = "Restored file C:\\Q\\a.txt";
  struct Case {
    const char* name;
    Args arguments;
    bool backup;
    bool conflict;
    std::vector<std::string> lines;
    std::string summary;
    std::vector<std::string> entries;
    int exitCode;
  } cases[] = {
      {"quiet, everything restored",
       {"/restore", kBackupFolder, "/quiet", "/report", kReport},
       true,
       false,
       {restoredKey, restoredA, "Restored file C:\\Q\\b.txt"},
       "Restore complete",
       {"registry key|HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium|restored||0",
        "file|C:\\Q\\a.txt|restored||0", "file|C:\\Q\\b.txt|restored||0"},
       kExitSuccess},
      {"with a window, a file there again",
       {"/restore", kBackupFolder, "/report", kReport},
       true,
       true,
       {restoredKey, restoredA, "Unable to restore file C:\\Q\\b.txt (exists)"},
       "Restore complete\n1 items could not be restored",
       {"registry key|HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium|restored||0",
        "file|C:\\Q\\a.txt|restored||0", "file|C:\\Q\\b.txt|failed|exists|0"},
       kExitFailure},
      {"quiet, no backup there",
       {"/restore", "C:\\Nothing", "/quiet", "/report", kReport},
       false,
       false,
       {"Unable to restore from C:\\Nothing (no such folder)"},
       "Restore complete\n1 items could not be restored",
       {"backup|C:\\Nothing|failed|no such folder|0"},
       kExitFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    if (c.backup) AddRestoreBackup(fresh, c.conflict);
    CTestRunSystem& runSystem = world.system;
    runSystem.window.Close();  // after the summary

    const int exitCode = RunTool(c.arguments, runSystem, kVersion, kStages);

    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_TRUE(g_script.stagesRun.empty());
    std::vector<std::string> logLines = {kStart, "Restore from " + c.arguments[1], ""};
    logLines.insert(logLines.end(), c.lines.begin(), c.lines.end());
    logLines.push_back(c.summary);
    EXPECT_EQ(fresh.FileContents(kDocumentsLog), StampedLog(logLines));
    std::string shown;
    for (const std::string& line : c.lines) shown += line + "\n";
    const bool quiet = c.arguments.size() > 2 && c.arguments[2] == "/quiet";
    EXPECT_EQ(runSystem.searchWindowUsed, !quiet);
    if (quiet) {
      EXPECT_EQ(runSystem.console.text, shown + c.summary + "\n");
    } else {
      CScriptedWindow& window = runSystem.window;
      EXPECT_EQ(window.messages, std::vector<std::string>{c.summary});
      EXPECT_EQ(window.calls,
                (std::vector<std::string>{"CreateSearchWindow", "SetAppIcon",
                                          "InsertAboutMenuItem", "StartCommandLineRestore",
                                          "Message " + c.summary, "EndCommandLinePass",
                                          "AwaitClose"}));
      EXPECT_EQ(window.title, std::string("The Quazium Removal Tool") + kVersion);
      EXPECT_EQ(window.options.passMode, PassMode::kNone);  // nothing chosen
      EXPECT_FALSE(window.startEnabled);
      EXPECT_FALSE(window.optionButtonsEnabled);
      std::string pane = shown;
      for (std::size_t at = pane.find('\n'); at != std::string::npos; at = pane.find('\n', at + 2))
        pane.replace(at, 1, "\r\n");
      EXPECT_EQ(window.pane, pane);
    }
    const Json report = Json::parse(fresh.FileContents(kReport));
    EXPECT_EQ(report["choices"]["mode"], "restore");
    EXPECT_EQ(report["choices"]["restoreFrom"], c.arguments[1]);
    EXPECT_EQ(ReportEntryTexts(report, true), c.entries);
    EXPECT_EQ(ReportEntryTexts(report, false),
              EntryTexts(LogEntries(fresh.FileContents(kDocumentsLog))));
    EXPECT_EQ(report["failureCount"], c.exitCode == kExitSuccess ? 0 : 1);
    EXPECT_EQ(report["exitCode"], c.exitCode);
    EXPECT_TRUE(report["backupFolder"].is_null());
  }
}

// A platform whose reads of one file run out of memory, as a read of a huge file would.
class COutOfMemoryPlatform : public CMemoryPlatform {
 public:
  int CrtFopen(const std::string& path, const std::string& mode, FileStream* stream) override {
    if (path == failingPath) throw std::bad_alloc();
    return CMemoryPlatform::CrtFopen(path, mode, stream);
  }
  int OpenFileForWriting(const std::string& folder, const std::string& name, WriteOpening how,
                         FileStream* stream) override {
    if (folder + "\\" + name == failingPath) throw std::bad_alloc();
    return CMemoryPlatform::OpenFileForWriting(folder, name, how, stream);
  }
  std::string failingPath;
};

// Restore input too large, or memory running out anywhere in the run: a line, 1603, and never an
// abort; with /quiet on the console and in the log, else in a box.
TEST_F(CommandLineRunTest, ARestoreOfTooMuchEndsWithALineAnd1603) {
  const std::string tooLarge = std::string(kBackupFolder) + "\\items.txt";
  struct Case {
    const char* name;
    Args arguments;
    std::string failingPath;  // runs out of memory when opened
    std::string line;
  } cases[] = {
      {"memory runs out reading items.txt, quiet",
       {"/restore", kBackupFolder, "/quiet"}, tooLarge, kOutOfMemoryLine},
      {"memory runs out writing the log, in a window",
       {"/restore", kBackupFolder}, kDocumentsLog, kOutOfMemoryLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<COutOfMemoryPlatform> world;
    COutOfMemoryPlatform& fresh = world.platform;
    AddRestoreBackup(fresh, false);
    fresh.failingPath = c.failingPath;
    CTestRunSystem& runSystem = world.system;

    EXPECT_EQ(RunTool(c.arguments, runSystem, kVersion, kStages), kExitFailure);
    const bool quiet = c.arguments.size() > 2;
    if (quiet) {
      const std::string& text = runSystem.console.text;
      const std::string last = c.line + "\n";
      EXPECT_TRUE(text.size() >= last.size() &&
                  text.compare(text.size() - last.size(), last.size(), last) == 0)
          << text;
      EXPECT_NE(fresh.FileContents(kDocumentsLog).find(c.line), std::string::npos);
    } else {
      ASSERT_FALSE(runSystem.window.messages.empty());
      EXPECT_EQ(runSystem.window.messages.back(), c.line);
    }
    EXPECT_FALSE(fresh.PathExists("C:\\Q\\a.txt"));
  }
}

// The window closed while the restore runs: it ends as cancelled, and its log and report say so.
TEST_F(CommandLineRunTest, ClosingTheWindowDuringTheRestoreCancelsIt) {
  AddRestoreBackup(platform, false);
  system.window.Post({CScriptedWindow::Action::kClose, {}, false, std::nullopt});
  const int exitCode = Run({"/restore", kBackupFolder, "/report", kReport});

  EXPECT_EQ(exitCode, kExitUserCancelled);
  EXPECT_EQ(Contents(kDocumentsLog),
            StampedLog({kStart, std::string("Restore from ") + kBackupFolder, "",
                    "The window was closed before the restore was complete."}));
  EXPECT_EQ(Report()["exitCode"], kExitUserCancelled);
  EXPECT_FALSE(platform.PathExists("C:\\Q\\a.txt"));
}

// Where the log goes: /log's folder, made with its parents; by default the documents folder, and
// for the local system account %ProgramData%\QZRemove. A folder that cannot be made is told and
// the run ends with 1622 before it searches anything.
TEST_F(CommandLineRunTest, TheLogFolder) {
  struct Case {
    const char* name;
    Args logSwitch;
    bool localSystem;
    bool programData;
    const char* log;  // null: no log anywhere
    const char* console;
  } cases[] = {
      {"/log with missing parents", {"/log", "C:\\Logs\\QZ\\run 1"}, false, true,
       "C:\\Logs\\QZ\\run 1\\QZRemove.txt", ""},
      {"/log with a trailing backslash", {"/log", "C:\\Docs\\"}, false, true, kDocumentsLog, ""},
      {"/log for the local system account", {"/log", "C:\\L"}, true, true, "C:\\L\\QZRemove.txt",
       ""},
      {"default: documents", {}, false, true, kDocumentsLog, ""},
      {"default for the local system account", {}, true, true,
       "C:\\ProgramData\\QZRemove\\QZRemove.txt", ""},
      {"the local system account without ProgramData", {}, true, false, kDocumentsLog, ""},
      {"a relative /log: below the working directory", {"/log", "Logs\\QZ"}, false, true,
       "C:\\Work\\Logs\\QZ\\QZRemove.txt", ""},
      {"a file stands where the folder should be", {"/log", "C:\\Docs\\notes.txt\\"}, false, true,
       nullptr, "Unable to create the log folder C:\\Docs\\notes.txt (errno 17)\n"},
  };
  const auto refused = [](const Case& c) { return c.log == nullptr; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    fresh.AddFile("C:\\Docs\\notes.txt", "notes");
    fresh.AddFolder("C:\\ProgramData");
    if (c.programData) fresh.SetEnvironment("ProgramData", "C:\\ProgramData");
    CTestRunSystem& runSystem = world.system;
    runSystem.localSystem = c.localSystem;
    Args arguments = {"/search", "/quiet"};
    arguments.insert(arguments.end(), c.logSwitch.begin(), c.logSwitch.end());

    EXPECT_EQ(RunTool(arguments, runSystem, kVersion, kStages),
              refused(c) ? kExitLogFolder : kExitSuccess);

    std::vector<std::string> logs;
    for (const std::string& path : fresh.ListTree("C:\\")) {
      if (EndsWith(path, "\\QZRemove.txt")) logs.push_back(path);
    }
    EXPECT_EQ(logs, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
    EXPECT_EQ(runSystem.console.text,
              std::string(c.console) + (refused(c) ? "" : "Search complete\n"));
  }
}

// Relative /report and /restore paths are taken from the working directory when the run starts:
// the report goes there and names them so, and the restore's lines name the full path.
TEST_F(CommandLineRunTest, RelativePathsAreFullPathsFromTheStart) {
  EXPECT_EQ(Run({"/search", "/quiet", "/log", "L", "/report", "r.json"}), kExitSuccess);
  const Json report = Report("C:\\Work\\r.json");
  ASSERT_FALSE(report.is_null());
  EXPECT_EQ(report["choices"]["logFolder"], "C:\\Work\\L");
  EXPECT_EQ(report["choices"]["reportFile"], "C:\\Work\\r.json");
  EXPECT_TRUE(platform.PathExists("C:\\Work\\L\\QZRemove.txt"));

  EXPECT_EQ(Run({"/restore", "Backup", "/quiet", "/report", "r.json"}), kExitFailure);
  EXPECT_EQ(Report("C:\\Work\\r.json")["choices"]["restoreFrom"], "C:\\Work\\Backup");
  EXPECT_NE(system.console.text.find("Unable to restore from C:\\Work\\Backup ("),
            std::string::npos)
      << system.console.text;
}

// A report that cannot be written is told in the log and on the console; the exit code stays the
// pass's.
TEST_F(CommandLineRunTest, AFailedReportWriteIsToldAndKeepsTheExitCode) {
  platform.AddFolder("C:\\Reports\\Run 1");
  platform.InjectFault("OpenFileForWriting", "C:\\Reports\\Run 1", kEacces);
  g_script.items = {{1, kKey, ""}};

  EXPECT_EQ(Run({"/search", "/quiet", "/report", kReport}), kExitTracesFound);

  const std::string problem = "Unable to write the report C:\\Reports\\Run 1\\run.json (errno 13)";
  EXPECT_EQ(system.console.text,
            "Registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\n"
            "Search complete\n" +
                problem + "\n");
  const std::string log = Contents(kDocumentsLog);
  EXPECT_NE(log.find("Search complete\r\n" + std::string(kStamp) + ". " + problem + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(platform.PathExists(kReport));
}

TEST_F(CommandLineRunTest, WithoutArgumentsTheWindowRunsAsAlways) {
  system.window.Close();
  EXPECT_EQ(Run({}), kExitWindowClosed);

  EXPECT_TRUE(system.lockTaken);
  EXPECT_FALSE(system.quietWindowUsed);
  EXPECT_TRUE(system.window.messages.empty());  // no box at start-up
  EXPECT_TRUE(stagesRun.empty());
}

TEST(QuietPassWindow, AnswersYesWritesTheConsoleAndNeverWaits) {
  CRecordingConsole console;
  CQuietPassWindow window(&console, [] { return PumpTime{1, 500}; });
  EXPECT_EQ(window.ShowMessage("Removal complete\n2 items could not be removed", false), kIdOk);
  EXPECT_EQ(window.ShowMessage("Are you sure?", true), kIdYes);
  window.PaneReplaceSel("first\r\nsecond\r\n");
  EXPECT_EQ(console.text,
            "Removal complete\n2 items could not be removed\nAre you sure?\nfirst\nsecond\n");
  EXPECT_FALSE(window.IsPaused());
  EXPECT_FALSE(window.IsMessagePending());
  EXPECT_EQ(window.CurrentTime().milliseconds, 500);

  // The selected options are those of the command line, with the dialog's captions.
  window.StartCommandLinePass(
      Choices(RemovalType::kComplete, WhatToRemove::kRegistryOnly, PassMode::kRemove));
  std::vector<std::string> selected;
  for (const int id : {kIdPartialRemoval, kIdCompleteRemoval, kIdRegistryOnly,
                       kIdApplicationFilesToo, kIdSearchOnly, kIdReallyRemove}) {
    if (window.IsOptionButtonSelected(id)) selected.push_back(window.OptionButtonCaption(id));
  }
  EXPECT_EQ(selected, (std::vector<std::string>{kCaption1b, kCaption2a, kCaption3b}));

  CQuietPassWindow nowhere(nullptr, [] { return PumpTime{}; });
  EXPECT_EQ(nowhere.ShowMessage("dropped", false), kIdOk);  // no console: nothing to write to
}

// A log folder the run would write into but that another account could redirect or change ends
// the run with 1622 before anything is searched, and nothing is written there or where a link
// leads. Owners matter only to a run with more rights than the accounts around it.
TEST_F(CommandLineRunTest, ALogFolderThatCannotBeTrustedEndsTheRunFirst) {
  const std::string owner =
      "its owner is not SYSTEM, Administrators, TrustedInstaller or the account the tool runs as";
  struct Case {
    const char* name;
    bool elevated;
    bool localSystem;
    std::function<void(CMemoryPlatform&)> arrange;
    Args logSwitch;
    const char* refusal;  // null: the run goes on and logs in logFile
    const char* logFile;
  } cases[] = {
      {"elevated: a /log folder another user owns", true, false,
       [](CMemoryPlatform& p) {
         p.AddFolder("C:\\Logs");
         p.SetPathTrust("C:\\Logs", false, false);
       },
       {"/log", "C:\\Logs"}, "C:\\Logs", nullptr},
      {"elevated: a /log folder others may write to", true, false,
       [](CMemoryPlatform& p) {
         p.AddFolder("C:\\Logs");
         p.SetPathTrust("C:\\Logs", true, true);
       },
       {"/log", "C:\\Logs"}, "C:\\Logs", nullptr},
      {"the local system account: %ProgramData%\\QZRemove planted as a link", true, true,
       [](CMemoryPlatform& p) {
         p.AddFolder("C:\\Users\\Evil\\Target");
         p.AddFolderLink("C:\\ProgramData\\QZRemove", "C:\\Users\\Evil\\Target");
       },
       {}, "C:\\ProgramData\\QZRemove", nullptr},
      {"a plain user's run: a /log folder the user owns is the user's own", false, false,
       [](CMemoryPlatform& p) {
         p.AddFolder("C:\\Logs");
         p.SetPathTrust("C:\\Logs", false, false);
       },
       {"/log", "C:\\Logs"}, nullptr, "C:\\Logs\\QZRemove.txt"},
      {"elevated: a /log folder an administrator owns", true, false,
       [](CMemoryPlatform& p) { p.AddFolder("C:\\Logs"); }, {"/log", "C:\\Logs"}, nullptr,
       "C:\\Logs\\QZRemove.txt"},
      {"elevated without /log: the account's own documents folder", true, false,
       [](CMemoryPlatform& p) { p.SetPathOwnedByRunningAccount("C:\\Docs"); }, {}, nullptr,
       "C:\\Docs\\QZRemove.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    fresh.AddFolder("C:\\ProgramData");
    fresh.SetEnvironment("ProgramData", "C:\\ProgramData");
    fresh.SetElevated(c.elevated);
    c.arrange(fresh);
    CTestRunSystem& runSystem = world.system;
    runSystem.localSystem = c.localSystem;
    Args arguments = {"/search", "/quiet"};
    arguments.insert(arguments.end(), c.logSwitch.begin(), c.logSwitch.end());

    const int exitCode = RunTool(arguments, runSystem, kVersion, kStages);

    std::vector<std::string> logs;
    for (const std::string& path : fresh.ListTree("C:\\"))
      if (EndsWith(path, "\\QZRemove.txt")) logs.push_back(path);
    if (c.refusal) {
      const std::string reason = std::string(c.name).find("link") != std::string::npos
                                     ? "it is a link"
                                     : std::string(c.name).find("others") != std::string::npos
                                           ? "another account may write to it"
                                           : owner;
      EXPECT_EQ(exitCode, kExitLogFolder);
      EXPECT_EQ(runSystem.console.text,
                "The folder " + std::string(c.refusal) + " cannot be trusted (" + reason + ")\n");
      EXPECT_TRUE(g_script.stagesRun.empty());
      EXPECT_TRUE(logs.empty());
    } else {
      EXPECT_EQ(exitCode, kExitSuccess);
      EXPECT_EQ(logs, std::vector<std::string>{c.logFile});
    }
  }
}

// The folders a run makes for its log and its report carry the tool's own descriptor: owner
// Administrators when it runs elevated, else the user who runs it.
TEST_F(CommandLineRunTest, FoldersTheRunMakesAreItsOwn) {
  for (const bool elevated : {true, false}) {
    SCOPED_TRACE(elevated ? "elevated" : "a plain user");
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    fresh.SetElevated(elevated);
    CTestRunSystem& runSystem = world.system;

    EXPECT_EQ(RunTool({"/search", "/quiet", "/log", "C:\\New\\Logs", "/report",
                       "C:\\Out\\Run\\r.json"},
                      runSystem, kVersion, kStages),
              kExitSuccess);

    for (const char* folder : {"C:\\New", "C:\\New\\Logs", "C:\\Out", "C:\\Out\\Run"}) {
      EXPECT_TRUE(fresh.HasOwnDescriptor(folder)) << folder;
      EXPECT_EQ(fresh.OwnDescriptorIsAdministrative(folder), elevated) << folder;
    }
    EXPECT_FALSE(fresh.HasOwnDescriptor("C:\\Docs"));  // there already: not the tool's to make
    EXPECT_TRUE(fresh.PathExists("C:\\New\\Logs\\QZRemove.txt"));
    EXPECT_TRUE(fresh.PathExists("C:\\Out\\Run\\r.json"));
  }
}

// A link planted at the log's name, at its backup's name, at the report's name or at the name the
// report's temporary file had before: the run writes its own files, and every linked-to file stays
// exactly as it was.
TEST_F(CommandLineRunTest, PlantedLinksLeadNowhere) {
  platform.AddFile("C:\\Users\\Evil\\a.dll", "system file a");
  platform.AddFile("C:\\Users\\Evil\\b.dll", "system file b");
  platform.AddFile("C:\\Users\\Evil\\c.dll", "system file c");
  platform.AddFile("C:\\Docs\\QZRemove.txt", "previous run\r\n");
  platform.AddFileLink("C:\\Docs\\QZRemove.bak", "C:\\Users\\Evil\\a.dll");
  platform.AddFileLink(kReport, "C:\\Users\\Evil\\b.dll");
  platform.AddFileLink(std::string(kReport) + ".tmp", "C:\\Users\\Evil\\c.dll");

  EXPECT_EQ(Run({"/search", "/quiet", "/report", kReport}), kExitSuccess);

  EXPECT_EQ(platform.FileContents("C:\\Users\\Evil\\a.dll"), "system file a");
  EXPECT_EQ(platform.FileContents("C:\\Users\\Evil\\b.dll"), "system file b");
  EXPECT_EQ(platform.FileContents("C:\\Users\\Evil\\c.dll"), "system file c");
  EXPECT_EQ(Contents("C:\\Docs\\QZRemove.bak"), "previous run\r\n");  // the link was replaced
  EXPECT_EQ(Report()["exitCode"], kExitSuccess);
  EXPECT_NE(Contents(kDocumentsLog).find(kStart), std::string::npos);

  // A log that is itself a link is not written: the run goes on without it.
  platform.AddFile("C:\\Users\\Evil\\d.dll", "system file d");
  ASSERT_EQ(platform.CrtRemove(kDocumentsLog), 0);
  platform.AddFileLink(kDocumentsLog, "C:\\Users\\Evil\\d.dll");
  platform.AddFile("C:\\Docs\\QZRemove.bak", "older");
  ASSERT_EQ(platform.CrtRemove("C:\\Docs\\QZRemove.bak"), 0);
  EXPECT_EQ(Run({"/search", "/quiet"}), kExitSuccess);
  EXPECT_EQ(platform.FileContents("C:\\Users\\Evil\\d.dll"), "system file d");
}

// Run elevated, /restore takes a backup only when no other account could have written or changed
// it: the folder, items.txt and registry.reg owned by SYSTEM or Administrators and writable by no
// one else, none of them a link. Otherwise nothing of it is restored.
TEST_F(CommandLineRunTest, AnElevatedRestoreTakesOnlyABackupAnAdministratorWrote) {
  const std::string folder = kBackupFolder;
  struct Case {
    const char* name;
    bool elevated;
    std::function<void(CMemoryPlatform&)> forge;
    bool refused;
  } cases[] = {
      {"a folder a user owns", true,
       [&](CMemoryPlatform& p) { p.SetPathTrust(folder, false, false); }, true},
      {"a folder others may write to", true,
       [&](CMemoryPlatform& p) { p.SetPathTrust(folder, true, true); }, true},
      {"items.txt a user owns", true,
       [&](CMemoryPlatform& p) { p.SetPathTrust(folder + "\\items.txt", false, false); }, true},
      {"registry.reg others may write to", true,
       [&](CMemoryPlatform& p) { p.SetPathTrust(folder + "\\registry.reg", true, true); }, true},
      {"items.txt a link to a user's file", true,
       [&](CMemoryPlatform& p) {
         p.AddFile("C:\\Users\\Evil\\items.txt", p.FileContents(folder + "\\items.txt"));
         ASSERT_EQ(p.CrtRemove(folder + "\\items.txt"), 0);
         p.AddFileLink(folder + "\\items.txt", "C:\\Users\\Evil\\items.txt");
       },
       true},
      {"elevated, written by an administrator", true, [](CMemoryPlatform&) {}, false},
      {"a plain user's run restores what the user may write anyway", false,
       [&](CMemoryPlatform& p) { p.SetPathTrust(folder, false, true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCaseWorld<> world;
    CMemoryPlatform& fresh = world.platform;
    AddRestoreBackup(fresh, false);
    fresh.SetElevated(c.elevated);
    c.forge(fresh);
    CTestRunSystem& runSystem = world.system;

    const int exitCode = RunTool({"/restore", kBackupFolder, "/quiet"}, runSystem, kVersion,
                                 kStages);

    if (c.refused) {
      EXPECT_EQ(exitCode, kExitFailure);
      EXPECT_EQ(runSystem.console.text.rfind("Unable to restore from " + folder +
                                                 " (not written by an administrator)\n",
                                             0),
                0u)
          << runSystem.console.text;
      EXPECT_FALSE(fresh.PathExists("C:\\Q\\a.txt"));
      EXPECT_FALSE(fresh.KeyExists(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium"));
    } else {
      EXPECT_EQ(exitCode, kExitSuccess) << runSystem.console.text;
      EXPECT_EQ(fresh.FileContents("C:\\Q\\a.txt"), "a");
      EXPECT_TRUE(fresh.KeyExists(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium"));
    }
  }
}

}  // namespace
