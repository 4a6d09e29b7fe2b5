// qz_install_driver: runs one pass of QZRemove.exe by window messages, for the real-installation
// check (scripts/install_e2e.sh).
//
//   qz_install_driver.exe TOOL PANE_OUT partial|complete registry|files search|remove [deep]
//
// Starts the tool, makes the three choices, presses Start (with
// Ctrl and Alt held for "deep"), answers Yes to the confirmation of a really-remove pass, waits for
// the summary box, writes the results pane's text to PANE_OUT, acknowledges the summary and closes
// the tool. Prints "summary: <text>" and "exit code: <n>" and exits 0 only when every step worked
// and the tool ended with its exit code 1. Buttons whose handler opens a message box are pressed
// with PostMessage, so that the driver is never blocked inside the tool's box. The window helpers
// are those of the window driver (tests/driver/driver_support.h).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "resources/resource.h"
#include "tests/driver/driver_support.h"

namespace {

constexpr char kBoxTitle[] = "The Quazium Removal Tool";
constexpr int kIdResultsPane = IDC_RESULTS;
constexpr int kIdStart = IDC_START;
constexpr int kIdPartial = IDC_PARTIAL_REMOVAL;
constexpr int kIdComplete = IDC_COMPLETE_REMOVAL;
constexpr int kIdRegistryOnly = IDC_REGISTRY_ONLY;
constexpr int kIdFilesToo = IDC_APPLICATION_FILES_TOO;
constexpr int kIdSearchOnly = IDC_SEARCH_ONLY;
constexpr int kIdReallyRemove = IDC_REALLY_REMOVE;

struct Options {
  std::string tool;
  std::string paneOut;
  bool complete = false;
  bool filesToo = false;
  bool reallyRemove = false;
  bool deep = false;
  DWORD passTimeoutMs = 900000;
};

bool ProcessEnded(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// The tool's message box (owned by its search window), or null when none is open.
HWND FindBox(DWORD processId) { return FindDialog(processId, kBoxTitle, true); }

// Waits until a message box is open; null on timeout or when the tool ended.
HWND WaitForBox(HANDLE process, DWORD processId, DWORD limitMs) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindBox(processId)) != nullptr || ProcessEnded(process); },
            limitMs);
  return box;
}

// Presses a message box's button and waits until the box is gone.
bool Answer(HWND box, int buttonId) {
  AnswerBox(box, buttonId);
  return WaitGone(box);
}

void Choose(HWND dialog, int id) { SendClick(GetDlgItem(dialog, id)); }

// Ctrl and Alt as the tool's Start handler sees them (GetKeyState): the driver shares the dialog
// thread's input state and sets the two keys in it. No key messages are generated, so the dialog
// never enters menu mode from a lone Alt release.
class CHeldCtrlAlt {
 public:
  explicit CHeldCtrlAlt(HWND dialog) {
    targetThread_ = GetWindowThreadProcessId(dialog, nullptr);
    attached_ = AttachThreadInput(GetCurrentThreadId(), targetThread_, TRUE) != FALSE;
    Set(0x80);
  }
  ~CHeldCtrlAlt() {
    Set(0);
    if (attached_) AttachThreadInput(GetCurrentThreadId(), targetThread_, FALSE);
  }
  CHeldCtrlAlt(const CHeldCtrlAlt&) = delete;
  CHeldCtrlAlt& operator=(const CHeldCtrlAlt&) = delete;
  bool attached() const { return attached_; }

 private:
  void Set(BYTE state) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    for (int key : {VK_CONTROL, VK_LCONTROL, VK_MENU, VK_LMENU}) keys[key] = state;
    SetKeyboardState(keys);
  }
  DWORD targetThread_ = 0;
  bool attached_ = false;
};

bool ParseArguments(int argc, char** argv, Options& options) {
  if (argc < 6) return false;
  options.tool = argv[1];
  options.paneOut = argv[2];
  std::string type = argv[3], what = argv[4], really = argv[5];
  if (type != "partial" && type != "complete") return false;
  if (what != "registry" && what != "files") return false;
  if (really != "search" && really != "remove") return false;
  options.complete = type == "complete";
  options.filesToo = what == "files";
  options.reallyRemove = really == "remove";
  for (int i = 6; i < argc; ++i) {
    if (std::strcmp(argv[i], "deep") == 0) {
      options.deep = true;
    } else {
      return false;
    }
  }
  return true;
}

int Fail(const char* what, HANDLE process) {
  std::printf("driver: FAILED: %s\n", what);
  std::fflush(stdout);
  if (process != nullptr && !ProcessEnded(process)) {
    TerminateProcess(process, 99);
    WaitForSingleObject(process, 5000);
  }
  return 2;
}

int Run(const Options& options) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string command = "\"" + options.tool + "\"";
  if (!CreateProcessA(options.tool.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    std::printf("driver: cannot start %s (error %lu)\n", options.tool.c_str(), GetLastError());
    return 2;
  }
  CloseHandle(info.hThread);
  HANDLE process = info.hProcess;
  DWORD pid = info.dwProcessId;

  HWND dialog = nullptr;
  WaitUntil([&] { return (dialog = FindSearchWindow(pid)) != nullptr || ProcessEnded(process); });
  if (dialog == nullptr) return Fail("no search window", process);
  // The tool shows no message at start-up; a box now would stand in the way of the choices.
  if (FindBox(pid) != nullptr) {
    std::printf("start-up message: %s\n", Printable(MessageBoxText(FindBox(pid))).c_str());
    return Fail("a message box at start-up", process);
  }

  Choose(dialog, options.complete ? kIdComplete : kIdPartial);
  Choose(dialog, options.filesToo ? kIdFilesToo : kIdRegistryOnly);
  Choose(dialog, options.reallyRemove ? kIdReallyRemove : kIdSearchOnly);

  HWND start = GetDlgItem(dialog, kIdStart);
  const ULONGLONG startedAt = GetTickCount64();
  {
    // Held only while the Start handler runs; the pass keeps its own copy of the flag.
    std::unique_ptr<CHeldCtrlAlt> held;
    if (options.deep) {
      held = std::make_unique<CHeldCtrlAlt>(dialog);
      if (!held->attached()) return Fail("cannot share the window's input state", process);
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kIdStart, BN_CLICKED),
                 reinterpret_cast<LPARAM>(start));
    // The handler has run once the caption reads "Pause" or a question box is open.
    if (!WaitUntil([&] { return WindowText(start) == "Pause" || FindBox(pid) != nullptr; })) {
      return Fail("Start was not taken", process);
    }
  }

  HWND box = WaitForBox(process, pid, options.passTimeoutMs);
  if (options.reallyRemove) {
    if (box == nullptr || MessageBoxText(box).find("Are you sure") == std::string::npos) {
      return Fail("no confirmation question", process);
    }
    if (!Answer(box, IDYES)) return Fail("question stays open", process);
    box = WaitForBox(process, pid, options.passTimeoutMs);
  }
  if (box == nullptr) return Fail("no summary box", process);
  const std::string summary = MessageBoxText(box);
  const std::string pane = WindowText(GetDlgItem(dialog, kIdResultsPane));

  FILE* out = std::fopen(options.paneOut.c_str(), "wb");
  if (out == nullptr) return Fail("cannot write the pane file", process);
  std::fwrite(pane.data(), 1, pane.size(), out);
  std::fclose(out);

  std::printf("summary: %s\n", Printable(summary).c_str());
  std::printf("pass took about %llu s (from Start to the summary, confirmation included)\n",
              (GetTickCount64() - startedAt + 500) / 1000);
  if (!Answer(box, IDOK)) return Fail("summary box stays open", process);

  // Waiting again: the cancel command ends the tool.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) {
    return Fail("the tool did not end after Close", process);
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  std::printf("exit code: %lu\n", code);
  std::fflush(stdout);
  return code == 1 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::printf(
        "usage: qz_install_driver TOOL PANE_OUT partial|complete registry|files search|remove "
        "[deep]\n");
    return 2;
  }
  return Run(options);
}
