// A window that hands every operation to another one: the base of windows that change one or two
// operations of the real one.
#pragma once

#include <cstdlib>
#include <string>

#include "app/pass_window.h"

class CForwardingPassWindow : public IPassWindow {
 public:
  explicit CForwardingPassWindow(IPassWindow& inner) : inner_(inner) {}

  void CreateSearchWindow() override { inner_.CreateSearchWindow(); }
  void SetTitle(const std::string& text) override { inner_.SetTitle(text); }
  void SetStatusLine(const std::string& text) override { inner_.SetStatusLine(text); }
  void SetAppIcon() override { inner_.SetAppIcon(); }
  void InsertAboutMenuItem() override { inner_.InsertAboutMenuItem(); }

  RemovalOptions ReadOptions() override { return inner_.ReadOptions(); }
  bool IsPaused() override { return inner_.IsPaused(); }
  bool IsCloseRequested() override { return inner_.IsCloseRequested(); }
  void ClearCloseRequested() override { inner_.ClearCloseRequested(); }
  void EnableOptionButtons(bool on) override { inner_.EnableOptionButtons(on); }
  void ReturnToWaiting() override { inner_.ReturnToWaiting(); }
  std::string OptionButtonCaption(int id) override { return inner_.OptionButtonCaption(id); }
  bool IsOptionButtonSelected(int id) override { return inner_.IsOptionButtonSelected(id); }

  int ShowMessage(const std::string& text, bool yesNo) override {
    return inner_.ShowMessage(text, yesNo);
  }

  bool IsMessagePending() override { return inner_.IsMessagePending(); }
  bool PumpMessage() override { return inner_.PumpMessage(); }
  [[noreturn]] void ShutDownAndExit(int code) override {
    inner_.ShutDownAndExit(code);
    std::abort();  // not reached; the compiler does not carry [[noreturn]] through a virtual call
  }
  PumpTime CurrentTime() override { return inner_.CurrentTime(); }

  void PaneSetSel(int start, int end) override { inner_.PaneSetSel(start, end); }
  void PaneScrollCaret() override { inner_.PaneScrollCaret(); }
  void PaneReplaceSel(const std::string& text) override { inner_.PaneReplaceSel(text); }

  void StartCommandLinePass(const RemovalOptions& choices) override {
    inner_.StartCommandLinePass(choices);
  }
  void StartCommandLineRestore() override { inner_.StartCommandLineRestore(); }
  void EndCommandLinePass() override { inner_.EndCommandLinePass(); }
  void AwaitClose() override { inner_.AwaitClose(); }

 protected:
  IPassWindow& inner_;
};
