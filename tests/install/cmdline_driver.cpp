// qz_cmdline_driver: runs QZRemove.exe from its command line for the command-line check
// (scripts/cmdline_e2e.sh) and reads its exit code with GetExitCodeProcess, since Wine hands only
// the low 8 bits of an exit code to Linux.
//
//   qz_cmdline_driver.exe run OUT TOOL [ARGS...]
//       Starts TOOL with ARGS, its output (and error output) sent to the file OUT, waits for it to
//       end and prints "exit code: <n>".
//   qz_cmdline_driver.exe box TEXT_OUT TOOL [ARGS...]
//       Starts TOOL with ARGS, waits for its first message box, writes the box's text to TEXT_OUT,
//       answers OK, waits for the tool to end and prints "exit code: <n>".
//   qz_cmdline_driver.exe window PANE_OUT LOG SECOND_OUT SECOND_REPORT TOOL [ARGS...]
//       A pass with a window from the command line, and a second instance while it runs: starts
//       TOOL with ARGS and checks that the search window shows the choices of ARGS on disabled
//       option buttons; waits for the summary box; meanwhile starts "TOOL /search /quiet /report
//       SECOND_REPORT" (output to SECOND_OUT) and TOOL without arguments, each of which must end
//       with 1618 without touching LOG (and its .bak) or writing SECOND_REPORT, the one without
//       arguments after its box; writes the results pane to PANE_OUT, answers the summary box,
//       checks that Start is disabled and Close enabled, closes the window and prints
//       "summary: <text>" and "exit code: <n>".
//   qz_cmdline_driver.exe restore-window PANE_OUT TOOL [ARGS...]
//       A restore with a window (ARGS: /restore <folder> ...): starts TOOL with ARGS and waits for
//       the summary box; checks that the search window shows no choice on its disabled option
//       buttons, Start disabled and the list label "Restored these items:"; writes the results
//       pane to PANE_OUT, answers the box, checks that Start stays disabled with its caption
//       "4. Start" and Close is enabled, closes the window and prints "summary: <text>" and
//       "exit code: <n>".
//   qz_cmdline_driver.exe squat OUT TOOL [ARGS...]
//       The instance lock's old name squatted as any user could: for each of two squatters (a
//       mutex "Global\Brindlewick.QZRemove.OneInstance" with the default descriptor, and one whose
//       descriptor lets no one open it), makes the mutex, runs TOOL with ARGS (output to OUT), and
//       prints "squatter: <name>" and "exit code: <n>" before it lets the mutex go.
//   qz_cmdline_driver.exe hold FILE MARKER
//       Opens FILE for reading, sharing only reading (so nobody can remove it), creates MARKER to
//       say so, and holds the file until MARKER is removed.
//
// Exits 0 when every step worked (the tool's exit code is printed, not judged, except in
// "window"), 2 when a step failed, 1 when a check of "window" or "restore-window" failed.
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/driver/driver_support.h"

namespace {

constexpr char kBoxTitle[] = "The Quazium Removal Tool";
constexpr DWORD kRunLimitMs = 1200000;  // only stops a hung tool: every wait ends when it can

struct CStarted {
  HANDLE process = nullptr;
  DWORD processId = 0;
};

// One argument quoted as the system's command-line splitting reads it back.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// Starts tool with arguments, its output to outPath when that is not empty.
bool Start(const std::string& tool, const std::vector<std::string>& arguments,
           const std::string& outPath, CStarted* started) {
  std::string command = Quoted(tool);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  HANDLE out = INVALID_HANDLE_VALUE;
  if (!outPath.empty()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      std::printf("driver: cannot create %s (error %lu)\n", outPath.c_str(), GetLastError());
      return false;
    }
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = out;
  }
  PROCESS_INFORMATION info{};
  const BOOL created = CreateProcessA(tool.c_str(), &command[0], nullptr, nullptr,
                                      out != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup,
                                      &info);
  const DWORD error = GetLastError();
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!created) {
    std::printf("driver: cannot start %s (error %lu)\n", tool.c_str(), error);
    return false;
  }
  CloseHandle(info.hThread);
  started->process = info.hProcess;
  started->processId = info.dwProcessId;
  return true;
}

bool Ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// Waits for the process to end; its exit code, or -1 when it did not end (it is then stopped).
long long WaitForExit(CStarted& started, DWORD limitMs = kRunLimitMs) {
  if (WaitForSingleObject(started.process, limitMs) != WAIT_OBJECT_0) {
    TerminateProcess(started.process, 99);
    WaitForSingleObject(started.process, 5000);
    CloseHandle(started.process);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(started.process, &code);
  CloseHandle(started.process);
  return static_cast<long long>(code);
}

int PrintExitCode(long long code) {
  if (code < 0) {
    std::printf("driver: FAILED: the tool did not end\n");
    return 2;
  }
  std::printf("exit code: %lld\n", code);
  std::fflush(stdout);
  return 0;
}

// A message box of the process, owned by a window of it (owned) or by none.
HWND FindBox(DWORD processId, bool owned) {
  HWND box = FindDialog(processId, kBoxTitle, owned);
  return box != nullptr && GetDlgItem(box, 0xFFFF) != nullptr ? box : nullptr;
}

HWND WaitForBox(CStarted& started, bool owned, DWORD limitMs = kRunLimitMs) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindBox(started.processId, owned)) != nullptr ||
                         Ended(started.process); },
            limitMs);
  return box;
}

bool WriteFileText(const std::string& path, const std::string& text) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), out);
  return std::fclose(out) == 0;
}

std::string FileTextOrMissing(const std::string& path) {
  std::string text;
  return ReadFileText(path, &text) ? text : "<missing>";
}

int Run(const std::string& out, const std::string& tool, const std::vector<std::string>& args) {
  CStarted started;
  if (!Start(tool, args, out, &started)) return 2;
  return PrintExitCode(WaitForExit(started));
}

int Squat(const std::string& out, const std::string& tool,
          const std::vector<std::string>& args) {
  const struct {
    const char* name;
    const wchar_t* descriptor;  // SDDL text; null: the default descriptor
  } squatters[] = {{"default descriptor", nullptr}, {"no one may open it", L"D:P"}};
  for (const auto& squatter : squatters) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (squatter.descriptor != nullptr &&
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(squatter.descriptor,
                                                              SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
      std::printf("driver: cannot make the descriptor %ls\n", squatter.descriptor);
      return 2;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE mutex = CreateMutexW(descriptor != nullptr ? &attributes : nullptr, FALSE,
                                L"Global\\Brindlewick.QZRemove.OneInstance");
    const DWORD error = GetLastError();
    if (descriptor != nullptr) LocalFree(descriptor);
    if (mutex == nullptr || error == ERROR_ALREADY_EXISTS) {
      std::printf("driver: cannot squat the name (error %lu)\n", error);
      if (mutex != nullptr) CloseHandle(mutex);
      return 2;
    }
    CStarted started;
    const bool ran = Start(tool, args, out, &started);
    const long long code = ran ? WaitForExit(started) : -1;
    CloseHandle(mutex);
    if (!ran) return 2;
    std::printf("squatter: %s\n", squatter.name);
    if (PrintExitCode(code) != 0) return 2;
  }
  return 0;
}

int Box(const std::string& textOut, const std::string& tool,
        const std::vector<std::string>& args) {
  CStarted started;
  if (!Start(tool, args, std::string(), &started)) return 2;
  HWND box = WaitForBox(started, false, 60000);
  if (box == nullptr) {
    std::printf("driver: FAILED: no message box\n");
    WaitForExit(started, 0);
    return 2;
  }
  const std::string text = MessageBoxText(box);
  const std::size_t firstLineEnd = text.find('\n');
  std::printf("box: %s%s\n", text.substr(0, firstLineEnd).c_str(),
              firstLineEnd == std::string::npos ? "" : " ... (the whole text is in TEXT_OUT)");
  if (!WriteFileText(textOut, text)) return 2;
  AnswerBox(box, IDOK);
  return PrintExitCode(WaitForExit(started, 30000));
}

bool HasArgument(const std::vector<std::string>& args, const char* name) {
  for (const std::string& argument : args) {
    if (_stricmp(argument.c_str(), name) == 0) return true;
  }
  return false;
}

// The second instance and the one without arguments, while the first shows its summary box.
void CheckOtherInstances(CChecks& checks, const std::string& tool, const std::string& log,
                         const std::string& secondOut, const std::string& secondReport) {
  checks.Scene("a second instance while the first runs");
  const std::string logBefore = FileTextOrMissing(log);
  const std::string backupBefore = FileTextOrMissing(log.substr(0, log.size() - 4) + ".bak");
  CStarted second;
  if (checks.Check(Start(tool, {"/search", "/quiet", "/report", secondReport}, secondOut, &second),
                   "the second instance starts")) {
    checks.Equal(WaitForExit(second, 120000), 1618, "its exit code");
  }
  checks.Equal(FileTextOrMissing(secondOut), "The Quazium Removal Tool is already running.\r\n",
               "its console output");
  checks.Check(!FileExists(secondReport), "it wrote no report");

  CStarted third;
  if (checks.Check(Start(tool, {}, std::string(), &third), "one without arguments starts")) {
    HWND box = WaitForBox(third, false, 60000);
    if (checks.Check(box != nullptr, "it shows a box")) {
      checks.Equal(MessageBoxText(box), "The Quazium Removal Tool is already running.",
                   "its box");
      AnswerBox(box, IDOK);
    }
    checks.Equal(WaitForExit(third, 30000), 1618, "its exit code");
  }
  checks.Check(FileTextOrMissing(log) == logBefore, "the log is as the first instance left it");
  checks.Check(FileTextOrMissing(log.substr(0, log.size() - 4) + ".bak") == backupBefore,
               "the log's backup is untouched");
}

int Window(const std::string& paneOut, const std::string& log, const std::string& secondOut,
           const std::string& secondReport, const std::string& tool,
           const std::vector<std::string>& args) {
  CChecks checks;
  CStarted started;
  if (!Start(tool, args, std::string(), &started)) return 2;

  checks.Scene("the search window shows the command line's choices");
  HWND dialog = nullptr;
  WaitUntil([&] { return (dialog = FindSearchWindow(started.processId)) != nullptr ||
                         Ended(started.process); });
  if (dialog == nullptr) {
    std::printf("driver: FAILED: no search window\n");
    WaitForExit(started, 0);
    return 2;
  }
  const bool partial = HasArgument(args, "/partial");
  const bool files = HasArgument(args, "/files");
  const bool remove = HasArgument(args, "/remove");
  const struct {
    int id;
    bool checked;
  } buttons[] = {{IDC_PARTIAL_REMOVAL, partial},    {IDC_COMPLETE_REMOVAL, !partial},
                 {IDC_REGISTRY_ONLY, !files},        {IDC_APPLICATION_FILES_TOO, files},
                 {IDC_SEARCH_ONLY, !remove},         {IDC_REALLY_REMOVE, remove}};
  for (const auto& button : buttons) {
    HWND control = GetDlgItem(dialog, button.id);
    const std::string name = WindowText(control).substr(0, 3);
    checks.Equal(IsChecked(control), button.checked, "option " + name + " checked");
    checks.Check(!IsWindowEnabled(control), "option " + name + " disabled");
  }

  HWND box = WaitForBox(started, true);
  if (box == nullptr) {
    std::printf("driver: FAILED: no summary box\n");
    WaitForExit(started, 0);
    return 2;
  }
  const std::string summary = MessageBoxText(box);
  CheckOtherInstances(checks, tool, log, secondOut, secondReport);

  checks.Scene("after the summary");
  const std::string pane = WindowText(GetDlgItem(dialog, IDC_RESULTS));
  if (!WriteFileText(paneOut, pane)) return 2;
  AnswerBox(box, IDOK);
  WaitGone(box);
  HWND start = GetDlgItem(dialog, IDC_START);
  checks.Check(WaitUntil([&] { return !IsWindowEnabled(start); }, 30000), "Start disabled");
  checks.Check(!Ended(started.process), "the window stays after the summary");
  checks.Equal(WindowText(start), remove ? "4. Remove" : "4. Search", "Start's caption");
  checks.Check(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE, "Close enabled");
  checks.Check(!IsWindowEnabled(GetDlgItem(dialog, IDC_SEARCH_ONLY)), "options still disabled");
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  std::printf("summary: %s\n", Printable(summary).c_str());
  const int printed = PrintExitCode(WaitForExit(started, 60000));
  if (printed != 0) return printed;
  return checks.Failures() == 0 ? 0 : 1;
}

int RestoreWindow(const std::string& paneOut, const std::string& tool,
                  const std::vector<std::string>& args) {
  CChecks checks;
  CStarted started;
  if (!Start(tool, args, std::string(), &started)) return 2;
  HWND dialog = nullptr;
  WaitUntil([&] { return (dialog = FindSearchWindow(started.processId)) != nullptr ||
                         Ended(started.process); });
  HWND box = dialog != nullptr ? WaitForBox(started, true) : nullptr;
  if (box == nullptr) {
    std::printf("driver: FAILED: no search window with a summary box\n");
    WaitForExit(started, 0);
    return 2;
  }
  const std::string summary = MessageBoxText(box);

  checks.Scene("the restore's window at its summary");
  for (const int id : {IDC_PARTIAL_REMOVAL, IDC_COMPLETE_REMOVAL, IDC_REGISTRY_ONLY,
                       IDC_APPLICATION_FILES_TOO, IDC_SEARCH_ONLY, IDC_REALLY_REMOVE}) {
    HWND control = GetDlgItem(dialog, id);
    const std::string name = WindowText(control).substr(0, 3);
    checks.Check(!IsChecked(control), "option " + name + " not chosen");
    checks.Check(!IsWindowEnabled(control), "option " + name + " disabled");
  }
  HWND start = GetDlgItem(dialog, IDC_START);
  checks.Check(!IsWindowEnabled(start), "Start disabled");
  checks.Equal(WindowText(GetDlgItem(dialog, IDC_LIST_LABEL)), "Restored these items:",
               "the list label");
  if (!WriteFileText(paneOut, WindowText(GetDlgItem(dialog, IDC_RESULTS)))) return 2;

  checks.Scene("after the summary");
  AnswerBox(box, IDOK);
  WaitGone(box);
  checks.Check(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE; },
                         30000),
               "Close enabled");
  checks.Check(!Ended(started.process), "the window stays after the summary");
  checks.Check(!IsWindowEnabled(start), "Start still disabled");
  checks.Equal(WindowText(start), "4. Start", "Start's caption");
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  std::printf("summary: %s\n", Printable(summary).c_str());
  const int printed = PrintExitCode(WaitForExit(started, 60000));
  if (printed != 0) return printed;
  return checks.Failures() == 0 ? 0 : 1;
}

int Hold(const std::string& file, const std::string& marker) {
  HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::printf("driver: cannot open %s (error %lu)\n", file.c_str(), GetLastError());
    return 2;
  }
  if (!WriteFileText(marker, "holding\n")) return 2;
  // Half an hour at most, should the script that removes the marker be gone.
  WaitUntil([&] { return !FileExists(marker); }, 1800000);
  CloseHandle(held);
  return 0;
}

int Usage() {
  std::printf(
      "usage: qz_cmdline_driver run OUT TOOL [ARGS...]\n"
      "       qz_cmdline_driver box TEXT_OUT TOOL [ARGS...]\n"
      "       qz_cmdline_driver window PANE_OUT LOG SECOND_OUT SECOND_REPORT TOOL [ARGS...]\n"
      "       qz_cmdline_driver restore-window PANE_OUT TOOL [ARGS...]\n"
      "       qz_cmdline_driver hold FILE MARKER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  auto rest = [&](int from) { return std::vector<std::string>(argv + from, argv + argc); };
  if (mode == "run" && argc >= 4) return Run(argv[2], argv[3], rest(4));
  if (mode == "box" && argc >= 4) return Box(argv[2], argv[3], rest(4));
  if (mode == "window" && argc >= 7) {
    return Window(argv[2], argv[3], argv[4], argv[5], argv[6], rest(7));
  }
  if (mode == "restore-window" && argc >= 4) return RestoreWindow(argv[2], argv[3], rest(4));
  if (mode == "squat" && argc >= 4) return Squat(argv[2], argv[3], rest(4));
  if (mode == "hold" && argc == 4) return Hold(argv[2], argv[3]);
  return Usage();
}
