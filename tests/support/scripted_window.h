// A scripted search window for native tests of the pass loop, the pump and the results pane.
//
// The script is what the user does while the tool waits for a message: each PumpMessage takes one
// step (choose and press Start, press Pause/Resume, close, quit, or a harmless message at a given
// time). Steps posted with Post are pending messages: IsMessagePending reports them, so the pump
// handles them even while a pass runs. Message boxes are recorded and Yes/No questions take their
// answers from a list. ShutDownAndExit throws CProcessExit and a pump with nothing left to do
// throws CScriptEnded: both leave the endless loop of the tool.
//
// The dialog's own Start handler is modelled as the search window realises it: the press flips
// paused, samples Ctrl+Alt into deepScan, and a Start with a choice missing shows that choice's
// message and stays paused. A pass from the command line sets the choices as the search window
// does (StartCommandLinePass), and AwaitClose runs the script until a step closes the window.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/option_groups.h"
#include "app/pass_window.h"
#include "tests/native/expected_log.h"

struct CProcessExit {
  int code;
};
struct CScriptEnded {};

// The choices of a Start press.
inline RemovalOptions Choices(RemovalType removalType, WhatToRemove whatToRemove,
                              PassMode passMode) {
  RemovalOptions options;
  options.removalType = removalType;
  options.whatToRemove = whatToRemove;
  options.passMode = passMode;
  return options;
}

class CScriptedWindow : public IPassWindow {
 public:
  enum class Action { kChooseAndPress, kPress, kClose, kQuit, kIdle };
  struct Step {
    Action action = Action::kIdle;
    RemovalOptions choices;      // kChooseAndPress
    bool ctrlAlt = false;        // kChooseAndPress, kPress
    std::optional<PumpTime> at;  // the clock when the message arrives
  };

  // ---- Building the script ----
  void Start(const RemovalOptions& choices, bool ctrlAlt = false) {
    script_.push_back(Step{Action::kChooseAndPress, choices, ctrlAlt, std::nullopt});
  }
  void Press(bool ctrlAlt = false) {
    script_.push_back(Step{Action::kPress, {}, ctrlAlt, std::nullopt});
  }
  void Close() { script_.push_back(Step{Action::kClose, {}, false, std::nullopt}); }
  void Quit() { script_.push_back(Step{Action::kQuit, {}, false, std::nullopt}); }
  void IdleAt(PumpTime at) { script_.push_back(Step{Action::kIdle, {}, false, at}); }
  // A message that is already in the queue: the next pump handles it without waiting.
  void Post(const Step& step) { posted_.push_back(step); }
  void Answer(int answer) { answers_.push_back(answer); }

  // ---- What the tool did ----
  std::vector<std::string> questions;    // Yes/No boxes, in order
  std::vector<std::string> messages;     // OK boxes, in order
  std::vector<std::string> statusLines;  // every text set on the status line
  std::vector<std::string> calls;        // window operations of the loop, in order
  std::string title;
  std::string pane;
  int yesNoAsked = 0;
  // The pane as it stood at every message box and every message the pump waited for or took.
  std::vector<std::string> paneAtMessageBox;
  std::vector<std::string> paneAtPump;
  int paneReplacements = 0;
  // Milliseconds that each pane replacement takes on the scripted clock.
  int paneReplaceCost = 0;

  // ---- Dialog state the test may set ----
  RemovalOptions options;
  bool paused = true;
  bool closeRequested = false;
  bool optionButtonsEnabled = true;
  bool startEnabled = true;
  std::string startCaption = "4. Start";
  PumpTime now{1173189909, 0};  // Tue Mar 06 14:05:09 2007 UTC

  // ---- IPassWindow ----
  void CreateSearchWindow() override {
    options = RemovalOptions();
    paused = true;
    closeRequested = false;
    calls.push_back("CreateSearchWindow");
  }
  void SetTitle(const std::string& text) override { title = text; }
  void SetStatusLine(const std::string& text) override { statusLines.push_back(text); }
  void SetAppIcon() override { calls.push_back("SetAppIcon"); }
  void InsertAboutMenuItem() override { calls.push_back("InsertAboutMenuItem"); }
  RemovalOptions ReadOptions() override { return options; }
  bool IsPaused() override { return paused; }
  bool IsCloseRequested() override { return closeRequested; }
  void ClearCloseRequested() override { closeRequested = false; }
  void EnableOptionButtons(bool on) override {
    optionButtonsEnabled = on;
    calls.push_back(on ? "EnableOptionButtons on" : "EnableOptionButtons off");
  }
  void ReturnToWaiting() override {
    startCaption = options.passMode != PassMode::kSearch ? "4. Remove" : "4. Search";
    paused = true;
    calls.push_back("ReturnToWaiting");
  }
  std::string OptionButtonCaption(int id) override {
    static const std::map<int, std::string> captions = {
        {kIdPartialRemoval, kCaption1a}, {kIdCompleteRemoval, kCaption1b},
        {kIdRegistryOnly, kCaption2a},   {kIdApplicationFilesToo, kCaption2b},
        {kIdSearchOnly, kCaption3a},     {kIdReallyRemove, kCaption3b},
    };
    return captions.at(id);
  }
  bool IsOptionButtonSelected(int id) override { return IsOptionButtonChecked(options, id); }
  int ShowMessage(const std::string& text, bool yesNo) override {
    paneAtMessageBox.push_back(pane);
    if (!yesNo) {
      messages.push_back(text);
      calls.push_back("Message " + text);
      return kIdOk;
    }
    questions.push_back(text);
    calls.push_back("Question " + text);
    ++yesNoAsked;
    if (answers_.empty()) throw CScriptEnded{};  // a question the test did not expect
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  bool IsMessagePending() override { return !posted_.empty(); }
  bool PumpMessage() override {
    paneAtPump.push_back(pane);
    std::deque<Step>& queue = posted_.empty() ? script_ : posted_;
    if (queue.empty()) throw CScriptEnded{};
    const Step step = queue.front();
    queue.pop_front();
    if (step.at) now = *step.at;
    return Apply(step);
  }
  [[noreturn]] void ShutDownAndExit(int code) override {
    calls.push_back("ShutDownAndExit " + std::to_string(code));
    throw CProcessExit{code};
  }
  PumpTime CurrentTime() override { return now; }

  // A small edit control: a selection, replaced by the next PaneReplaceSel.
  void PaneSetSel(int start, int end) override {
    const int length = static_cast<int>(pane.size());
    selStart_ = start < 0 ? length : (start > length ? length : start);
    selEnd_ = (end < 0 || end > length) ? length : end;
    if (selEnd_ < selStart_) selEnd_ = selStart_;
  }
  void PaneScrollCaret() override {}
  void PaneReplaceSel(const std::string& text) override {
    pane.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selEnd_ - selStart_),
                 text);
    selStart_ = selEnd_ = selStart_ + static_cast<int>(text.size());
    ++paneReplacements;
    Advance(paneReplaceCost);
  }
  // A pass from the command line: its choices set as the search window sets them.
  void StartCommandLinePass(const RemovalOptions& choices) override {
    options = choices;
    optionButtonsEnabled = false;
    paused = false;
    startCaption = "Pause";
    calls.push_back("StartCommandLinePass");
  }
  void StartCommandLineRestore() override {
    options = RemovalOptions();
    optionButtonsEnabled = false;
    startEnabled = false;
    paused = false;
    calls.push_back("StartCommandLineRestore");
  }
  void EndCommandLinePass() override {
    startEnabled = false;
    optionButtonsEnabled = false;
    calls.push_back("EndCommandLinePass");
  }
  // The script runs until it closes the window (or quits).
  void AwaitClose() override {
    calls.push_back("AwaitClose");
    while (!closeRequested) {
      if (!PumpMessage()) return;
    }
  }

  void Advance(int milliseconds) {
    const std::int64_t total = now.seconds * 1000 + now.milliseconds + milliseconds;
    now.seconds = total / 1000;
    now.milliseconds = static_cast<int>(total % 1000);
  }

 private:
  // The dialog's handlers for one message; false for the quit message.
  bool Apply(const Step& step) {
    switch (step.action) {
      case Action::kChooseAndPress:
        options.removalType = step.choices.removalType;
        options.whatToRemove = step.choices.whatToRemove;
        options.passMode = step.choices.passMode;
        PressStartButton(step.ctrlAlt);
        return true;
      case Action::kPress:
        PressStartButton(step.ctrlAlt);
        return true;
      case Action::kClose:
        closeRequested = true;
        return true;
      case Action::kQuit:
        return false;
      case Action::kIdle:
        return true;
    }
    return true;
  }

  void PressStartButton(bool ctrlAlt) {
    paused = !paused;
    options.deepScan = ctrlAlt;
    if (paused) {
      startCaption = "Resume";
      return;
    }
    const char* missing = nullptr;
    if (options.removalType == RemovalType::kNone) {
      missing = "Please select a removal type";
    } else if (options.whatToRemove == WhatToRemove::kNone) {
      missing = "Please select what to remove";
    } else if (options.passMode == PassMode::kNone) {
      missing = "Please indicate whether to really remove items or report without removal";
    }
    if (missing != nullptr) {
      messages.push_back(missing);
      paused = true;
      return;
    }
    startCaption = "Pause";
  }

  std::deque<Step> script_;
  std::deque<Step> posted_;
  std::deque<int> answers_;
  int selStart_ = 0;
  int selEnd_ = 0;
};
