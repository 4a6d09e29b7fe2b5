// The application object of our small window framework: start-up, the one-message pump and
// shut-down. One instance per process; the tool's own application derives from it.
#pragma once

#include <windows.h>

#include <vector>

class CApplication {
 public:
  CApplication();
  virtual ~CApplication();
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  // The one instance (null before it is constructed).
  static CApplication* Current();

  // Start-up: InitInstance; when it returns true, pumps messages until the quit message; then
  // ExitInstance. Returns the exit code.
  int Run(HINSTANCE instance);
  HINSTANCE Instance() const { return instance_; }

  // Waits for the next message of the thread and dispatches it, giving the modeless dialogs'
  // keyboard handling (Tab, Escape, mnemonics) the first look. False when the quit message
  // arrived (or the queue failed); the quit message's code is kept for ExitInstance.
  bool PumpMessage();

  // Modeless dialogs register here so that PumpMessage routes their keyboard messages.
  void AddModelessDialog(HWND dialog);
  void RemoveModelessDialog(HWND dialog);

  // The application's start-up work; true to run the message pump afterwards.
  virtual bool InitInstance() = 0;
  // Shut-down; returns the exit code that Run gives back.
  virtual int ExitInstance();

 protected:
  int quitCode_ = 0;

 private:
  HINSTANCE instance_ = nullptr;
  std::vector<HWND> modelessDialogs_;
};
