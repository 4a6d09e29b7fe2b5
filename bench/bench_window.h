// The bench program's window: a top-level window with a results pane (a multi-line, read-only edit
// control with both scroll bars, its text limit raised to 0x7FFFFFFF as the search window does)
// and a status line, realising the window operations that the pump and AppendResult use. The
// pump peeks and dispatches through the real message queue, so every report line and every
// YieldToUi costs what it costs in the tool.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "app/pass_window.h"

class CBenchWindow : public IPassWindow {
 public:
  CBenchWindow() = default;
  ~CBenchWindow() override;
  CBenchWindow(const CBenchWindow&) = delete;
  CBenchWindow& operator=(const CBenchWindow&) = delete;

  // The choices that ReadOptions serves; the bench sets reallyRemove for the removal run.
  RemovalOptions options;

  // Two changes measured against the tool's window as it is (both off by default):
  // throttlePeek: a queue peek that found nothing is trusted for 10 ms, so the pump's idle path
  // costs a tick-count read instead of a wineserver round trip;
  // batchPane: report lines collect in memory and go into the pane in one replacement at most
  // every 100 ms (and at FlushPane), instead of one edit-control update per line.
  bool throttlePeek = false;
  bool batchPane = false;
  void FlushPane();
  // The messages the pump dispatched, by message number, with the seconds spent in them, and the
  // status-line updates with theirs.
  void PrintMessageCounts() const;

  // Characters in the pane now (WM_GETTEXTLENGTH).
  int PaneTextLength();
  // Empties the pane outside any measurement.
  void ClearPane();

  void CreateSearchWindow() override;
  void SetTitle(const std::string& text) override;
  void SetStatusLine(const std::string& text) override;
  void SetAppIcon() override {}
  void InsertAboutMenuItem() override {}
  RemovalOptions ReadOptions() override { return options; }
  bool IsPaused() override { return false; }
  bool IsCloseRequested() override { return false; }
  void ClearCloseRequested() override {}
  void EnableOptionButtons(bool) override {}
  void ReturnToWaiting() override {}
  std::string OptionButtonCaption(int) override { return std::string(); }
  bool IsOptionButtonSelected(int) override { return false; }
  int ShowMessage(const std::string& text, bool yesNo) override;
  bool IsMessagePending() override;
  bool PumpMessage() override;
  [[noreturn]] void ShutDownAndExit(int code) override;
  PumpTime CurrentTime() override;
  void PaneSetSel(int start, int end) override;
  void PaneScrollCaret() override;
  void PaneReplaceSel(const std::string& text) override;

 private:
  HWND frame_ = nullptr;
  HWND pane_ = nullptr;
  HWND status_ = nullptr;
  bool lastPeekEmpty_ = false;
  ULONGLONG lastPeekTick_ = 0;
  std::string pendingText_;
  ULONGLONG lastFlushTick_ = 0;
  std::map<UINT, long long> dispatched_;
  std::map<UINT, LONGLONG> dispatchTicks_;
  long long statusUpdates_ = 0;
  LONGLONG statusTicks_ = 0;
};
