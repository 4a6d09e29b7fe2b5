// Our engine under Wine, through the real Win32 platform layer, with every report line going to the
// tool's own results pane through AppendResult and the pump running, as in the tool:
//
//   qz_bench scan <path below HKLM> <keys in the tree> <expected matches> [variant]
//       the deep scan (ScanRegistryForProduct, reportMatches true) of the tree;
//   qz_bench pane <lines> <block> [variant]
//       <lines> report lines through AppendResult, timed per block of <block> lines;
//   qz_bench remove <parent path below HKLM> <key name> <keys in the tree> [variant]
//       RemoveRegistryKeyTree of the tree in really-remove mode.
// variant: full (default: the tool's engine with its pump and pane, without a backup), nopump,
// nopane or bare, to see what the pump and the pane cost; for remove also backup: full with the
// backup of every removed key (registry.reg and items.txt in a backup folder below the temp
// folder), as a really-remove pass of the tool makes it.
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
#include "bench/ticks.h"
#include "discovery/registry_scan.h"
#include "engine/backup/backup.h"
#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/win_platform.h"

namespace {

// Counts the lines on their way to the real pane. For finding where the time goes, the pump
// (YieldToUi) or the pane (AppendResult) can be left out: the variants "nopump", "nopane" and
// "bare" (neither); "full" is the tool as it is.
class CCountingUi : public IPassUi {
 public:
  explicit CCountingUi(IPassUi& inner) : inner_(inner) {}
  void YieldToUi() override {
    ++yields;
    if (!pump) return;
    const LONGLONG start = Ticks();
    inner_.YieldToUi();
    yieldTicks += Ticks() - start;
  }
  void AppendResult(const std::string& text) override {
    ++lines;
    if (text.rfind("Found registry ", 0) == 0) ++foundLines;
    if (text.rfind("Removed registry key ", 0) == 0) ++removedLines;
    if (!pane) return;
    const LONGLONG start = Ticks();
    inner_.AppendResult(text);
    appendTicks += Ticks() - start;
  }
  // Where the time went: seconds inside YieldToUi and inside AppendResult (which pumps too).
  void PrintBreakdown() const {
    std::printf("result breakdown yields=%lld yield-seconds=%.3f lines=%lld append-seconds=%.3f\n",
                yields, TicksToSeconds(yieldTicks), lines, TicksToSeconds(appendTicks));
  }
  RemovalOptions Options() override { return inner_.Options(); }

  bool pump = true;
  bool pane = true;
  long long yields = 0;
  LONGLONG yieldTicks = 0;
  LONGLONG appendTicks = 0;
  long long lines = 0;
  long long foundLines = 0;
  long long removedLines = 0;

 private:
  IPassUi& inner_;
};

class CStopwatch {
 public:
  CStopwatch() { Restart(); }
  void Restart() { start_ = Ticks(); }
  double Seconds() const { return TicksToSeconds(Ticks() - start_); }

 private:
  LONGLONG start_ = 0;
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
  CBenchPass(CApplication& app, PassMode mode) : bench(app), host(bench.window), ui(host) {
    g_platform = &platform;
    bench.Open(mode);
    bench.window.SetTitle("The Quazium Removal Tool bench");
    g_ui = &ui;
    BuildKnownProductTable();
    g_pass = CPassState{};
    StartLogRun();
    OpenPassLog(LogFolder());
    RestartAnimation(bench.window);
  }
  ~CBenchPass() {
    ClosePassLog();
    g_ui = nullptr;
  }

  CWin32Platform platform;
  CBenchWindow bench;
  CPassHostUi host;
  CCountingUi ui;
};

bool SetVariant(CBenchPass& pass, const std::string& variant) {
  const bool full = variant == "full" || variant == "backup";
  pass.ui.pump = full || variant == "nopane";
  pass.ui.pane = full || variant == "nopump";
  g_run.backupRoot = variant == "backup" ? LogFolder() : std::string();
  return full || variant == "nopane" || variant == "nopump" || variant == "bare";
}

int RunScan(CApplication& app, const std::string& path, long long keys, long long expected,
            const std::string& variant) {
  CBenchPass pass(app, PassMode::kSearch);
  if (!SetVariant(pass, variant)) return 2;
  CStopwatch watch;
  ScanRegistryForProduct(kHkeyLocalMachine, path, ScanPurpose::kReportMatches);
  FlushResults(pass.bench.window);
  const double seconds = watch.Seconds();
  std::printf("result scan variant=%s keys=%lld seconds=%.3f lines=%lld found=%lld expected=%lld\n",
              variant.c_str(), keys, seconds, pass.ui.lines, pass.ui.foundLines, expected);
  pass.ui.PrintBreakdown();
  pass.bench.window.PrintCounts();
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

int RunPane(CApplication& app, int lineCount, int block, const std::string& variant) {
  CBenchPass pass(app, PassMode::kSearch);
  if (!SetVariant(pass, variant)) return 2;
  long long expectedLength = 0;
  std::vector<double> blockSeconds;
  CStopwatch watch;
  for (int i = 0; i < lineCount; ++i) {
    if (i % block == 0) watch.Restart();
    const std::string line = PaneLine(i);
    expectedLength += static_cast<long long>(line.size()) + 2;
    AppendResult(line);
    if ((i + 1) % block == 0) {
      // A block's time includes putting its lines into the pane: the pane updates are paced by
      // time, so without this the lines of one block would be paid for in a later one.
      FlushResults(pass.bench.window);
      blockSeconds.push_back(watch.Seconds());
    }
  }
  FlushResults(pass.bench.window);
  for (std::size_t b = 0; b < blockSeconds.size(); ++b)
    std::printf("result pane-block variant=%s index=%zu lines=%d seconds=%.3f\n", variant.c_str(),
                b, block, blockSeconds[b]);
  const long long length = pass.bench.PaneTextLength();
  if (blockSeconds.empty()) return 1;
  const double first = blockSeconds.front();
  const double last = blockSeconds.back();
  std::printf("result pane variant=%s lines=%d first=%.3f last=%.3f ratio=%.2f pane-chars=%lld expected-chars=%lld\n",
              variant.c_str(), lineCount, first, last, first > 0 ? last / first : 0.0, length, expectedLength);
  return length == expectedLength ? 0 : 1;
}

int RunRemove(CApplication& app, const std::string& parentPath, const std::string& keyName, long long keys,
              const std::string& variant) {
  CBenchPass pass(app, PassMode::kRemove);
  if (!SetVariant(pass, variant)) return 2;
  CStopwatch watch;
  RemoveRegistryKeyTree(kHkeyLocalMachine, parentPath, keyName, OpenFailures::kQuiet);
  const std::string backup = FinishPassBackup();
  FlushResults(pass.bench.window);
  const double seconds = watch.Seconds();
  if (variant == "backup" && backup.empty()) {
    std::printf("result remove variant=%s: no backup was made\n", variant.c_str());
    return 1;
  }
  HKEY key = nullptr;
  const std::string path = parentPath + "\\" + keyName;
  const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  const bool gone = status == ERROR_FILE_NOT_FOUND;
  std::printf(
      "result remove variant=%s keys=%lld seconds=%.3f lines=%lld removed=%lld failed=%d gone=%d\n",
      variant.c_str(), keys, seconds, pass.ui.lines, pass.ui.removedLines, g_pass.failedCount,
      gone ? 1 : 0);
  pass.ui.PrintBreakdown();
  pass.bench.window.PrintCounts();
  return gone && pass.ui.removedLines == keys && g_pass.failedCount == 0 ? 0 : 1;
}

int RunBench(CApplication& app, int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string variant = argc > 5 ? argv[5] : "full";
  if (mode == "scan" && (argc == 5 || argc == 6))
    return RunScan(app, argv[2], std::atoll(argv[3]), std::atoll(argv[4]), variant);
  if (mode == "pane" && (argc == 4 || argc == 5))
    return RunPane(app, std::atoi(argv[2]), std::atoi(argv[3]), argc == 5 ? argv[4] : "full");
  if (mode == "remove" && (argc == 5 || argc == 6))
    return RunRemove(app, argv[2], argv[3], std::atoll(argv[4]), variant);
  std::fprintf(stderr,
               "usage: qz_bench scan <path> <keys> <expected matches> [variant]\n"
               "       qz_bench pane <lines> <block> [variant]\n"
               "       qz_bench remove <parent path> <key name> <keys> [variant]\n"
               "variant: full, nopump, nopane, bare\n");
  return 2;
}

}  // namespace

bool CBenchApp::InitInstance() {
  exitCode = RunBench(*this, argc, argv);
  return false;  // no message loop after the bench
}

int main(int argc, char** argv) {
  CBenchApp app;
  app.argc = argc;
  app.argv = argv;
  return app.Run(GetModuleHandleA(nullptr));
}
