// IPassWindow over the real search dialog and the application object: what the pass loop, the
// pump and the results pane do to the window, in Win32 calls.
#pragma once

#include "app/pass_window.h"
#include "app/peek_throttle.h"
#include "app/win_app.h"
#include "app/win_search_dlg.h"

class CDialogPassWindow : public IPassWindow {
 public:
  CDialogPassWindow(CApplication& app, CQZSearchDlg& dialog) : app_(app), dialog_(dialog) {}

  void CreateSearchWindow() override;
  void SetTitle(const std::string& text) override;
  void SetStatusLine(const std::string& text) override;
  void SetAppIcon() override;
  void InsertAboutMenuItem() override;

  RemovalOptions ReadOptions() override { return dialog_.Options(); }
  bool IsPaused() override { return dialog_.IsPaused(); }
  bool IsCloseRequested() override { return dialog_.IsCloseRequested(); }
  void ClearCloseRequested() override { dialog_.ClearCloseRequested(); }
  void EnableOptionButtons(bool on) override { dialog_.EnableOptionButtons(on); }
  void ReturnToWaiting() override { dialog_.ReturnToWaiting(); }
  std::string OptionButtonCaption(int id) override;
  bool IsOptionButtonSelected(int id) override;

  int ShowMessage(const std::string& text, bool yesNo) override {
    return dialog_.ShowMessage(text, yesNo);
  }

  bool IsMessagePending() override;
  bool PumpMessage() override;
  [[noreturn]] void ShutDownAndExit(int code) override;
  PumpTime CurrentTime() override;

  void PaneSetSel(int start, int end) override;
  void PaneScrollCaret() override;
  void PaneReplaceSel(const std::string& text) override;

  void StartCommandLinePass(const RemovalOptions& choices) override {
    dialog_.StartWithChoices(choices);
  }
  void StartCommandLineRestore() override { dialog_.StartRestore(); }
  void EndCommandLinePass() override { dialog_.EndCommandLinePass(); }
  void AwaitClose() override;

 private:
  CApplication& app_;
  CQZSearchDlg& dialog_;
  CPeekThrottle peekThrottle_;
};
