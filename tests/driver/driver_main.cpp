// End-to-end driver: starts QZRemove.exe (beside this program) in the current Wine prefix, whose
// registry it first seeds with a few of the product's entries, and works the search window by
// messages only: no message at start-up, the control table, the About box, the messages for missing
// choices, the option handler, a search pass with Pause and Resume, a really-remove pass with its
// confirmation, the repeat question, the log file, and Close with exit code 1. A second run checks
// the log rotation and, where the settings stage is in place, Close during a paused removal.
//
// Usage: qz_driver [--picture FILE.bmp] [--stage N]...
//   --stage N    stage N of the pass is in place (its placeholder is gone): check its lines.
// Prints one line per check; exits 0 when every check passed, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dialog_tables.h"
#include "driver_support.h"

namespace {

const std::string kBoxTitle = "The Quazium Removal Tool";
const std::string kWindowTitle = "The Quazium Removal Tool V5.0 revision 1 x64 Edition";
const std::string kConfirm =
    "Are you sure you want to remove The Quazium?\n\nA backup of everything removed is kept in the "
    "folder QZRemove Backup beside the log, and QZRemove.exe /restore puts it back.";
const std::string kConfirmWithFiles =
    "If you have created any files in The Quazium's application folder such as custom web "
    "templates or local language files, they will be removed along with the application itself.  "
    "If you wish to retain these files, you should make backup copies before running this removal "
    "tool.\n\n" + kConfirm;
const std::string kCloseQuestion = "Removal is not complete.  Are you sure you want to exit?";
const std::string kStartLine = "Start The Quazium Removal Tool V5.0 revision 1 x64 Edition";

const int kOptionIds[] = {IDC_PARTIAL_REMOVAL, IDC_COMPLETE_REMOVAL, IDC_REGISTRY_ONLY,
                          IDC_APPLICATION_FILES_TOO, IDC_SEARCH_ONLY, IDC_REALLY_REMOVE};

// The product's entries that the driver writes before the tool starts:
//   HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\The Quazium V5   (DisplayName, InstallLocation)
//   HKCU\Software\Brindlewick\The Quazium\5                                 (Workspace)
//   HKCU\Software\Brindlewick\The Quazium\5\Profiles\P0000 .. P<n-1>         (Tool)
//   HKCU\Software\Brindlewick\Other Product                                 (stays: not ours)
// The many profile keys make a search pass long enough to pause it in the middle.
const std::string kUninstallPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::string kUninstallEntry = kUninstallPath + "\\The Quazium V5";
const std::string kUserSettings = "Software\\Brindlewick\\The Quazium";
const int kProfileCount = 3000;

std::string ProfileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "P%04d", i);
  return name;
}

bool SeedRegistry() {
  bool ok = SetStringValue(HKEY_LOCAL_MACHINE, kUninstallEntry, "DisplayName", "The Quazium 5");
  ok = SetStringValue(HKEY_LOCAL_MACHINE, kUninstallEntry, "InstallLocation",
                      "C:\\Program Files\\The Quazium 5") && ok;
  ok = SetStringValue(HKEY_CURRENT_USER, kUserSettings + "\\5", "Workspace", "C:\\Work") && ok;
  for (int i = 0; i < kProfileCount; ++i) {
    ok = SetStringValue(HKEY_CURRENT_USER, kUserSettings + "\\5\\Profiles\\" + ProfileName(i),
                        "Tool", "Pen") && ok;
  }
  ok = SetStringValue(HKEY_CURRENT_USER, "Software\\Brindlewick\\Other Product", "Keep", "1") && ok;
  return ok;
}

// The pane lines that the stages in place give for the seeded entries, in pass order. prefix is
// "Registry key " in a search pass and "Removed registry key " in a really-remove pass.
std::vector<std::string> ExpectedLines(const std::set<int>& stages, const std::string& prefix) {
  std::vector<std::string> lines;
  if (stages.count(1) != 0) {
    lines.push_back(prefix + "HKEY_LOCAL_MACHINE\\" + kUninstallEntry);
  }
  if (stages.count(8) != 0) {
    const std::string user = "HKEY_CURRENT_USER\\" + kUserSettings;
    for (int i = 0; i < kProfileCount; ++i) {
      lines.push_back(prefix + user + "\\5\\Profiles\\" + ProfileName(i));
    }
    lines.push_back(prefix + user + "\\5\\Profiles");
    lines.push_back(prefix + user + "\\5");
    lines.push_back(prefix + user);
  }
  return lines;
}

// The expected lines must all be in the pane, once each and in this order; other stages may add
// lines of their own in between.
void CheckPaneLines(CChecks& checks, const std::vector<std::string>& pane,
                    const std::vector<std::string>& expected) {
  size_t next = 0;
  int duplicates = 0;
  std::set<std::string> seen;
  for (const std::string& line : pane) {
    if (!seen.insert(line).second) ++duplicates;
    if (next < expected.size() && line == expected[next]) ++next;
  }
  checks.Equal(duplicates, 0, "pane lines reported twice");
  if (next < expected.size()) {
    checks.Check(false, "pane misses \"" + expected[next] + "\" (or has it out of order); " +
                            std::to_string(next) + " of " + std::to_string(expected.size()) +
                            " expected lines found");
  } else {
    checks.Check(true, "pane holds the " + std::to_string(expected.size()) +
                           " expected lines in order");
  }
}

struct CTool {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
  DWORD Id() const { return process.dwProcessId; }
  HWND Item(int id) const { return GetDlgItem(window, id); }
};

bool StartTool(CTool* tool) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe = path;
  exe = exe.substr(0, exe.find_last_of('\\') + 1) + "QZRemove.exe";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string commandLine = "\"" + exe + "\"";
  return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &tool->process) != 0;
}

int WaitExitCode(CTool& tool) {
  if (WaitForSingleObject(tool.process.hProcess, 30000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(tool.process.hProcess, &code);
  CloseHandle(tool.process.hProcess);
  CloseHandle(tool.process.hThread);
  return static_cast<int>(code);
}

// Waits for a box with the tool's title, checks its text and answers it. Returns false when no
// box came.
bool ExpectBox(CChecks& checks, CTool& tool, const std::string& text, int answer,
               const std::string& what) {
  HWND box = WaitForDialog(tool.Id(), kBoxTitle, true);
  if (!checks.Check(box != nullptr, what + ": a box appears")) return false;
  checks.Equal(MessageBoxText(box), text, what + ": box text");
  AnswerBox(box, answer);
  checks.Check(WaitGone(box), what + ": box closes");
  return true;
}

// The summary box: "Search complete", or "Removal complete" with an optional failure count.
// Checks the window's state while the box is open, then presses OK.
std::string ExpectSummary(CChecks& checks, CTool& tool, const std::string& what) {
  HWND box = WaitForDialog(tool.Id(), kBoxTitle, true);
  if (!checks.Check(box != nullptr, what + ": summary box appears")) return std::string();
  const std::string text = MessageBoxText(box);
  checks.Equal(WindowText(tool.Item(IDC_START)), "Pause", what + ": Start caption under the summary");
  checks.Check(!IsWindowEnabled(tool.Item(IDCANCEL)), what + ": Close disabled under the summary");
  bool anyEnabled = false;
  for (int id : kOptionIds) anyEnabled = anyEnabled || IsWindowEnabled(tool.Item(id));
  checks.Check(!anyEnabled, what + ": option buttons disabled under the summary");
  AnswerBox(box, IDOK);
  checks.Check(WaitGone(box), what + ": summary box closes");
  return text;
}

void CheckWaiting(CChecks& checks, CTool& tool, const std::string& caption,
                  const std::string& what) {
  // ReturnToWaiting runs right after the summary box closes; wait for it to show.
  WaitUntil([&] { return WindowText(tool.Item(IDC_START)) == caption; }, 10000);
  checks.Equal(WindowText(tool.Item(IDC_START)), caption, what + ": Start caption");
  checks.Check(IsWindowEnabled(tool.Item(IDCANCEL)) != 0, what + ": Close enabled");
  bool allEnabled = true;
  for (int id : kOptionIds) allEnabled = allEnabled && IsWindowEnabled(tool.Item(id));
  checks.Check(allEnabled, what + ": option buttons enabled");
}

// Compares every child window, in tab order, with the table: number, class, text, kind, style
// bits and place. Dialog units are turned into pixels by the ratio of the client area to the
// dialog's size in dialog units.
template <size_t N>
void CheckControls(CChecks& checks, HWND dialog, const ExpectedControl (&table)[N], int dluWidth,
                   int dluHeight, const std::string& what) {
  RECT client{};
  GetClientRect(dialog, &client);
  const double sx = static_cast<double>(client.right) / dluWidth;
  const double sy = static_cast<double>(client.bottom) / dluHeight;
  HWND child = GetWindow(dialog, GW_CHILD);
  for (size_t i = 0; i < N; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
    const ExpectedControl& want = table[i];
    const std::string name = what + " control " + std::to_string(i + 1) + " (id " +
                             std::to_string(want.id) + ")";
    if (!checks.Check(child != nullptr, name + " exists")) return;
    checks.Equal(GetDlgCtrlID(child) & 0xFFFF, want.id & 0xFFFF, name + " number");
    checks.Check(lstrcmpiA(ClassOf(child).c_str(), want.cls) == 0,
                 name + " class " + ClassOf(child) + " is " + want.cls);
    if (want.text != nullptr) checks.Equal(WindowText(child), want.text, name + " text");
    const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE));
    checks.Check((style & want.typeMask) == want.type, name + " kind");
    checks.Check((style & want.required) == want.required, name + " required style bits");
    checks.Check((style & want.forbidden) == 0, name + " has no WS_GROUP/forbidden bits");
    checks.Check(IsWindowVisible(child) && IsWindowEnabled(child), name + " visible and enabled");
    if (want.id == IDC_RESULTS) {
      checks.Check((style & WS_BORDER) != 0 || (exStyle & WS_EX_CLIENTEDGE) != 0,
                   name + " has a border");
    }
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    auto within = [](double actual, double expected) { return actual - expected < 2.5 && expected - actual < 2.5; };
    const bool placeOk = within(rect.left, want.x * sx) && within(rect.top, want.y * sy);
    const bool sizeOk = !want.sizeFixed || (within(rect.right - rect.left, want.cx * sx) &&
                                            within(rect.bottom - rect.top, want.cy * sy));
    checks.Check(placeOk && sizeOk,
                 name + " at " + std::to_string(rect.left) + "," + std::to_string(rect.top) +
                     " size " + std::to_string(rect.right - rect.left) + "x" +
                     std::to_string(rect.bottom - rect.top) + " matches " +
                     std::to_string(want.x) + "," + std::to_string(want.y) + " " +
                     std::to_string(want.cx) + "x" + std::to_string(want.cy) + " dialog units");
  }
  checks.Check(child == nullptr, what + ": no controls beyond the table");
}

void CheckAboutBox(CChecks& checks, CTool& tool, UINT message, WPARAM command,
                   const std::string& how) {
  PostMessageA(tool.window, message, command, 0);
  HWND about = WaitForDialog(tool.Id(), "About The Quazium Removal Tool", true);
  if (!checks.Check(about != nullptr, "About box opens by " + how)) return;
  checks.Check(GetWindow(about, GW_OWNER) == tool.window, "About box is owned by the window");
  checks.Check(!IsWindowEnabled(tool.window), "the window is disabled while the About box is open");
  CheckControls(checks, about, kAboutDialogControls, kAboutDialogWidth, kAboutDialogHeight, "About");
  PostMessageA(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
  checks.Check(WaitGone(about), "About box closes with OK");
  checks.Check(WaitUntil([&] { return IsWindowEnabled(tool.window) != 0; }),
               "the window is enabled again");
}

std::string LogFolder() {
  return ReadStringValue(HKEY_CURRENT_USER,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                         "Personal");
}

// Splits the log into its lines ("\r\n" in the file, text mode).
std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A time-stamped log line: "Www Mmm dd hh:mm:ss yyyy. " followed by the text.
bool IsStamped(const std::string& line, std::string* text) {
  if (line.size() < 26) return false;
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::string day = line.substr(0, 3), month = line.substr(4, 3);
  const size_t dayAt = std::string(kDays).find(day), monthAt = std::string(kMonths).find(month);
  if (dayAt == std::string::npos || dayAt % 3 != 0) return false;
  if (monthAt == std::string::npos || monthAt % 3 != 0) return false;
  const std::string pattern = "aaa aaa 99 99:99:99 9999. ";
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i], c = line[i];
    if (p == '9' && (c < '0' || c > '9')) return false;
    if (p != '9' && p != 'a' && c != p) return false;
  }
  *text = line.substr(26);
  return true;
}

// The log of one run: per pass the separator, the start line, the selected options' captions,
// an empty text, report lines, and the summary (which may continue on a second line).
void CheckLog(CChecks& checks, const std::string& log, const std::vector<std::vector<std::string>>& passOptions,
              const std::vector<std::string>& summaries) {
  const std::vector<std::string> lines = LogLines(log);
  const std::string separator(56, '-');
  size_t i = 0;
  for (size_t pass = 0; pass < summaries.size(); ++pass) {
    const std::string name = "log pass " + std::to_string(pass + 1);
    // "\n" + 56 hyphens + "\n\n": an empty line, the hyphens, an empty line.
    const bool sepOk = i + 2 < lines.size() && lines[i].empty() && lines[i + 1] == separator &&
                       lines[i + 2].empty();
    if (!checks.Check(sepOk, name + ": separator")) return;
    i += 3;
    std::string text;
    checks.Check(i < lines.size() && IsStamped(lines[i], &text) && text == kStartLine,
                 name + ": start line \"" + (i < lines.size() ? lines[i] : "") + "\"");
    ++i;
    // Stage 0 may report lines before the options; skip stamped lines until the first option.
    const std::string firstOption = passOptions[pass].empty() ? "" : passOptions[pass].front();
    while (i < lines.size() && IsStamped(lines[i], &text) && text != firstOption) ++i;
    for (const std::string& option : passOptions[pass]) {
      checks.Check(i < lines.size() && IsStamped(lines[i], &text) && text == option,
                   name + ": option line \"" + option + "\"");
      ++i;
    }
    checks.Check(i < lines.size() && IsStamped(lines[i], &text) && text.empty(),
                 name + ": empty line after the options");
    ++i;
    // Report lines up to the summary.
    const std::string& summary = summaries[pass];
    const std::string firstLine = summary.substr(0, summary.find('\n'));
    while (i < lines.size() && !(IsStamped(lines[i], &text) && text == firstLine)) ++i;
    if (!checks.Check(i < lines.size(), name + ": summary \"" + Printable(summary) + "\"")) return;
    ++i;
    if (summary.find('\n') != std::string::npos) {
      checks.Equal(i < lines.size() ? lines[i] : "", summary.substr(summary.find('\n') + 1),
                   name + ": second line of the summary");
      ++i;
    }
  }
  checks.Equal(static_cast<long long>(lines.size()) - static_cast<long long>(i), 0,
               "log lines after the last summary");
}

std::vector<std::string> SelectedCaptions(CTool& tool) {
  std::vector<std::string> captions;
  for (int id : kOptionIds) {
    if (IsChecked(tool.Item(id))) captions.push_back(WindowText(tool.Item(id)));
  }
  return captions;
}

// Pauses a pass that Start has just been posted for: when the stages give report lines, only once
// the pass is under way. Checks that the pass then holds: caption "Resume", Close enabled, the
// pane standing still and no summary.
void PauseWhenUnderWay(CChecks& checks, CTool& tool, bool longPass) {
  HWND pane = tool.Item(IDC_RESULTS);
  if (longPass) {
    // The status line animates only while a pass runs; the pane then fills with its lines.
    const bool running = WaitUntil([&] {
      return (!WindowText(tool.Item(IDC_STATUS_LINE)).empty() &&
              SendMessageA(pane, EM_GETLINECOUNT, 0, 0) > 20) ||
             FindDialog(tool.Id(), kBoxTitle, true) != nullptr;
    });
    checks.Check(running && FindDialog(tool.Id(), kBoxTitle, true) == nullptr,
                 "the pass is under way and not yet finished");
  }
  PostClick(tool.Item(IDC_START));
  checks.Check(WaitUntil([&] { return WindowText(tool.Item(IDC_START)) == "Resume"; }),
               "Pause: Start caption becomes \"Resume\"");
  checks.Check(IsWindowEnabled(tool.Item(IDCANCEL)) != 0, "Pause: Close enabled");
  const LRESULT heldLines = SendMessageA(pane, EM_GETLINECOUNT, 0, 0);
  Sleep(400);  // the pass must stand still: nothing may be added meanwhile
  checks.Equal(SendMessageA(pane, EM_GETLINECOUNT, 0, 0), heldLines, "Pause: the pane stands still");
  checks.Check(FindDialog(tool.Id(), kBoxTitle, true) == nullptr, "Pause: the pass does not end");
  if (longPass) {
    bool anyEnabled = false;
    for (int id : kOptionIds) anyEnabled = anyEnabled || IsWindowEnabled(tool.Item(id));
    checks.Check(!anyEnabled, "Pause: option buttons stay disabled during the pass");
  }
}

void Resume(CChecks& checks, CTool& tool) {
  PostClick(tool.Item(IDC_START));
  checks.Check(WaitUntil([&] {
                 return WindowText(tool.Item(IDC_START)) == "Pause" ||
                        FindDialog(tool.Id(), kBoxTitle, true) != nullptr;
               }),
               "Resume: the pass goes on");
  checks.Check(!IsWindowEnabled(tool.Item(IDCANCEL)), "Resume: Close disabled");
}

// The program's manifest (resource type RT_MANIFEST, name 1), or the empty text.
std::string ManifestOf(const char* path) {
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return std::string();
  std::string text;
  if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    if (HGLOBAL loaded = LoadResource(module, found)) {
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
  }
  FreeLibrary(module);
  return text;
}

// A copy of a program whose manifest no longer asks for a code page (its <application> element,
// which holds activeCodePage, taken out; the rest kept): a process of the copy runs in the
// system's ANSI code page, as on Windows before 1903. Wine 8 does not delete a resource through
// UpdateResource (measured), so the manifest is replaced. 0 on success.
int WriteCopyWithoutCodePage(const char* from, const char* to) {
  const auto fail = [](const char* step) {
    std::fprintf(stderr, "%s failed: %lu\n", step, GetLastError());
    return 1;
  };
  std::string manifest = ManifestOf(from);
  const std::size_t begin = manifest.find("<application");
  const std::size_t end = manifest.find("</application>");
  if (begin == std::string::npos || end == std::string::npos) return fail("the manifest's element");
  manifest.erase(begin, end + std::strlen("</application>") - begin);
  if (!CopyFileA(from, to, FALSE)) return fail("CopyFileA");
  HANDLE update = BeginUpdateResourceA(to, FALSE);
  if (update == nullptr) return fail("BeginUpdateResourceA");
  if (!UpdateResourceA(update, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), &manifest[0],
                       static_cast<DWORD>(manifest.size()))) {
    EndUpdateResourceA(update, TRUE);
    return fail("UpdateResourceA");
  }
  if (!EndUpdateResourceA(update, FALSE)) return fail("EndUpdateResourceA");
  const std::string written = ManifestOf(to);
  if (written.find("activeCodePage") != std::string::npos ||
      written.find("requireAdministrator") == std::string::npos) {
    return fail("the copy's manifest check");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Two small modes for the checks of names in any code page.
  if (argc == 4 && std::string(argv[1]) == "--without-code-page")
    return WriteCopyWithoutCodePage(argv[2], argv[3]);
  if (argc == 2 && std::string(argv[1]) == "--code-page") {
    std::printf("%u\n", GetACP());  // this program has no manifest: the system's code page
    return 0;
  }
  if (const int hiveStatus = RunHiveMode(argc, argv); hiveStatus >= 0) return hiveStatus;
  std::string picture;
  std::set<int> stages;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--picture" && i + 1 < argc) {
      picture = argv[++i];
    } else if (arg == "--stage" && i + 1 < argc) {
      stages.insert(std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: qz_driver [--picture FILE.bmp] [--stage N]...\n");
      return 2;
    }
  }
  const bool longPass = stages.count(8) != 0;
  CChecks checks;

  checks.Scene("seeding the registry");
  checks.Check(SeedRegistry(), "the product's entries are written");
  const std::string logFolder = LogFolder();
  checks.Check(!logFolder.empty(), "the documents folder is known: " + logFolder);
  const std::string logPath = logFolder + "\\QZRemove.txt";
  const std::string backupPath = logFolder + "\\QZRemove.bak";

  CTool tool;
  checks.Scene("start-up");
  if (!checks.Check(StartTool(&tool), "QZRemove.exe starts")) return 1;
  tool.window = WaitForDialog(tool.Id(), kWindowTitle, false);
  if (!checks.Check(tool.window != nullptr, "the window shows with title \"" + kWindowTitle + "\"")) {
    TerminateProcess(tool.process.hProcess, 99);
    return 1;
  }
  const LONG style = GetWindowLongA(tool.window, GWL_STYLE);
  checks.Check((style & (WS_POPUP | WS_CAPTION | WS_SYSMENU)) == (WS_POPUP | WS_CAPTION | WS_SYSMENU),
               "pop-up window with caption and system menu");
  checks.Check((GetWindowLongA(tool.window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0, "modal frame");
  checks.Check(GetWindow(tool.window, GW_OWNER) == nullptr, "the window has no owner");
  checks.Equal(static_cast<long long>(SendMessageA(tool.Item(IDC_RESULTS), EM_GETLIMITTEXT, 0, 0)),
               0x7FFFFFFF, "results pane text limit");

  checks.Scene("controls of the search window");
  CheckControls(checks, tool.window, kSearchDialogControls, kSearchDialogWidth, kSearchDialogHeight,
                "search window");
  for (int id : kOptionIds) {
    checks.Check(!IsChecked(tool.Item(id)), "option " + std::to_string(id) + " starts unselected");
  }
  // The x64 program cleans both registry views: it asks for no second run at start-up. A box
  // shown by the start-up would be open by now, and its owner disabled.
  checks.Check(FindDialog(tool.Id(), kBoxTitle, true) == nullptr, "no message box at start-up");
  checks.Check(IsWindowEnabled(tool.window) != 0, "the window takes input at start-up");

  checks.Scene("About box");
  CheckAboutBox(checks, tool, WM_SYSCOMMAND, IDM_ABOUTBOX, "the system-menu command 0x10");
  CheckAboutBox(checks, tool, WM_COMMAND, ID_HELP_COMMAND, "the help command 57670");

  checks.Scene("Start with a choice missing");
  struct MissingCase {
    int choose;  // option clicked before Start (0: none)
    const char* message;
  };
  const MissingCase missing[] = {
      {0, "Please select a removal type"},
      {IDC_COMPLETE_REMOVAL, "Please select what to remove"},
      {IDC_REGISTRY_ONLY,
       "Please indicate whether to really remove items or report without removal"},
  };
  for (const MissingCase& c : missing) {
    if (c.choose != 0) SendClick(tool.Item(c.choose));
    PostClick(tool.Item(IDC_START));
    ExpectBox(checks, tool, c.message, IDOK, std::string("Start, missing: ") + c.message);
    checks.Equal(WindowText(tool.Item(IDC_START)), "4. Start", "Start caption unchanged");
    checks.Check(IsWindowEnabled(tool.Item(IDCANCEL)) != 0, "Close stays enabled");
    checks.Equal(WindowText(tool.Item(IDC_LIST_LABEL)), "", "list label still empty");
  }
  checks.Check(IsChecked(tool.Item(IDC_COMPLETE_REMOVAL)) && IsChecked(tool.Item(IDC_REGISTRY_ONLY)),
               "the choices made stay selected");

  checks.Scene("Enter with no default button");
  // IDOK is what the dialog manager sends for Enter; the window has no OK command and must stay.
  // The click posted after it is handled after it, so the label change shows it was seen.
  PostMessageA(tool.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  PostClick(tool.Item(IDC_REALLY_REMOVE));
  checks.Check(WaitUntil([&] { return WindowText(tool.Item(IDC_LIST_LABEL)) == "Removed these items:"; }),
               "the commands were handled");
  checks.Check(IsWindowVisible(tool.window) != 0, "the window stays after IDOK");
  checks.Check(FindDialog(tool.Id(), kBoxTitle, true) == nullptr, "no box after IDOK");

  checks.Scene("option handler of 3a and 3b");
  struct OptionCase {
    int id;
    const char* label;
    const char* caption;
  };
  const OptionCase optionCases[] = {
      {IDC_REALLY_REMOVE, "Removed these items:", "4. Remove"},
      {IDC_SEARCH_ONLY, "Found these items:", "4. Search"},
  };
  for (const OptionCase& c : optionCases) {
    SendClick(tool.Item(c.id));
    checks.Equal(WindowText(tool.Item(IDC_LIST_LABEL)), c.label, "label after clicking " + std::to_string(c.id));
    checks.Equal(WindowText(tool.Item(IDC_START)), c.caption, "Start caption after clicking " + std::to_string(c.id));
  }

  // Pass 1: search, complete removal, registry entries only; paused and resumed on the way.
  checks.Scene("search pass with Pause and Resume");
  std::vector<std::vector<std::string>> passOptions;
  std::vector<std::string> summaries;
  passOptions.push_back(SelectedCaptions(tool));
  PostClick(tool.Item(IDC_START));
  PauseWhenUnderWay(checks, tool, longPass);
  Resume(checks, tool);
  summaries.push_back(ExpectSummary(checks, tool, "search pass"));
  checks.Equal(summaries.back(), "Search complete", "search pass summary");
  CheckWaiting(checks, tool, "4. Search", "after the search pass");
  CheckPaneLines(checks, EditLines(tool.Item(IDC_RESULTS)), ExpectedLines(stages, "Registry key "));
  checks.Check(KeyExists(HKEY_CURRENT_USER, kUserSettings), "a search pass removes nothing");

  checks.Scene("the window after a pass");
  RECT paneRect{};
  GetWindowRect(tool.Item(IDC_RESULTS), &paneRect);
  MapWindowPoints(nullptr, tool.window, reinterpret_cast<POINT*>(&paneRect), 2);
  // Just inside the pane's lower left corner, above the horizontal scroll bar: no text there.
  const POINT inPane{paneRect.left + 6, paneRect.bottom - GetSystemMetrics(SM_CYHSCROLL) - 6};
  checks.Equal(static_cast<long long>(ScreenPixel(tool.window, inPane)), RGB(255, 255, 255),
               "the read-only results pane is white");
  if (!picture.empty()) {
    checks.Check(SaveWindowPicture(tool.window, picture), "picture of the window saved to " + picture);
  }

  checks.Scene("log after the search pass");
  std::string log;
  checks.Check(ReadFileText(logPath, &log), "the log exists: " + logPath);
  CheckLog(checks, log, passOptions, summaries);
  checks.Check(!FileExists(backupPath), "no backup log in a prefix without an earlier log");

  // Pass 2: really remove. No to the first confirmation, Yes to the second (with 2b chosen, so
  // the question carries the warning about the application folder).
  checks.Scene("really-remove pass");
  SendClick(tool.Item(IDC_REALLY_REMOVE));
  PostClick(tool.Item(IDC_START));
  ExpectBox(checks, tool, kConfirm, IDNO, "confirmation, registry entries only");
  CheckWaiting(checks, tool, "4. Remove", "after No to the confirmation");
  SendClick(tool.Item(IDC_APPLICATION_FILES_TOO));
  passOptions.push_back(SelectedCaptions(tool));
  PostClick(tool.Item(IDC_START));
  ExpectBox(checks, tool, kConfirmWithFiles, IDYES, "confirmation, application files too");
  summaries.push_back(ExpectSummary(checks, tool, "really-remove pass"));
  const std::string& removal = summaries.back();
  checks.Check(removal == "Removal complete" ||
                   (removal.rfind("Removal complete\n", 0) == 0 &&
                    removal.find(" items could not be removed") != std::string::npos),
               "really-remove summary \"" + Printable(removal) + "\"");
  CheckWaiting(checks, tool, "4. Remove", "after the really-remove pass");
  CheckPaneLines(checks, EditLines(tool.Item(IDC_RESULTS)), ExpectedLines(stages, "Removed registry key "));
  if (stages.count(8) != 0) {
    checks.Check(!KeyExists(HKEY_CURRENT_USER, kUserSettings), "the user's settings key is gone");
    checks.Check(KeyExists(HKEY_CURRENT_USER, "Software\\Brindlewick\\Other Product"),
                 "the maker's other product stays");
  }
  if (stages.count(1) != 0) {
    checks.Check(!KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry), "the uninstall entry is gone");
  }

  checks.Scene("repeat question, then a search pass");
  PostClick(tool.Item(IDC_START));
  ExpectBox(checks, tool, "Run removal again?", IDNO, "repeat question");
  CheckWaiting(checks, tool, "4. Remove", "after No to the repeat question");
  SendClick(tool.Item(IDC_SEARCH_ONLY));
  passOptions.push_back(SelectedCaptions(tool));
  PostClick(tool.Item(IDC_START));
  summaries.push_back(ExpectSummary(checks, tool, "search pass after removal"));
  checks.Equal(summaries.back(), "Search complete", "a search pass starts without a question");
  if (stages.count(8) != 0) {
    const std::vector<std::string> pane = EditLines(tool.Item(IDC_RESULTS));
    bool listsRemoved = false;
    for (const std::string& line : pane) {
      listsRemoved = listsRemoved || line.find(kUserSettings) != std::string::npos;
    }
    checks.Check(!listsRemoved, "the removed settings are not found again");
  }

  checks.Scene("log of the whole run");
  checks.Check(ReadFileText(logPath, &log), "the log exists");
  CheckLog(checks, log, passOptions, summaries);
  const std::string firstRunLog = log;

  checks.Scene("Close while waiting");
  PostMessageA(tool.window, WM_CLOSE, 0, 0);
  checks.Equal(WaitExitCode(tool), 1, "exit code after Close");

  // Second run: the first run's log becomes the backup. With the settings stage in place, a
  // paused really-remove pass asks before it lets the window close.
  checks.Scene("second run");
  if (longPass) checks.Check(SeedRegistry(), "the product's entries are written again");
  CTool second;
  if (!checks.Check(StartTool(&second), "QZRemove.exe starts again")) return 1;
  second.window = WaitForDialog(second.Id(), kWindowTitle, false);
  if (!checks.Check(second.window != nullptr, "the window shows")) {
    TerminateProcess(second.process.hProcess, 99);
    return 1;
  }
  SendClick(second.Item(IDC_PARTIAL_REMOVAL));
  SendClick(second.Item(IDC_REGISTRY_ONLY));
  SendClick(second.Item(IDC_REALLY_REMOVE));
  PostClick(second.Item(IDC_START));
  ExpectBox(checks, second, kConfirm, IDYES, "confirmation");
  summaries.assign(1, ExpectSummary(checks, second, "removal in the second run"));
  std::string backup;
  checks.Check(ReadFileText(backupPath, &backup) && backup == firstRunLog,
               "the first run's log is now QZRemove.bak");
  checks.Check(ReadFileText(logPath, &log), "a new log exists");
  passOptions.assign(1, SelectedCaptions(second));
  CheckLog(checks, log, passOptions, summaries);
  CheckWaiting(checks, second, "4. Remove", "after the removal");

  if (longPass) {
    checks.Scene("Close during a paused removal");
    SendClick(second.Item(IDC_COMPLETE_REMOVAL));
    PostClick(second.Item(IDC_START));
    ExpectBox(checks, second, "Run removal again?", IDYES, "repeat question");
    ExpectBox(checks, second, kConfirm, IDYES, "confirmation");
    PauseWhenUnderWay(checks, second, true);
    checks.Check(IsWindowEnabled(second.Item(IDCANCEL)) != 0, "Close enabled while paused");
    PostClick(second.Item(IDCANCEL));
    ExpectBox(checks, second, kCloseQuestion, IDNO, "close question, No");
    checks.Check(WaitForSingleObject(second.process.hProcess, 0) == WAIT_TIMEOUT,
                 "No keeps the tool running");
    checks.Equal(WindowText(second.Item(IDC_START)), "Resume", "still paused after No");
    PostMessageA(second.window, WM_CLOSE, 0, 0);
    ExpectBox(checks, second, kCloseQuestion, IDYES, "close question, Yes");
  } else {
    PostClick(second.Item(IDCANCEL));  // the Close button while waiting
  }
  checks.Equal(WaitExitCode(second), 1, "exit code of the second run");

  std::printf("\n%s: %d check(s) failed\n", checks.Failures() == 0 ? "PASSED" : "FAILED",
              checks.Failures());
  return checks.Failures() == 0 ? 0 : 1;
}
