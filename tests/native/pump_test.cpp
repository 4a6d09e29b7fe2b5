/*
 * Tests the UI pump: how its animation phase advances in half-second steps against a stored
 * reference time, how file-time ticks become seconds and milliseconds, how the animation restarts
 * and stops, and how pending messages, pausing, closing and quitting are handled. A
 * CScriptedWindow supplies the scripted messages, the clock and the answers to questions, and
 * records status lines and questions. The pump keeps its state in process-wide globals
 * (g_workInProgress, g_animationPhase, g_animationTime), so the fixture resets them around each
 * test. Yield turns each way the pump can end into one integer that the tests compare.
 */
#include "app/pump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/scripted_window.h"

namespace {

// Restores the pump's process-wide state after each test.
class PumpTest : public ::testing::Test {
 protected:
  // The globals outlive each test, so phase, reference time and work flag are cleared before every
  // test.
  void SetUp() override {
    g_workInProgress = false;
    g_animationPhase = 0;
    g_animationTime = PumpTime{};
    window.paused = false;
  }
  void TearDown() override {
    g_workInProgress = false;
    g_animationPhase = 0;
  }

  // Runs the pump; the exit code when it ended the process, -1 when it returned, -2 when it
  // waited beyond the end of the script.
  static int Yield(CScriptedWindow& on) {
    // The scripted window throws CProcessExit when the pump ends the process and CScriptEnded when
    // the pump would wait for a message the script does not hold.
    try {
      PumpYieldToUi(on);
    } catch (const CProcessExit& exit) {
      return exit.code;
    } catch (const CScriptEnded&) {
      return -2;
    }
    return -1;
  }

  CScriptedWindow window;
};

// Gives the status marks, one " +" for each pair; for example, Marks(3) is " + + +". The status
// line shows phase+1 marks.
std::string Marks(int pairs) {
  std::string text;
  for (int i = 0; i < pairs; ++i) text += " +";
  return text;
}

// Elapsed time is counted in whole half-seconds, and the phase wraps modulo 10. Tracing the "23
// steps" case: (21.500 − 10.000) / 0.5 = 23 steps, and (3 + 23) mod 10 = 6. When the clock goes
// back, no step is taken and the reference is kept.
TEST_F(PumpTest, AdvancesTheAnimationByWholeHalfSeconds) {
  struct Case {
    const char* name;
    PumpTime reference;
    int phase;
    PumpTime now;
    PassMode passMode;
    int expectedPhase;
    const char* expectedStatus;  // nullptr: the status line is not rewritten
    PumpTime expectedReference;
  } cases[] = {
      {"10.500 to 10.900: no step", {10, 500}, 0, {10, 900}, PassMode::kSearch, 0, nullptr,
       {10, 500}},
      {"10.500 to 11.000: one step", {10, 500}, 0, {11, 0}, PassMode::kSearch, 1, "Searching + +",
       {11, 0}},
      {"10.500 to 11.200: two steps", {10, 500}, 0, {11, 200}, PassMode::kSearch, 2,
       "Searching + + +", {11, 0}},
      {"10.000 to 10.750: reference rounded down", {10, 0}, 4, {10, 750}, PassMode::kSearch, 5,
       nullptr, {10, 500}},
      {"phase 9 wraps to 0", {10, 0}, 9, {10, 500}, PassMode::kSearch, 0, "Searching +", {10, 500}},
      {"23 steps in one update", {10, 0}, 3, {21, 500}, PassMode::kSearch, 6, nullptr, {21, 500}},
      {"phase 8 to 9 shows ten marks", {10, 0}, 8, {10, 500}, PassMode::kSearch, 9, nullptr,
       {10, 500}},
      {"removing", {10, 0}, 0, {10, 500}, PassMode::kRemove, 1, "Removing + +", {10, 500}},
      {"low 32 bits of the seconds wrap",
       {0xFFFFFFFFLL, 500},
       0,
       {0x100000000LL, 0},
       PassMode::kSearch,
       1,
       "Searching + +",
       {0x100000000LL, 0}},
      {"clock went back: no step", {11, 0}, 2, {10, 0}, PassMode::kSearch, 2, nullptr, {11, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_animationTime = c.reference;
    g_animationPhase = c.phase;
    // Old status lines are cleared, so the checks below see only this update's line.
    window.statusLines.clear();
    window.now = c.now;
    window.options.passMode = c.passMode;

    // No messages are scripted, so the pump handles nothing and returns.
    EXPECT_EQ(Yield(window), -1);

    EXPECT_EQ(g_animationPhase, c.expectedPhase);
    EXPECT_EQ(g_animationTime.seconds, c.expectedReference.seconds);
    EXPECT_EQ(g_animationTime.milliseconds, c.expectedReference.milliseconds);
    // A status line is written only when the phase changes, and its text is the verb plus phase+1
    // marks; for example, phase 0 to 1 while removing gives "Removing + +".
    if (c.expectedPhase == c.phase) {
      EXPECT_TRUE(window.statusLines.empty());
    } else {
      ASSERT_EQ(window.statusLines.size(), 1u);
      const std::string verb = c.passMode == PassMode::kRemove ? "Removing" : "Searching";
      EXPECT_EQ(window.statusLines[0], verb + Marks(c.expectedPhase + 1));
      if (c.expectedStatus != nullptr) {
        EXPECT_EQ(window.statusLines[0], c.expectedStatus);
      }
    }
  }
}

// Ticks count 100 ns units, and 116444736000000000 ticks gives zero seconds. For the second row,
// 128176635091230000 − 116444736000000000 = 11731899091230000 ticks, which is 1173189909123 ms, or
// 1173189909 s and 123 ms; the third row shows that the leftover 9999 ticks are cut off.
TEST(PumpTime, FromSystemTimeAsFtimeGivesIt) {
  struct Case {
    std::uint64_t ticks;  // 100 ns units since 1601-01-01 UTC
    std::int64_t seconds;
    int milliseconds;
  } cases[] = {
      {116444736000000000ull, 0, 0},                      // 1970-01-01 00:00:00.000
      {128176635091230000ull, 1173189909, 123},           // 2007-03-06 14:05:09.123
      {128176635091239999ull, 1173189909, 123},           // the rest of a millisecond is cut
      {133943776009990000ull, 1749904000, 999},  // 2025-06-14 12:26:40.999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    const PumpTime time = PumpTimeFromFileTime(c.ticks);
    EXPECT_EQ(time.seconds, c.seconds);
    EXPECT_EQ(time.milliseconds, c.milliseconds);
  }
}

TEST_F(PumpTest, RestartAndStopAnimation) {
  g_animationPhase = 7;
  window.now = PumpTime{42, 987};
  // The reference is set to the whole second of the clock (42.987 gives 42.000), and the phase is
  // left as it was.
  RestartAnimation(window);
  EXPECT_EQ(g_animationTime.seconds, 42);
  EXPECT_EQ(g_animationTime.milliseconds, 0);
  EXPECT_EQ(g_animationPhase, 7);  // the phase carries on until the pass ends

  // Stopping resets the phase and clears the status line by writing an empty one.
  StopAnimation(window);
  EXPECT_EQ(g_animationPhase, 0);
  ASSERT_EQ(window.statusLines.size(), 1u);
  EXPECT_EQ(window.statusLines[0], "");
}

TEST_F(PumpTest, HandlesEveryPendingMessageThenReturns) {
  // Each idle message sets the window clock, so after both are handled the clock reads the second
  // message's 200 ms.
  window.Post({CScriptedWindow::Action::kIdle, {}, false, PumpTime{100, 0}});
  window.Post({CScriptedWindow::Action::kIdle, {}, false, PumpTime{100, 200}});
  // A user step: not taken, the pump does not wait.
  window.Start(Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kSearch));
  EXPECT_EQ(Yield(window), -1);
  EXPECT_FALSE(window.IsMessagePending());
  EXPECT_EQ(window.now.milliseconds, 200);
  // The Start step is not handled because the pump returns once no messages are pending, so the
  // options keep their default removal type.
  EXPECT_EQ(window.options.removalType, RemovalType::kNone);
}

TEST_F(PumpTest, PausedPassWaitsForResumeWithoutAnimationJump) {
  // Running at phase 2 since 10.000; the user pauses, a message arrives at 60.000 while paused,
  // and Resume comes at 60.300.
  g_animationTime = PumpTime{10, 0};
  g_animationPhase = 2;
  window.now = PumpTime{10, 100};
  window.options = Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove);
  window.Post({CScriptedWindow::Action::kPress, {}, false, std::nullopt});  // Pause
  // The message at 60.000 arrives while paused; the reference moves to 60, so the paused time
  // yields no animation steps and no status line.
  window.IdleAt(PumpTime{60, 0});
  window.Press();  // Resume at the same clock

  EXPECT_EQ(Yield(window), -1);

  EXPECT_FALSE(window.paused);
  EXPECT_EQ(g_animationPhase, 2);
  EXPECT_TRUE(window.statusLines.empty());
  EXPECT_EQ(g_animationTime.seconds, 60);
}

TEST_F(PumpTest, CloseAndQuit) {
  struct Case {
    const char* name;
    bool workInProgress;
    bool quit;
    int answer;        // 0: no question expected
    int expectedExit;  // -1: the pump returns
  } cases[] = {
      {"close while no removal runs ends at once", false, false, 0, 1},
      {"close during removal, Yes", true, false, kIdYes, 1},
      {"close during removal, No keeps the pass", true, false, kIdNo, -1},
      {"quit during removal ends without a question", true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own window, which hides the fixture's member.
    CScriptedWindow window;
    window.options = Choices(RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove);
    window.paused = true;  // paused in a pass: Close is enabled
    g_workInProgress = c.workInProgress;
    if (c.quit) {
      window.Quit();
    } else {
      window.Close();
    }
    // The answer is queued for the question that a close during removal asks.
    if (c.answer != 0) window.Answer(c.answer);
    // The Press is consumed as Resume only when the pass goes on; when the process ends first it
    // is never reached.
    window.Press();  // Resume, reached only when the pass goes on

    // Exit code 1 is the code the pump ends the process with on close or quit.
    EXPECT_EQ(Yield(window), c.expectedExit);

    if (c.answer != 0) {
      ASSERT_EQ(window.questions.size(), 1u);
      EXPECT_EQ(window.questions[0], "Removal is not complete.  Are you sure you want to exit?");
    } else {
      EXPECT_TRUE(window.questions.empty());
    }
    // When the user answers No, the close request is dropped and the queued Resume unpauses the
    // pass.
    if (c.expectedExit == -1) {
      EXPECT_FALSE(window.closeRequested);
      EXPECT_FALSE(window.paused);
    }
  }
}

}  // namespace
