// Our engine under Wine, through the real Win32 platform layer, with every report line going to a
// real results pane through AppendResult and the pump running, as in the tool:
//
//   qz_bench scan <path below HKLM> <keys in the tree> <expected matches>
//       the deep scan (ScanRegistryForProduct, reportMatches true) of the tree;
//   qz_bench pane <lines> <block>
//       <lines> report lines through AppendResult, timed per block of <block> lines;
//   qz_bench remove <parent path below HKLM> <key name> <keys in the tree>
//       RemoveRegistryKeyTree of the tree in really-remove mode.
//
// Each prints "result ..." lines for scripts/bench.sh. Exit code 0 when the run did what it must
// (every expected line came, the tree is gone, the pane holds every line), 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pass_host.h"
#include "app/pump.h"
#include "app/results_log.h"
#include "bench/bench_window.h"
#include "discovery/known_products.h"
#include "discovery/registry_scan.h"
#include "engine/pass_state.h"
#include "engine/removal.h"
#include "platform/win_platform.h"

namespace {

// Counts the lines on their way to the real pane.
class CCountingUi : public IPassUi {
 public:
  explicit CCountingUi(IPassUi& inner) : inner_(inner) {}
  void YieldToUi() override { inner_.YieldToUi(); }
  void AppendResult(const std::string& text) override {
    ++lines;
    if (text.rfind("Found registry ", 0) == 0) ++foundLines;
    if (text.rfind("Removed registry key ", 0) == 0) ++removedLines;
    inner_.AppendResult(text);
  }
  RemovalOptions Options() override { return inner_.Options(); }

  long long lines = 0;
  long long foundLines = 0;
  long long removedLines = 0;

 private:
  IPassUi& inner_;
};

class CStopwatch {
 public:
  CStopwatch() {
    QueryPerformanceFrequency(&frequency_);
    Restart();
  }
  void Restart() { QueryPerformanceCounter(&start_); }
  double Seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_;
  LARGE_INTEGER start_;
};

// The log goes where the tool's would go in a pass: a folder of the prefix (the temp folder here).
std::string LogFolder() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(sizeof path, path);
  std::string folder(path, length);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Everything a pass has around the stages: platform, window, pump, log, known products.
struct CBenchPass {
  CBenchPass() : host(window), ui(host) {
    g_platform = &platform;
    window.CreateSearchWindow();
    window.SetTitle("The Quazium Removal Tool bench");
    g_ui = &ui;
    BuildKnownProductTable();
    ResetPassState();
    StartLogRun();
    OpenPassLog(LogFolder());
    RestartAnimation(window);
  }
  ~CBenchPass() {
    ClosePassLog();
    g_ui = nullptr;
  }

  CWin32Platform platform;
  CBenchWindow window;
  CPassHostUi host;
  CCountingUi ui;
};

int RunScan(const std::string& path, long long keys, long long expected) {
  CBenchPass pass;
  pass.window.options.reallyRemove = 0;
  CStopwatch watch;
  ScanRegistryForProduct(kHkeyLocalMachine, path, true, false);
  const double seconds = watch.Seconds();
  std::printf("result scan keys=%lld seconds=%.3f lines=%lld found=%lld expected=%lld\n", keys,
              seconds, pass.ui.lines, pass.ui.foundLines, expected);
  return pass.ui.foundLines == expected ? 0 : 1;
}

std::string PaneLine(int number) {
  char text[200];
  std::snprintf(text, sizeof text,
                "Found registry value HKEY_LOCAL_MACHINE\\Software\\Vendor %d\\Products\\"
                "Settings\\Recent File List\\File%d",
                number % 97, number);
  return text;
}

int RunPane(int lineCount, int block) {
  CBenchPass pass;
  pass.window.options.reallyRemove = 0;
  long long expectedLength = 0;
  std::vector<double> blockSeconds;
  CStopwatch watch;
  for (int i = 0; i < lineCount; ++i) {
    if (i % block == 0) watch.Restart();
    const std::string line = PaneLine(i);
    expectedLength += static_cast<long long>(line.size()) + 2;
    AppendResult(line);
    if ((i + 1) % block == 0) blockSeconds.push_back(watch.Seconds());
  }
  for (std::size_t b = 0; b < blockSeconds.size(); ++b)
    std::printf("result pane-block index=%zu lines=%d seconds=%.3f\n", b, block, blockSeconds[b]);
  const long long length = pass.window.PaneTextLength();
  if (blockSeconds.empty()) return 1;
  const double first = blockSeconds.front();
  const double last = blockSeconds.back();
  std::printf("result pane lines=%d first=%.3f last=%.3f ratio=%.2f pane-chars=%lld expected-chars=%lld\n",
              lineCount, first, last, first > 0 ? last / first : 0.0, length, expectedLength);
  return length == expectedLength ? 0 : 1;
}

int RunRemove(const std::string& parentPath, const std::string& keyName, long long keys) {
  CBenchPass pass;
  pass.window.options.reallyRemove = 1;
  CStopwatch watch;
  RemoveRegistryKeyTree(kHkeyLocalMachine, parentPath, keyName, false);
  const double seconds = watch.Seconds();
  HKEY key = nullptr;
  const std::string path = parentPath + "\\" + keyName;
  const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  const bool gone = status == ERROR_FILE_NOT_FOUND;
  std::printf("result remove keys=%lld seconds=%.3f lines=%lld removed=%lld failed=%d gone=%d\n",
              keys, seconds, pass.ui.lines, pass.ui.removedLines, g_failedCount, gone ? 1 : 0);
  return gone && pass.ui.removedLines == keys && g_failedCount == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "scan" && argc == 5)
    return RunScan(argv[2], std::atoll(argv[3]), std::atoll(argv[4]));
  if (mode == "pane" && argc == 4) return RunPane(std::atoi(argv[2]), std::atoi(argv[3]));
  if (mode == "remove" && argc == 5) return RunRemove(argv[2], argv[3], std::atoll(argv[4]));
  std::fprintf(stderr,
               "usage: qz_bench scan <path> <keys> <expected matches>\n"
               "       qz_bench pane <lines> <block>\n"
               "       qz_bench remove <parent path> <key name> <keys>\n");
  return 2;
}
