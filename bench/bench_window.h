// The bench program's window: the tool's own search window (dialog resource 129, CQZSearchDlg)
// behind the tool's own window operations (CDialogPassWindow), with the choices made and the pass
// started by clicking the buttons, as a user does. So the deep scan, the pump and the results pane
// cost in the bench exactly what they cost in the tool: the same PeekMessageA throttle, the same
// edit control with its scroll bars, the same paced pane updates.
#pragma once

#include <windows.h>

#include "app/win_app.h"
#include "app/win_pass_window.h"
#include "app/win_search_dlg.h"

class CBenchApp : public CApplication {
 public:
  // The bench runs inside the framework's start-up, as the tool's pass loop does.
  bool InitInstance() override;
  int ExitInstance() override { return exitCode; }

  int exitCode = 2;
  int argc = 0;
  char** argv = nullptr;
};

// The tool's window operations, counting the queue peeks that reach the queue, the messages
// pumped and the time spent in both.
class CCountingPassWindow : public CDialogPassWindow {
 public:
  using CDialogPassWindow::CDialogPassWindow;
  bool IsMessagePending() override;
  bool PumpMessage() override;
  PumpTime CurrentTime() override;
  void SetStatusLine(const std::string& text) override;
  void PaneReplaceSel(const std::string& text) override;
  void PrintCounts() const;

 private:
  long long questions_ = 0;
  long long pumped_ = 0;
  long long timeQueries_ = 0;
  LONGLONG questionTicks_ = 0;
  LONGLONG pumpTicks_ = 0;
  LONGLONG timeTicks_ = 0;
  long long statusUpdates_ = 0;
  long long paneUpdates_ = 0;
  LONGLONG statusTicks_ = 0;
  LONGLONG paneTicks_ = 0;
};

class CBenchWindow {
 public:
  explicit CBenchWindow(CApplication& app) : window(app, dialog) {}

  // Creates the search window, clicks 1b, 2b and 3a (kSearch) or 3b (kRemove), then Start, and
  // lets the first paints go before anything is measured.
  void Open(PassMode mode);
  // Characters in the results pane now.
  int PaneTextLength();

  CQZSearchDlg dialog;
  CCountingPassWindow window;
};
