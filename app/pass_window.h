// The window operations that the pass loop, the pump and the results pane use.
//
// The pass loop (pass_loop.cpp), the cooperative pump (pump.cpp) and the results pane and log
// (results_log.cpp) are written against this interface only: the search dialog realises it in the
// Windows build, and a scripted window realises it in native tests.
#pragma once

#include <cstdint>
#include <string>

#include "engine/pass/pass_state.h"
#include "resources/resource.h"

// Control numbers of the search dialog that the loop names, from the dialog's own resource header.
constexpr int kIdPartialRemoval = IDC_PARTIAL_REMOVAL;
constexpr int kIdCompleteRemoval = IDC_COMPLETE_REMOVAL;
constexpr int kIdRegistryOnly = IDC_REGISTRY_ONLY;
constexpr int kIdApplicationFilesToo = IDC_APPLICATION_FILES_TOO;
constexpr int kIdSearchOnly = IDC_SEARCH_ONLY;
constexpr int kIdReallyRemove = IDC_REALLY_REMOVE;

// Message box results.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// A calendar time in seconds with its millisecond part, as _ftime64 gives it.
struct PumpTime {
  std::int64_t seconds = 0;
  int milliseconds = 0;
};

class IPassWindow {
 public:
  virtual ~IPassWindow() = default;

  // ---- Start-up ----
  // The modeless search dialog, shown at once, with every choice at -1, paused, not closing.
  virtual void CreateSearchWindow() = 0;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  // Icon resource 128 as the window's big and small icon.
  virtual void SetAppIcon() = 0;
  // System menu item at position 0: command 0x10, "About The Quazium Removal Tool".
  virtual void InsertAboutMenuItem() = 0;

  // ---- Dialog state ----
  virtual RemovalOptions ReadOptions() = 0;  // the fields as the dialog holds them now
  virtual bool IsPaused() = 0;
  virtual bool IsCloseRequested() = 0;
  virtual void ClearCloseRequested() = 0;
  virtual void EnableOptionButtons(bool on) = 0;
  // Start caption "4. Remove" or "4. Search" by the really-remove choice; paused; Close enabled.
  virtual void ReturnToWaiting() = 0;
  virtual std::string OptionButtonCaption(int id) = 0;
  virtual bool IsOptionButtonSelected(int id) = 0;  // BM_GETSTATE non-zero

  // ---- Message boxes: title "The Quazium Removal Tool", owned by the dialog ----
  // OK alone, or Yes and No; returns kIdOk, kIdYes or kIdNo.
  virtual int ShowMessage(const std::string& text, bool yesNo) = 0;

  // ---- Pump ----
  virtual bool IsMessagePending() = 0;  // PeekMessageA with PM_NOREMOVE
  // Waits for the next message and dispatches it; false when the quit message arrived.
  virtual bool PumpMessage() = 0;
  // The framework's shut-down, then exit with code. Never returns.
  [[noreturn]] virtual void ShutDownAndExit(int code) = 0;
  virtual PumpTime CurrentTime() = 0;

  // ---- Results pane (edit control 1002) ----
  virtual void PaneSetSel(int start, int end) = 0;  // EM_SETSEL
  virtual void PaneScrollCaret() = 0;                // EM_SCROLLCARET
  virtual void PaneReplaceSel(const std::string& text) = 0;  // EM_REPLACESEL, not undoable

  // ---- A pass started from the command line ----
  // The command line's choices on the option buttons and in the fields (the deep-scan flag
  // included), the list label by the really-remove choice, the option buttons disabled, and the
  // dialog running as after Start: caption "Pause", Close disabled, not paused.
  virtual void StartCommandLinePass(const RemovalOptions& choices) = 0;
  // A restore from the command line: no choice on the option buttons, which are disabled, the list
  // label "Restored these items:", Start and Close disabled, and the dialog running (not paused).
  // EndCommandLinePass ends it as it ends a pass.
  virtual void StartCommandLineRestore() = 0;
  // After the pass's (or restore's) summary: the window stays for reading the results, Start and
  // the option buttons disabled (the command line asked for one pass), Close enabled.
  virtual void EndCommandLinePass() = 0;
  // Handles messages until the user closes the window or the quit message arrives; at once for a
  // run without a window.
  virtual void AwaitClose() = 0;
};
