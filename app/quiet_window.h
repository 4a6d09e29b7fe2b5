// The window of a run without a window (/quiet): no window and no message box at all. The pass
// loop, the pump and the results pane run against it unchanged:
// - the choices are those of the command line (StartCommandLinePass), and the captions of the
//   option buttons are the dialog's own, so the log reads as after a pass in the window;
// - the report lines that would go into the results pane, and the texts that would be message
//   boxes, go to the console (when there is one); questions are answered Yes, as the command line
//   is the confirmation;
// - nothing is ever paused or pending, so the pump never waits.
#pragma once

#include <functional>
#include <string>

#include "app/pass_window.h"
#include "app/run_console.h"

class CQuietPassWindow : public IPassWindow {
 public:
  // console: where the lines go, or null for nowhere. clock: the calendar time for the log's
  // stamps and the pane's pacing.
  CQuietPassWindow(IRunConsole* console, std::function<PumpTime()> clock)
      : console_(console), clock_(std::move(clock)) {}

  void CreateSearchWindow() override {}
  void SetTitle(const std::string&) override {}
  void SetStatusLine(const std::string&) override {}
  void SetAppIcon() override {}
  void InsertAboutMenuItem() override {}

  RemovalOptions ReadOptions() override { return options_; }
  bool IsPaused() override { return false; }
  bool IsCloseRequested() override { return false; }
  void ClearCloseRequested() override {}
  void EnableOptionButtons(bool) override {}
  void ReturnToWaiting() override {}
  std::string OptionButtonCaption(int id) override;
  bool IsOptionButtonSelected(int id) override;

  // The text and a line feed to the console; kIdYes for a question, else kIdOk.
  int ShowMessage(const std::string& text, bool yesNo) override;

  bool IsMessagePending() override { return false; }
  bool PumpMessage() override { return true; }
  [[noreturn]] void ShutDownAndExit(int code) override;
  PumpTime CurrentTime() override { return clock_(); }

  void PaneSetSel(int, int) override {}
  void PaneScrollCaret() override {}
  // The pane's lines ("\r\n" after each) to the console, one "\n" after each.
  void PaneReplaceSel(const std::string& text) override;

  void StartCommandLinePass(const RemovalOptions& choices) override { options_ = choices; }
  void StartCommandLineRestore() override { options_ = RemovalOptions{}; }
  void EndCommandLinePass() override {}
  void AwaitClose() override {}

 private:
  void Write(const std::string& text);

  IRunConsole* console_;
  std::function<PumpTime()> clock_;
  RemovalOptions options_;
};
