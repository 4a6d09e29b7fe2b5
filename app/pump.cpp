#include "app/pump.h"

#include <string>

#include "app/results_log.h"
#include "engine/backup/backup.h"
#include "engine/users/user_profiles.h"

bool g_workInProgress = false;
int g_animationPhase = 0;
PumpTime g_animationTime;

const char kProgressMarks[81] =
    " + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + + +";

namespace {

constexpr int kStepMilliseconds = 500;
constexpr int kPhaseCount = 10;
const char kCloseQuestion[] = "Removal is not complete.  Are you sure you want to exit?";

PumpTime RoundedToStep(PumpTime time) {
  time.milliseconds -= time.milliseconds % kStepMilliseconds;
  return time;
}

// Ends the process, after unwinding the pass when it holds a user's hive (CEndAfterUnwinding).
void EndProcess(IPassWindow& window, int code) {
  if (AnyUserHiveLoaded()) throw CEndAfterUnwinding{&window, code};
  window.ShutDownAndExit(code);
}

// A really-remove pass that the user ends still names its backup in the log: what it removed so
// far is there, and the log is where the user looks for it.
void NoteBackupOfEndedPass(IPassWindow& window) {
  if (!g_workInProgress) return;
  const std::string backup = FinishPassBackup();
  if (!backup.empty()) WriteLogLine(window, kBackupLine + backup);
}

// A close request: ends the process, unless a really-remove pass runs and the user says No.
void HandleCloseRequest(IPassWindow& window) {
  if (!g_workInProgress) EndProcess(window, 1);
  FlushResults(window);  // the user decides looking at everything reported so far
  if (window.ShowMessage(kCloseQuestion, true) == kIdYes) {
    NoteBackupOfEndedPass(window);
    EndProcess(window, 1);
  }
  window.ClearCloseRequested();
}

}  // namespace

PumpTime PumpTimeFromFileTime(std::uint64_t ticks) {
  constexpr std::uint64_t kTicksPerMillisecond = 10000;
  constexpr std::uint64_t kMillisecondsFrom1601To1970 = 11644473600000;
  const std::uint64_t milliseconds = ticks / kTicksPerMillisecond - kMillisecondsFrom1601To1970;
  PumpTime time;
  time.seconds = static_cast<std::int64_t>(milliseconds / 1000);
  time.milliseconds = static_cast<int>(milliseconds % 1000);
  return time;
}

std::int32_t ElapsedAnimationSteps(const PumpTime& reference, const PumpTime& now) {
  // The difference of the low 32 bits, in unsigned arithmetic (which wraps instead of overflowing);
  // the final conversion gives the signed count.
  const std::uint32_t secondsDiff =
      static_cast<std::uint32_t>(now.seconds) - static_cast<std::uint32_t>(reference.seconds);
  const std::int32_t millisecondSteps =
      (now.milliseconds - reference.milliseconds) / kStepMilliseconds;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(millisecondSteps) + 2u * secondsDiff);
}

void PumpYieldToUi(IPassWindow& window) {
  while (window.IsPaused() || window.IsMessagePending()) {
    // A paused pass is held in the pump's wait: the pane first shows every line reported so far.
    if (window.IsPaused()) FlushResults(window);
    if (!window.PumpMessage()) {
      NoteBackupOfEndedPass(window);
      EndProcess(window, 1);
    }
    if (window.IsCloseRequested()) HandleCloseRequest(window);
    // While paused the reference follows the clock, so the animation does not jump on Resume.
    if (window.IsPaused()) g_animationTime = RoundedToStep(window.CurrentTime());
  }

  const PumpTime now = window.CurrentTime();
  FlushResultsIfDue(window, now);
  const std::int32_t steps = ElapsedAnimationSteps(g_animationTime, now);
  if (steps < 1) return;
  g_animationPhase = (g_animationPhase + steps % kPhaseCount) % kPhaseCount;
  const char* verb = ProgressVerb(window.ReadOptions());
  window.SetStatusLine(verb + std::string(kProgressMarks, 2 * g_animationPhase + 2));
  g_animationTime = RoundedToStep(now);
}

const char* ProgressVerb(const RemovalOptions& options) {
  // A restore runs with no pass mode chosen.
  if (options.passMode == PassMode::kNone) return "Restoring";
  return options.passMode == PassMode::kSearch ? "Searching" : "Removing";
}

void RestartAnimation(IPassWindow& window) {
  g_animationTime = window.CurrentTime();
  g_animationTime.milliseconds = 0;
}

void StopAnimation(IPassWindow& window) {
  g_animationPhase = 0;
  window.SetStatusLine(std::string());
}
