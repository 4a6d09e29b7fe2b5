// Helpers of the end-to-end driver: checks that record failures with their context, waiting for
// the tool's windows, reading and clicking controls of another process by messages, the registry
// fixture, and a picture of a window saved as a BMP file.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// ---- Checks ----
// Every check prints one line; failures are counted and the driver exits non-zero on any.
class CChecks {
 public:
  bool Check(bool ok, const std::string& what);
  bool Equal(const std::string& actual, const std::string& expected, const std::string& what);
  bool Equal(long long actual, long long expected, const std::string& what);
  int Failures() const { return failures_; }
  // Context printed before each line while it is set (the scene of the scenario).
  void Scene(const std::string& name);

 private:
  int failures_ = 0;
  std::string scene_;
};

// Escapes line breaks so that texts with "\r\n" print on one line.
std::string Printable(const std::string& text);

// ---- Waiting ----
// Polls until ready() or until the limit has passed; true when ready. The limit only stops a
// hung run: every wait ends as soon as its condition holds.
bool WaitUntil(const std::function<bool()>& ready, DWORD limitMs = 120000);

// ---- Windows of the tool ----
std::string WindowText(HWND window);
std::string ClassOf(HWND window);
// A visible top-level dialog (class #32770) of the process with exactly this title, owned by
// another window (message boxes, the About box) or not (the search window); null when none.
HWND FindDialog(DWORD processId, const std::string& title, bool owned);
// The tool's search window: its visible top-level dialog with the Start button (the title carries
// the version, so it is found by its controls); null while there is none.
HWND FindSearchWindow(DWORD processId);
// Waits for such a dialog that is not `except` (a box that was just answered may linger).
HWND WaitForDialog(DWORD processId, const std::string& title, bool owned, HWND except = nullptr);
// Waits until the window is gone.
bool WaitGone(HWND window);
// The text of a message box (its static control 0xFFFF).
std::string MessageBoxText(HWND box);
// Presses a button of a message box (IDOK, IDYES, IDNO) by posting its command.
void AnswerBox(HWND box, int buttonId);
// Clicks a control: posted, for buttons whose handler opens a box; sent otherwise.
void PostClick(HWND control);
void SendClick(HWND control);
bool IsChecked(HWND button);
// The lines of a multi-line edit control ("\r\n" separated; no empty last line).
std::vector<std::string> EditLines(HWND edit);

// ---- Registry and files of the prefix ----
bool SetStringValue(HKEY root, const std::string& path, const std::string& name,
                    const std::string& data);
bool KeyExists(HKEY root, const std::string& path);
std::string ReadStringValue(HKEY root, const std::string& path, const std::string& name);
bool ReadFileText(const std::string& path, std::string* text);
bool FileExists(const std::string& path);

// ---- Pictures ----
// The window's area of the screen as a 24-bit bottom-up BMP file.
bool SaveWindowPicture(HWND window, const std::string& path);
// The colour on the screen at a point of the window's client area.
COLORREF ScreenPixel(HWND window, POINT clientPoint);

// The hive modes (hive_mode.cpp): -1 when the arguments name none, else the mode's status.
int RunHiveMode(int argc, char** argv);
