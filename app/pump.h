// The cooperative pump and the progress animation in the status line.
//
// A pass runs on the window's own thread, so it calls PumpYieldToUi often: every pending window
// message is handled there, a paused pass is held there, a close request ends the process there,
// report lines waiting for the results pane go into it there when their time has come
// (results_log.h), and the status line shows "Searching", "Removing" or "Restoring" with a row
// of plus signs that grows by one every 500 ms and starts again after ten. How often the window
// really asks its message queue is the window's business: the search window trusts an empty queue
// for 10 ms (peek_throttle.h).
#pragma once

#include <cstdint>

#include "app/pass_window.h"

// True from the start of a really-remove pass until its summary has been shown; while it is true,
// closing the window asks for confirmation. Set by the pass loop, read here.
extern bool g_workInProgress;

// The animation: phase 0..9 and the reference time of the last step, whose millisecond part is
// always 0 or 500.
extern int g_animationPhase;
extern PumpTime g_animationTime;

// Forty repetitions of a blank followed by a plus sign.
extern const char kProgressMarks[81];

// Handles every pending message, holds while the dialog is paused, ends the process (exit code 1)
// on the quit message or on a close request (with a question during a really-remove pass), then
// advances the animation when at least one 500 ms step has passed.
void PumpYieldToUi(IPassWindow& window);

// A close that ends the process while a pass visits another user's hive that it loaded: thrown by
// the pump instead of ending the process there, so that the visit's owners close their keys and
// unload the hive on the way out. The pass loop catches it and ends the process through window
// with code, as the pump would have.
struct CEndAfterUnwinding {
  IPassWindow* window;
  int code;
};

// The status line's word for the work under way: "Searching" or "Removing" by the really-remove
// choice; "Restoring" with no choice at all, which only a restore runs with (a pass always has
// its choices).
const char* ProgressVerb(const RemovalOptions& options);

// Reference time at the start of the current second. Called when a pass starts.
void RestartAnimation(IPassWindow& window);

// Phase 0 and an empty status line. Called when a pass ends.
void StopAnimation(IPassWindow& window);

// The calendar time of a system time in 100 ns units since 1601 (a FILETIME): seconds since 1970
// UTC and milliseconds, as _ftime64 gives them.
PumpTime PumpTimeFromFileTime(std::uint64_t ticks);

// Whole 500 ms steps from reference to now, in 32-bit signed arithmetic on the low 32 bits of the
// seconds; zero or negative when no step has passed.
std::int32_t ElapsedAnimationSteps(const PumpTime& reference, const PumpTime& now);
