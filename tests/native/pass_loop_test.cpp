/*
 * Tests RunPassLoop by feeding it a scripted window and a table of ten recording stages, all over
 * an in-memory platform. Each test queues Start presses, answers, closes and quits on a
 * CScriptedWindow. Run then drives the loop until either CProcessExit (whose code is kept) or
 * CScriptEnded (the script ran out) is thrown. Each stage records its index in the shared
 * g_recorder and calls an optional onStage hook, which tests use to add results and failures or to
 * post window actions partway through a pass. SetUp fixes the time zone and installs the platform,
 * and TearDown closes the pass log and clears the globals that every test shares.
 */
#include "app/pass_stages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/pump.h"
#include "app/results_log.h"
#include "engine/backup/backup.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "engine/users/user_profiles.h"
#include "platform/handles.h"
#include "tests/native/expected_log.h"
#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"
#include "tests/support/scripted_window.h"

namespace {

// Added to both the window title and the log's start line; for example, the title checked below is
// "The Quazium Removal Tool" followed by this text.
const char kVersion[] = " V5.0 revision 1 x64 Edition";
// The log's path: the Personal folder that SetUp stores (C:\Docs) joined with QZRemove.txt.
const char kLog[] = "C:\\Docs\\QZRemove.txt";
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The confirmation asked when the chosen removal keeps the application files (2a). The next string
// is asked when 2b is chosen, as ConfirmationNamesApplicationFilesWhenTheyGoToo shows.
const char kConfirmShort[] =
    "Are you sure you want to remove The Quazium?\n\nA backup of everything removed is kept in the "
    "folder QZRemove Backup beside the log, and QZRemove.exe /restore puts it back.";
const char kConfirmLong[] =
    "If you have created any files in The Quazium's application folder such as custom web "
    "templates or local language files, they will be removed along with the application itself.  "
    "If you wish to retain these files, you should make backup copies before running this removal "
    "tool.\n\nAre you sure you want to remove The Quazium?\n\nA backup of everything removed is kept "
    "in the folder QZRemove Backup beside the log, and QZRemove.exe /restore puts it back.";
// Asked only when a removal pass follows another removal pass;
// RunRemovalAgainOnlyAfterARemovalPass covers each order.
const char kRunAgain[] = "Run removal again?";

// Choices by their button names.
const RemovalOptions k1b2b3a =
    Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kSearch);
// 1b/2b/3b are complete removal, files too and remove; the 'a' buttons are partial, registry only
// and search.
const RemovalOptions k1b2b3b =
    Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove);
const RemovalOptions k1a2a3b =
    Choices(RemovalType::kPartial, WhatToRemove::kRegistryOnly, PassMode::kRemove);

// What the test stages did, and what a test wants them to do. Each stage ends with a pump call, as
// the real stages do.
struct StageRecorder {
  // Stage indices in the order they ran, across every pass of one run; it is never cleared between
  // passes.
  std::vector<int> stagesRun;
  // Empty by default, in which case a stage only records its index and yields.
  std::function<void(int)> onStage;
};
// Global because the stage table holds plain functions with no context. It is reset by assignment,
// so the fixture's references into it stay bound.
StageRecorder g_recorder;

// One instantiation per stage index gives the table ten distinct function pointers from one body.
template <int N>
void RecordStage() {
  g_recorder.stagesRun.push_back(N);
  // The hook runs before YieldToUi, so actions it posts are handled at the end of this stage. For
  // example, Pause and Close posted at stage 3 stop the pass with 3 as the last recorded stage.
  if (g_recorder.onStage) g_recorder.onStage(N);
  YieldToUi();
}

// Ten entries; Passes shows that stage 9 runs only on a deep-scan pass.
const StageTable kStages = {RecordStage<0>, RecordStage<1>, RecordStage<2>, RecordStage<3>,
                            RecordStage<4>, RecordStage<5>, RecordStage<6>, RecordStage<7>,
                            RecordStage<8>, RecordStage<9>};

// Registry:
//   HKLM\Software\Microsoft\Windows NT\CurrentVersion      SystemRoot = C:\Windows
//   HKCU\...\Explorer\Shell Folders                        Personal = C:\Docs, AppData = C:\AppData
// Files:
//   C:\Docs\          (empty: the log is created here)
class PassLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed UTC zone keeps the timestamps in the log equal to what StampedLog builds.
    setenv("TZ", "UTC0", 1);
    tzset();
    // Routes the loop's registry and file calls to this fixture's memory platform. The tests that
    // build a CInstalledPlatform read through their own platform while it lives.
    g_platform = &platform;
    g_recorder = StageRecorder();
    platform.SetString(kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion",
                       "SystemRoot", "C:\\Windows");
    platform.SetString(kHkeyCurrentUser, kShellFolders, "Personal", "C:\\Docs");
    platform.SetString(kHkeyCurrentUser, kShellFolders, "AppData", "C:\\AppData");
    platform.AddFolder("C:\\Docs");
  }
  // Runs after every test, so a test that forgets one of these steps cannot leak its log or flag
  // into the next test.
  void TearDown() override {
    ClosePassLog();  // a run ended by the script leaves its pass's log open, as the exit would
    g_recorder = StageRecorder();
    // Cleared so the next test starts with no work marked in progress, however this one ended.
    g_workInProgress = false;
  }

  // Runs the tool until the process ends or the script runs out.
  void Run() {
    // CProcessExit carries the code passed to ShutDownAndExit. CScriptEnded means the loop asked
    // for input the script did not hold, and exitCode then stays -1.
    try {
      RunPassLoop(window, kVersion, kStages);
    } catch (const CProcessExit& exit) {
      exitCode = exit.code;
    } catch (const CScriptEnded&) {
    }
  }

  // Stages run in one pass, and the stages of n passes.
  static std::vector<int> Passes(int count, bool deepScan) {
    std::vector<int> stages;
    for (int pass = 0; pass < count; ++pass) {
      // A pass is stages 0..8, or 0..9 with deep scan. For example, Passes(2, false) is 0..8
      // twice, 18 entries.
      for (int stage = 0; stage <= (deepScan ? 9 : 8); ++stage) stages.push_back(stage);
    }
    return stages;
  }

  // Returns a marker instead of empty text, so a missing log fails a comparison visibly rather
  // than matching an empty expectation.
  std::string Log() { return platform.PathExists(kLog) ? platform.FileContents(kLog) : "<no log>"; }

  // Declared first, so it is constructed before the platform and window and destroyed after them.
  CSavedGlobals saved_;
  CMemoryPlatform platform;
  CScriptedWindow window;
  // Aliases into g_recorder let tests write stagesRun and onStage directly. They survive the
  // resets because g_recorder is assigned in place.
  std::vector<int>& stagesRun = g_recorder.stagesRun;
  std::function<void(int)>& onStage = g_recorder.onStage;
  // -1 means no process exit happened during Run.
  int exitCode = -1;
};

TEST_F(PassLoopTest, StartUpPreparesTheWindowAndWaitsForStart) {
  window.Close();  // closing while waiting ends the tool without a question
  Run();

  EXPECT_EQ(g_run.startupFacts.systemRootFolder, "C:\\Windows");
  EXPECT_EQ(g_run.startupFacts.personalFolder, "C:\\Docs");
  EXPECT_EQ(g_run.startupFacts.appDataFolder, "C:\\AppData");
  EXPECT_EQ(g_run.startupFacts.versionText, kVersion);
  EXPECT_EQ(window.title, "The Quazium Removal Tool V5.0 revision 1 x64 Edition");
  // One status line, empty: nothing was animated before the close.
  EXPECT_EQ(window.statusLines, std::vector<std::string>{""});
  // No message at start-up: the x64 program cleans both registry views itself.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"CreateSearchWindow", "SetAppIcon",
                                                    "InsertAboutMenuItem", "ShutDownAndExit 1"}));
  EXPECT_TRUE(stagesRun.empty());
  EXPECT_TRUE(window.questions.empty());
  EXPECT_EQ(exitCode, 1);
}

TEST_F(PassLoopTest, WithoutFolders) {
  // With this platform in use, the loop reads no registry values, which the empty startup facts
  // below confirm.
  CMemoryPlatform empty;  // no registry values at all
  CInstalledPlatform installed(empty);
  window.Start(k1b2b3a);
  window.Quit();
  Run();

  EXPECT_TRUE(window.messages.size() == 1 && window.messages[0] == "Search complete");
  EXPECT_EQ(g_run.startupFacts.systemRootFolder, "");
  EXPECT_EQ(g_run.startupFacts.personalFolder, "");
  EXPECT_EQ(g_run.startupFacts.appDataFolder, "");
  EXPECT_EQ(stagesRun, Passes(1, false));
  // No documents folder: no log anywhere.
  for (const std::string& path : empty.ListTree("C:\\")) {
    EXPECT_EQ(path.find("QZRemove"), std::string::npos) << path;
  }
  EXPECT_EQ(exitCode, 1);
}

TEST_F(PassLoopTest, SearchPassRunsStagesAndLogsWithoutQuestions) {
  // Earlier text in the pane; the check below shows the pass replaces it rather than appending to
  // it.
  window.pane = "results of an earlier pass\r\n";
  onStage = [](int stage) {
    if (stage == 0) AppendResult("Found the product");
    if (stage == 4) {
      AppendResult("Could not open a key");
      // Failures are counted, but the search summary stays "Search complete".
      g_pass.failedCount += 2;
    }
  };
  window.Start(k1b2b3a);
  Run();

  EXPECT_TRUE(window.questions.empty());
  EXPECT_EQ(stagesRun, Passes(1, false));
  EXPECT_EQ(window.messages.back(), "Search complete");  // whatever the count
  EXPECT_EQ(window.pane, "Found the product\r\nCould not open a key\r\n");
  EXPECT_EQ(window.paneAtMessageBox.back(), window.pane);  // complete before the summary box
  // Stage 0's line comes before the three option captions and the empty separator line, and the
  // later results follow them.
  EXPECT_EQ(Log(), StampedLog({std::string("Start The Quazium Removal Tool") + kVersion,
                            "Found the product", kCaption1b, kCaption2b, kCaption3a, "",
                            "Could not open a key", "Search complete"}));
  // Options disabled after stage 0's lines, enabled again after the summary box.
  const std::vector<std::string> expectedTail = {"EnableOptionButtons off",
                                                 "Message Search complete",
                                                 "EnableOptionButtons on", "ReturnToWaiting"};
  // Guards the iterator arithmetic on the next line, which takes the last four calls.
  ASSERT_GE(window.calls.size(), expectedTail.size());
  EXPECT_EQ(std::vector<std::string>(window.calls.end() - 4, window.calls.end()), expectedTail);
  EXPECT_EQ(window.startCaption, "4. Search");
  EXPECT_TRUE(window.optionButtonsEnabled);
  EXPECT_EQ(window.statusLines.back(), "");  // the animation stopped
}

TEST_F(PassLoopTest, RemovalSummary) {
  struct Case {
    int failures;
    int scheduled;  // of the failures, items that wait for the next restart
    const char* summary;
  } cases[] = {
      {0, 0, "Removal complete"},
      {3, 0, "Removal complete\n3 items could not be removed"},
      {3, 2,
       "Removal complete\n3 items could not be removed\nRestart the computer to finish the "
       "removal."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    // A fresh platform per case makes each log start empty. Only Personal is set, so the other
    // startup facts stay empty.
    CMemoryPlatform fresh;
    fresh.SetString(kHkeyCurrentUser, kShellFolders, "Personal", "C:\\Docs");
    fresh.AddFolder("C:\\Docs");
    CInstalledPlatform installed(fresh);
    CScriptedWindow scripted;
    const int failures = c.failures;
    const int scheduled = c.scheduled;
    // Counts are added at stage 8, the last stage of a pass without deep scan, so they are all in
    // place before the summary is built.
    onStage = [failures, scheduled](int stage) {
      if (stage != 8) return;
      g_pass.failedCount += failures;
      g_pass.scheduledCount += scheduled;
    };
    scripted.Start(k1a2a3b);
    // One Yes answers the removal confirmation; no repeat question comes up in a single pass.
    scripted.Answer(kIdYes);
    try {
      RunPassLoop(scripted, kVersion, kStages);
    } catch (const CScriptEnded&) {
    }
    // Closed here because these cases use their own window and platform rather than the fixture's
    // Run and TearDown.
    ClosePassLog();

    EXPECT_EQ(scripted.messages, std::vector<std::string>{c.summary});
    // The partial and registry-only choices are written as their full captions, and the multi-line
    // summary is logged as shown.
    EXPECT_EQ(fresh.FileContents(kLog),
              StampedLog({std::string("Start The Quazium Removal Tool") + kVersion,
                       "1a. Partial removal with the intention to reinstall The Quazium",
                       "2a. Remove Windows Registry entries, installer files and program "
                       "shortcuts only",
                       kCaption3b, "", c.summary}));
    EXPECT_EQ(scripted.startCaption, "4. Remove");
    // The flag is cleared again once the removal pass ends.
    EXPECT_FALSE(g_workInProgress);
  }
}

TEST_F(PassLoopTest, ConfirmationNamesApplicationFilesWhenTheyGoToo) {
  struct Case {
    RemovalOptions choices;
    const char* question;
  } cases[] = {
      {k1a2a3b, kConfirmShort},
      {k1b2b3b, kConfirmLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    CScriptedWindow scripted;
    scripted.Start(c.choices);
    // No declines, so no pass runs, and the script then ends while the loop waits.
    scripted.Answer(kIdNo);
    try {
      RunPassLoop(scripted, kVersion, kStages);
    } catch (const CScriptEnded&) {
    }
    EXPECT_EQ(scripted.questions, std::vector<std::string>{c.question});
  }
}

TEST_F(PassLoopTest, DeclinedConfirmationReturnsToWaitingAndAsksAgain) {
  window.Start(k1b2b3b);
  window.Answer(kIdNo);
  window.Start(k1b2b3b);
  window.Answer(kIdNo);
  window.Start(k1b2b3b);
  window.Answer(kIdYes);
  Run();

  EXPECT_EQ(window.questions, (std::vector<std::string>{kConfirmLong, kConfirmLong, kConfirmLong}));
  // Each No returns the loop to waiting; only the Yes after the third Start runs a pass.
  EXPECT_EQ(stagesRun, Passes(1, false));  // one pass, after the third answer
  EXPECT_EQ(window.messages, std::vector<std::string>{"Removal complete"});
}

TEST_F(PassLoopTest, DeclinedConfirmationThenSearchStartsWithoutQuestion) {
  window.Start(k1b2b3b);
  window.Answer(kIdNo);
  window.Start(k1b2b3a);
  Run();

  EXPECT_EQ(window.questions, std::vector<std::string>{kConfirmLong});
  EXPECT_EQ(window.messages, std::vector<std::string>{"Search complete"});
}

TEST_F(PassLoopTest, StartWithAChoiceMissingKeepsWaiting) {
  // No "what to remove" choice: the loop shows a message and keeps waiting without asking a
  // question. The next Start then runs a search.
  window.Start(Choices(RemovalType::kComplete, WhatToRemove::kNone, PassMode::kRemove));
  window.Start(k1b2b3a);
  Run();

  EXPECT_TRUE(window.questions.empty());
  EXPECT_EQ(window.messages,
            (std::vector<std::string>{"Please select what to remove", "Search complete"}));
  EXPECT_EQ(stagesRun, Passes(1, false));
}

TEST_F(PassLoopTest, RunRemovalAgainOnlyAfterARemovalPass) {
  struct Case {
    const char* name;
    std::vector<RemovalOptions> starts;  // one Start press per entry
    std::vector<int> answers;
    std::vector<std::string> questions;
    // Number of whole passes expected. Answers are consumed in the order the questions are asked.
    int passes;
  } cases[] = {
      {"search, then removal: no repeat question", {k1b2b3a, k1b2b3b}, {kIdYes}, {kConfirmLong}, 2},
      {"removal, then removal: repeat question, then confirmation",
       {k1b2b3b, k1b2b3b},
       {kIdYes, kIdYes, kIdYes},
       {kConfirmLong, kRunAgain, kConfirmLong},
       2},
      {"removal, then search: no question", {k1b2b3b, k1b2b3a}, {kIdYes}, {kConfirmLong}, 2},
      {"repeat declined twice, then search",
       {k1b2b3b, k1b2b3b, k1b2b3b, k1b2b3a},
       {kIdYes, kIdNo, kIdNo},
       {kConfirmLong, kRunAgain, kRunAgain},
       2},
      {"repeat declined, then accepted",
       {k1b2b3b, k1b2b3b, k1b2b3b},
       {kIdYes, kIdNo, kIdYes, kIdYes},
       {kConfirmLong, kRunAgain, kRunAgain, kConfirmLong},
       2},
      {"removal, search, removal: asked again after the search",
       {k1b2b3b, k1b2b3a, k1b2b3b},
       {kIdYes, kIdYes},
       {kConfirmLong, kConfirmLong},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared because every case shares the one recorder.
    stagesRun.clear();
    CScriptedWindow scripted;
    for (const RemovalOptions& start : c.starts) scripted.Start(start);
    for (const int answer : c.answers) scripted.Answer(answer);
    try {
      RunPassLoop(scripted, kVersion, kStages);
    } catch (const CScriptEnded&) {
    }
    ClosePassLog();
    EXPECT_EQ(scripted.questions, c.questions);
    EXPECT_EQ(stagesRun, Passes(c.passes, false));
  }
}

TEST_F(PassLoopTest, DeclinedRepeatReturnsToWaiting) {
  window.Start(k1b2b3b);
  window.Answer(kIdYes);
  window.Start(k1b2b3b);
  window.Answer(kIdNo);
  Run();

  EXPECT_EQ(window.questions, (std::vector<std::string>{kConfirmLong, kRunAgain}));
  EXPECT_EQ(window.calls.back(), "ReturnToWaiting");
  // A declined repeat leaves the window paused, still offering "4. Remove".
  EXPECT_TRUE(window.paused);
  EXPECT_EQ(window.startCaption, "4. Remove");
}

// The Ctrl+Alt flag is read at the Start that begins a pass cycle. Later Starts after a declined
// confirmation, and Pause/Resume presses, do not change it.
TEST_F(PassLoopTest, DeepScanFollowsTheFlagSampledBeforeThePass) {
  using Action = CScriptedWindow::Action;
  struct Case {
    const char* name;
    std::function<void(CScriptedWindow&)> script;
    std::function<void(CScriptedWindow&, int)> duringPass;
    std::vector<int> stages;
  } cases[] = {
      {"Ctrl+Alt at Start", [](CScriptedWindow& w) { w.Start(k1b2b3a, true); }, nullptr,
       Passes(1, true)},
      {"plain Start", [](CScriptedWindow& w) { w.Start(k1b2b3a); }, nullptr, Passes(1, false)},
      {"Ctrl+Alt at the first Start decides after a declined confirmation",
       [](CScriptedWindow& w) {
         w.Start(k1b2b3b, true);
         w.Answer(kIdNo);
         w.Start(k1b2b3b);
         w.Answer(kIdYes);
       },
       nullptr, Passes(1, true)},
      {"plain first Start decides after a declined confirmation",
       [](CScriptedWindow& w) {
         w.Start(k1b2b3b);
         w.Answer(kIdNo);
         w.Start(k1b2b3b, true);
         w.Answer(kIdYes);
       },
       nullptr, Passes(1, false)},
      {"Pause and Resume with Ctrl+Alt do not add the deep scan",
       [](CScriptedWindow& w) {
         w.Start(k1b2b3a);
         w.Press(true);  // Resume, Ctrl+Alt held
       },
       [](CScriptedWindow& w, int stage) {
         // Posted from inside stage 3, so the Pause is handled at that stage's yield, and the
         // scripted Resume press follows it.
         if (stage == 3) w.Post({Action::kPress, {}, true, std::nullopt});  // Pause
       },
       Passes(1, false)},
      {"Pause and Resume without them do not drop it",
       [](CScriptedWindow& w) {
         w.Start(k1b2b3a, true);
         w.Press();  // Resume
       },
       [](CScriptedWindow& w, int stage) {
         if (stage == 3) w.Post({Action::kPress, {}, false, std::nullopt});  // Pause
       },
       Passes(1, true)},
      {"each pass samples its own Start",
       [](CScriptedWindow& w) {
         w.Start(k1b2b3a, true);
         w.Start(k1b2b3a);
         w.Start(k1b2b3a, true);
       },
       nullptr,
       [] {
         std::vector<int> stages = Passes(1, true);
         for (int s : Passes(1, false)) stages.push_back(s);
         for (int s : Passes(1, true)) stages.push_back(s);
         return stages;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stagesRun.clear();
    CScriptedWindow scripted;
    c.script(scripted);
    CScriptedWindow* target = &scripted;
    // Copied into the hook so it does not refer to the loop's case after the loop body ends.
    const auto duringPass = c.duringPass;
    onStage = [target, duringPass](int stage) {
      if (duringPass) duringPass(*target, stage);
    };
    try {
      RunPassLoop(scripted, kVersion, kStages);
    } catch (const CScriptEnded&) {
    }
    ClosePassLog();
    EXPECT_EQ(stagesRun, c.stages);
  }
}

TEST_F(PassLoopTest, CloseDuringAPass) {
  using Action = CScriptedWindow::Action;
  struct Case {
    const char* name;
    RemovalOptions choices;
    // Answers in order: the removal confirmation, then the "Removal is not complete" question
    // raised by the close.
    std::vector<int> answers;  // confirmation first for a removal pass
    bool closeQuestion;
    int lastStage;  // the pass stops after this stage when the process ends
    int exitCode;
  } cases[] = {
      {"search pass: ends at once", k1b2b3a, {}, false, 3, 1},
      {"removal pass, Yes: ends", k1b2b3b, {kIdYes, kIdYes}, true, 3, 1},
      {"removal pass, No: the pass goes on", k1b2b3b, {kIdYes, kIdNo}, true, 8, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stagesRun.clear();
    exitCode = -1;
    CScriptedWindow scripted;
    scripted.Start(c.choices);
    for (const int answer : c.answers) scripted.Answer(answer);
    // The Resume for the case where the close is declined. In the other cases the process ends
    // before this press is read.
    scripted.Press();  // Resume after a declined close
    CScriptedWindow* target = &scripted;
    onStage = [target](int stage) {
      if (stage == 3) {
        // Pause comes first, because Close is enabled only while paused.
        target->Post({Action::kPress, {}, false, std::nullopt});  // Pause: Close is enabled
        target->Post({Action::kClose, {}, false, std::nullopt});
      }
    };
    try {
      RunPassLoop(scripted, kVersion, kStages);
    } catch (const CProcessExit& exit) {
      exitCode = exit.code;
    } catch (const CScriptEnded&) {
    }
    ClosePassLog();
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(stagesRun.back(), c.lastStage);
    const bool asked =
        !scripted.questions.empty() &&
        scripted.questions.back() == "Removal is not complete.  Are you sure you want to exit?";
    EXPECT_EQ(asked, c.closeQuestion);
  }
}

// A close while a stage visits another user's hive that it loaded: the pass unwinds (the stage's
// key closed, the hive unloaded) before the process ends, as a close ends it otherwise.
TEST_F(PassLoopTest, CloseDuringAUsersVisitUnloadsTheHiveBeforeTheEnd) {
  using Action = CScriptedWindow::Action;
  // Builds a hive file for another user: values go under a scratch key, the key is saved to that
  // user's NTUSER.DAT, and the scratch key is unloaded, leaving only the file.
  platform.SetString(kHkeyUsers, "scratch\\Software\\Brindlewick", "Skin", "dark");
  platform.SaveHiveFile(kHkeyUsers, "scratch", "C:\\users\\bob\\NTUSER.DAT");
  ASSERT_EQ(platform.EnableHivePrivileges(), 0);
  ASSERT_EQ(platform.RegUnLoadUserHiveA("scratch"), 0);  // a plain key: deleted
  // The hives loaded when the process ends (the scripted window's end throws, which would unwind
  // the stage too: what counts is what is loaded at that moment).
  struct CHiveWatchingWindow : CScriptedWindow {
    // Records the loaded hives at the moment of the exit call, before the base class throws and
    // unwinding would unload them.
    [[noreturn]] void ShutDownAndExit(int code) override {
      loadedAtExit = memory->LoadedHiveNames();
      CScriptedWindow::ShutDownAndExit(code);
    }
    CMemoryPlatform* memory = nullptr;
    // The sentinel makes the emptiness check fail if the exit is never reached.
    std::vector<std::string> loadedAtExit{"<not ended>"};
  } scripted;
  scripted.memory = &platform;
  scripted.Start(k1b2b3a);
  CScriptedWindow* target = &scripted;
  CMemoryPlatform* memory = &platform;
  bool pastTheClose = false;
  std::vector<std::string> loadedAtClose;
  onStage = [&, target, memory](int stage) {
    if (stage != 3) return;
    target->Post({Action::kPress, {}, false, std::nullopt});  // Pause: Close is enabled
    target->Post({Action::kClose, {}, false, std::nullopt});
    // Loads the user's hive inside the stage and holds a key open in it, as a real stage visiting
    // that user would.
    CUserHives hives;
    ASSERT_EQ(hives.Open(CUserProfile{"S-1-5-21-1-2-3-1001", "C:\\users\\bob"}), 0);
    CRegKey key;
    ASSERT_EQ(memory->RegOpenKeyExA(kHkeyUsers, hives.UserKey() + "\\Software", 0, kKeyRead,
                                    key.Put()),
              0);
    loadedAtClose = memory->LoadedHiveNames();
    // Handles the posted Pause and Close. pastTheClose staying false shows this call does not
    // return, so hives and key must be released by unwinding before ShutDownAndExit runs.
    YieldToUi();
    pastTheClose = true;
  };
  try {
    RunPassLoop(scripted, kVersion, kStages);
  } catch (const CProcessExit& exit) {
    exitCode = exit.code;
  } catch (const CScriptEnded&) {
  }
  EXPECT_EQ(loadedAtClose, std::vector<std::string>{"QZRemove S-1-5-21-1-2-3-1001"});
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(pastTheClose);
  EXPECT_TRUE(scripted.loadedAtExit.empty()) << ::testing::PrintToString(scripted.loadedAtExit);
}

TEST_F(PassLoopTest, CloseAfterARemovalPassEndsWithoutQuestion) {
  window.Start(k1b2b3b);
  window.Answer(kIdYes);
  window.Close();
  Run();

  EXPECT_EQ(window.questions, std::vector<std::string>{kConfirmLong});
  EXPECT_EQ(exitCode, 1);
}

TEST_F(PassLoopTest, QuitDuringARemovalPassEndsWithoutQuestion) {
  onStage = [this](int stage) {
    if (stage == 2) window.Post({CScriptedWindow::Action::kQuit, {}, false, std::nullopt});
  };
  window.Start(k1b2b3b);
  window.Answer(kIdYes);
  Run();

  EXPECT_EQ(window.questions, std::vector<std::string>{kConfirmLong});
  EXPECT_EQ(stagesRun.back(), 2);
  EXPECT_EQ(exitCode, 1);
}

// A removal that the user ends, by closing the window (Yes) or by the quit message, names in the
// log the backup of what it removed so far, as a pass that ends does.
TEST_F(PassLoopTest, ARemovalEndedByTheUserNamesItsBackupInTheLog) {
  using Action = CScriptedWindow::Action;
  // The platform is shared across both iterations, so the file is added again each time, and the
  // log gains each iteration's lines.
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "close");
    CScriptedWindow scripted;
    platform.AddFile("C:\\Q\\a.txt", "mine");
    scripted.Start(k1b2b3b);
    scripted.Answer(kIdYes);
    // The close raises the "not complete" question, and this second Yes ends the run. A quit asks
    // nothing.
    if (!quit) scripted.Answer(kIdYes);
    CScriptedWindow* target = &scripted;
    onStage = [target, quit](int stage) {
      if (stage != 2) return;
      // Removing the file during the pass puts a copy of it into the pass's backup folder.
      RemoveFile("C:\\Q\\a.txt", FileKind::kInstallerOrShortcut);
      if (quit) {
        target->Post({Action::kQuit, {}, false, std::nullopt});
      } else {
        target->Post({Action::kPress, {}, false, std::nullopt});  // Pause: Close is enabled
        target->Post({Action::kClose, {}, false, std::nullopt});
      }
    };
    try {
      RunPassLoop(scripted, kVersion, kStages);
    } catch (const CProcessExit&) {
    } catch (const CScriptEnded&) {
    }
    ClosePassLog();
    const std::string log = Log();
    // rfind picks this iteration's backup line, because the shared log also holds the lines of the
    // previous iteration.
    const std::size_t at = log.rfind(kBackupLine);
    ASSERT_NE(at, std::string::npos) << log;
    // Takes the folder path between the backup prefix and the carriage return that ends the line.
    const std::string folder = log.substr(at + std::strlen(kBackupLine),
                                          log.find('\r', at) - at - std::strlen(kBackupLine));
    // The backup mirrors the removed path under files\, with the drive letter as a folder:
    // C:\Q\a.txt becomes files\C\Q\a.txt.
    EXPECT_EQ(platform.FileContents(folder + "\\files\\C\\Q\\a.txt"), "mine");
    EXPECT_EQ(stagesRun.back(), 2);
    // Empty here because the backup was already closed when the run ended.
    EXPECT_EQ(FinishPassBackup(), "");  // the backup was closed on the way out
  }
}

TEST_F(PassLoopTest, TwoPassesShareOneLogAndThePaneShowsTheSecond) {
  // The log left by an earlier run is moved to QZRemove.bak; the second pass appends to the same
  // log and does not move it again.
  platform.AddFile(kLog, "previous run\n");
  int pass = 0;
  onStage = [&pass](int stage) {
    if (stage == 0) ++pass;
    if (stage == 1) AppendResult("pass " + std::to_string(pass));
  };
  window.Start(k1b2b3a);
  window.Start(k1b2b3a);
  Run();
  ClosePassLog();

  EXPECT_EQ(platform.FileContents("C:\\Docs\\QZRemove.bak"), "previous run\n");
  const std::string start = std::string("Start The Quazium Removal Tool") + kVersion;
  EXPECT_EQ(
      Log(),
      StampedLog({start, kCaption1b, kCaption2b, kCaption3a, "", "pass 1", "Search complete"}) +
          StampedLog({start, kCaption1b, kCaption2b, kCaption3a, "", "pass 2", "Search complete"}));
  // The pane holds only the second pass's results.
  EXPECT_EQ(window.pane, "pass 2\r\n");
}

// What a pass sees at its stage 0: every member of the pass state as it stands, and the run
// state.
std::string PassAndRunState() {
  // The six list sizes are joined as digits, so "000000" means every list is empty. This reads
  // cleanly only while each size is below 10.
  return "failed " + std::to_string(g_pass.failedCount) + ", lists " +
         std::to_string(g_pass.handledFolders.GetSize()) +
         std::to_string(g_pass.handledFiles.GetSize()) +
         std::to_string(g_pass.handledKeys.GetSize()) +
         std::to_string(g_pass.handledValues.GetSize()) +
         std::to_string(g_pass.examinedShortcuts.GetSize()) +
         std::to_string(g_pass.refusedFolders.GetSize()) + ", known " +
         std::to_string(g_run.knownProducts.size()) + ", documents " +
         g_run.startupFacts.personalFolder;
}

// Sets five failures and one stale entry per list. A pass that did not reset its state would show
// "failed 5, lists 111111".
void FillPassState() {
  g_pass.failedCount = 5;
  for (CStringArray* list :
       {&g_pass.handledFolders, &g_pass.handledFiles, &g_pass.handledKeys, &g_pass.handledValues,
        &g_pass.examinedShortcuts, &g_pass.refusedFolders}) {
    list->Add("stale");
  }
}

TEST_F(PassLoopTest, PassStartResetsThePassStateAndKeepsTheRunState) {
  FillPassState();
  // Run state: one known product, which each pass should keep.
  g_run.knownProducts.assign(1,
                             KnownProduct{"Learned", "5.0", "C0DE0050-0001-4000-8000-000000000001",
                                          "0500ED0C100000040800000000000010"});
  std::vector<std::string> seenAtStage0;
  onStage = [&seenAtStage0](int stage) {
    if (stage != 0) return;
    seenAtStage0.push_back(PassAndRunState());
    // Fills the state again after sampling, so the second pass must reset it too.
    FillPassState();
  };
  window.Start(k1b2b3a);
  window.Start(k1b2b3a);
  Run();

  // Each pass starts with empty lists and no failures; the run's facts and table stay.
  EXPECT_EQ(seenAtStage0, (std::vector<std::string>{"failed 0, lists 000000, known 1, documents C:\\Docs",
                                                    "failed 0, lists 000000, known 1, documents C:\\Docs"}));
}

TEST_F(PassLoopTest, TheWorkInProgressFlagCoversARemovalPass) {
  std::vector<bool> seen;
  onStage = [&seen](int stage) {
    // Sampled at stage 5 of each pass: true during the removal pass, false during the search that
    // follows it.
    if (stage == 5) seen.push_back(g_workInProgress);
  };
  window.Start(k1b2b3b);
  window.Answer(kIdYes);
  window.Start(k1b2b3a);
  Run();

  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(g_workInProgress);
}

}  // namespace
