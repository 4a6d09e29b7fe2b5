// The search window: dialog resource 129, modeless. It holds the user's three choices, the
// deep-scan flag and the run-state flags `paused` and `closeRequested`. Its handlers only change
// this state and the captions; the pass loop and the cooperative pump act on it.
#pragma once

#include <string>

#include "app/win_dialog.h"
#include "engine/pass/pass_state.h"

class CQZSearchDlg : public CDialogBase {
 public:
  CQZSearchDlg();

  // Every choice at -1, paused, not closing; the dialog created without a parent window, the
  // results pane's text limit raised to 0x7FFFFFFF characters, and the window shown.
  bool CreateSearchWindow();

  const RemovalOptions& Options() const { return options_; }
  bool IsPaused() const { return paused_; }
  bool IsCloseRequested() const { return closeRequested_; }
  void ClearCloseRequested() { closeRequested_ = false; }

  // Enables (or disables) the six option buttons 1006 to 1011, in this order.
  void EnableOptionButtons(bool on);
  // Start caption "4. Remove" or "4. Search" by the really-remove choice; paused; Close enabled.
  void ReturnToWaiting();

  // A pass from the command line: the choices checked on the option buttons and held in the
  // fields (the deep-scan flag as given, not read from the keyboard), the list label by the
  // really-remove choice, the option buttons disabled, and the dialog running as after Start.
  void StartWithChoices(const RemovalOptions& choices);
  // A restore from the command line: nothing chosen, the option buttons, Start and Close disabled,
  // the list label "Restored these items:", the dialog running (not paused).
  void StartRestore();
  // After that pass or restore: Start disabled (with its caption by the choice, after a pass),
  // Close enabled; the option buttons stay disabled. The window only shows the results now.
  void EndCommandLinePass();

  // A message box with the tool's title, owned by this window: OK alone, or Yes and No.
  int ShowMessage(const std::string& text, bool yesNo);

  HWND ResultsPane() const { return resultsPane_; }
  HWND StatusLine() const { return statusLine_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int notifyCode, HWND control) override;
  bool OnSysCommand(WPARAM command, LPARAM position) override;
  HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;
  // Enter with no default button: the window has no OK command, so nothing happens. (The
  // framework's default would end the dialog, which for this modeless window only hides it.)
  void OnOK() override;
  // Close button, Escape, the window's close command: ask the pump to end the tool.
  void OnCancel() override;

 private:
  // Reads the three choices from the option buttons into the fields.
  void ReadChoices();
  void OnStartPauseResume();
  void OnReallyRemoveOption();
  void ShowAboutBox();
  // A posted no-op, so that a pump blocked in GetMessage looks at the changed flags at once.
  void WakePump();
  void SetStartCaptionByChoice();

  RemovalOptions options_;
  bool paused_ = true;
  bool closeRequested_ = false;

  HWND statusLine_ = nullptr;  // 1013
  HWND listLabel_ = nullptr;   // 1012
  HWND closeButton_ = nullptr; // IDCANCEL
  HWND startButton_ = nullptr; // 1003
  HWND resultsPane_ = nullptr; // 1002
};
