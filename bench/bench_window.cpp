/*
 * Drives the tool's real search dialog as a user would, and wraps the tool's window operations
 * with counters and timers. Open creates the window, clicks one button in each option group and
 * then Start, and drains the queue so the first paints are done before timing begins. Each
 * CCountingPassWindow override bumps its call count and times only the base call with Ticks,
 * adding the elapsed ticks to its own total. PrintCounts turns the totals into seconds on one
 * line.
 */
#include "bench/bench_window.h"

#include <cstdio>

#include "bench/ticks.h"
#include "resource.h"

namespace {

// BM_CLICK makes the button behave as if clicked, so the dialog's OnCommand gets BN_CLICKED just
// as from the mouse.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

}  // namespace

void CBenchWindow::Open(PassMode mode) {
  window.CreateSearchWindow();
  const HWND handle = dialog.Handle();
  Click(handle, IDC_COMPLETE_REMOVAL);
  Click(handle, IDC_APPLICATION_FILES_TOO);
  // Start comes last, after all three groups are chosen, so OnStartPauseResume finds nothing
  // missing and leaves the pause.
  Click(handle, mode == PassMode::kRemove ? IDC_REALLY_REMOVE : IDC_SEARCH_ONLY);
  Click(handle, IDC_START);
  MSG message;
  // A non-blocking drain that stops once the queue is empty, including the WM_NULL that Start
  // posted.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

int CBenchWindow::PaneTextLength() {
  return static_cast<int>(SendMessageA(dialog.ResultsPane(), WM_GETTEXTLENGTH, 0, 0));
}

bool CCountingPassWindow::IsMessagePending() {
  ++questions_;
  const LONGLONG start = Ticks();
  // Only the base call sits between the two Ticks readings, so the counting itself stays out of
  // the timed totals.
  const bool pending = CDialogPassWindow::IsMessagePending();
  questionTicks_ += Ticks() - start;
  return pending;
}

bool CCountingPassWindow::PumpMessage() {
  ++pumped_;
  const LONGLONG start = Ticks();
  const bool result = CDialogPassWindow::PumpMessage();
  pumpTicks_ += Ticks() - start;
  return result;
}

PumpTime CCountingPassWindow::CurrentTime() {
  ++timeQueries_;
  const LONGLONG start = Ticks();
  const PumpTime time = CDialogPassWindow::CurrentTime();
  timeTicks_ += Ticks() - start;
  return time;
}

void CCountingPassWindow::SetStatusLine(const std::string& text) {
  ++statusUpdates_;
  const LONGLONG start = Ticks();
  CDialogPassWindow::SetStatusLine(text);
  statusTicks_ += Ticks() - start;
}

void CCountingPassWindow::PaneReplaceSel(const std::string& text) {
  ++paneUpdates_;
  const LONGLONG start = Ticks();
  CDialogPassWindow::PaneReplaceSel(text);
  paneTicks_ += Ticks() - start;
}

void CCountingPassWindow::PrintCounts() const {
  std::printf(
      "result window queue-questions=%lld question-seconds=%.3f pumped=%lld pump-seconds=%.3f "
      "time-queries=%lld time-seconds=%.3f status-updates=%lld status-seconds=%.3f "
      "pane-updates=%lld pane-seconds=%.3f\n",
      questions_, TicksToSeconds(questionTicks_), pumped_, TicksToSeconds(pumpTicks_), timeQueries_,
      TicksToSeconds(timeTicks_), statusUpdates_, TicksToSeconds(statusTicks_), paneUpdates_,
      TicksToSeconds(paneTicks_));
}
