// The engine's own cost, apart from the registry's: the deep scan and key-tree removal over the
// in-memory platform, natively, each against a plain walk of the same tree through the same
// platform calls. No window and no pump: YieldToUi and AppendResult only count.
//
//   qz_bench_native [--smoke] [key counts ...]    (default: 100000 300000; smoke: 2000, once)
//
// Prints one table; exit code 1 when a scan did not find exactly the expected lines or a removal
// left the tree behind.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/synthetic_tree.h"
#include "discovery/registry_scan.h"
#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "tests/support/memory_platform.h"

namespace {

// A fixed seed, so every run builds the same tree and the expected match count repeats. The
// removal tree uses kSeed + 1.
constexpr std::uint64_t kSeed = 20261216;
const char kBenchParent[] = "Software\\QZBench";

// A pass UI that only counts. It tells report lines apart by their prefix, and MeasureSize checks
// found and removed against the tree.
class CCountingUi : public IPassUi {
 public:
  void YieldToUi() override { ++yields; }
  void AppendResult(const std::string& text) override {
    ++lines;
    // rfind starting at position 0 only tests for a prefix; it never searches further into the
    // line.
    if (text.rfind("Found registry ", 0) == 0) ++found;
    if (text.rfind("Removed registry key ", 0) == 0) ++removed;
  }
  // Returns the options by value on each call, so the engine sees whatever passMode MeasureSize
  // set before the pass.
  RemovalOptions Options() override { return options; }

  RemovalOptions options;
  long long yields = 0;
  long long lines = 0;
  long long found = 0;
  long long removed = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the vector by value because it sorts it. With an even count the two middle values are
// averaged, so {1,2,3,4} gives 2.5. Callers always pass at least one value, since repetitions is 1
// or 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Writes the tree below kBenchParent\name.
void WriteTree(CMemoryPlatform& platform, const SyntheticTree& tree, const std::string& name) {
  // paths holds each ancestor's full path, indexed by depth. Resizing to key.depth drops the
  // branches that the depth-first order has left, so paths.back() is the parent. At depth 0 the
  // key's own name is ignored and kBenchParent\name is used.
  std::vector<std::string> paths;
  for (const SyntheticKey& key : tree.keys) {
    paths.resize(static_cast<std::size_t>(key.depth));
    const std::string path = key.depth == 0 ? std::string(kBenchParent) + "\\" + name
                                            : paths.back() + "\\" + key.name;
    paths.push_back(path);
    platform.AddKey(kHkeyLocalMachine, path);
    for (const SyntheticValue& value : key.values) {
      if (value.type == kRegSz || value.type == kRegExpandSz) {
        std::string text = value.data;
        // String data comes from the tree with its terminating zero; one trailing zero is dropped
        // before the text is stored.
        if (!text.empty() && text.back() == '\0') text.pop_back();
        platform.SetString(kHkeyLocalMachine, path, value.name, text, value.type);
      } else if (value.type == kRegDword && value.data.size() == 4) {
        // Rebuilds the DWORD from its bytes, least significant first: bytes 01 00 00 00 give 1. A
        // DWORD-typed value of any other size falls through to SetBinary.
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
          number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
        platform.SetDword(kHkeyLocalMachine, path, value.name, number);
      } else {
        platform.SetBinary(kHkeyLocalMachine, path, value.name, value.data, value.type);
      }
    }
  }
}

// The same calls as the scan makes, in the same order, and nothing else.
std::vector<char> g_names;
// Grown with a margin and never shrunk; shared by the whole recursion and by every repetition.
std::vector<std::uint8_t> g_data;

void PlainWalk(const std::string& path, long long& keys) {
  RegKey key = 0;
  // Keys that fail to open, or whose info query fails, are skipped together with their subtrees.
  // keys counts only the keys that opened, and MeasureSize compares it with the tree's key count.
  if (g_platform->RegOpenKeyExA(kHkeyLocalMachine, path, 0, kKeyAllAccess, &key) != 0) return;
  ++keys;
  std::uint32_t subkeys = 0, longestSubkey = 0, values = 0, longestValueName = 0, longestData = 0;
  if (g_platform->RegQueryInfoKeyA(key, &subkeys, &longestSubkey, &values, &longestValueName,
                                   &longestData) != 0) {
    g_platform->RegCloseKey(key);
    return;
  }
  // One buffer serves both value and subkey names, so it is sized for the longer of the two. For
  // example, a longest name of 30 grows it to 130 whenever it holds fewer than 31 characters.
  const std::uint32_t longest = std::max(longestSubkey, longestValueName);
  if (g_names.size() < longest + 1) g_names.resize(longest + 100);
  for (std::uint32_t index = 0; index < values; ++index) {
    // Reset before each call, because the enumeration replaces it with the length of the name it
    // returns.
    std::uint32_t nameLength = longestValueName + 1;
    if (g_platform->RegEnumValueA(key, index, g_names.data(), &nameLength, nullptr, nullptr, nullptr) != 0)
      continue;
    const std::string name(g_names.data(), nameLength);
    std::uint32_t type = 0, size = 0;
    // Only non-empty REG_SZ values get a second query that reads the data; other types stop after
    // the size query.
    if (g_platform->RegQueryValueExA(key, name, &type, nullptr, &size) != 0 || type != kRegSz ||
        size == 0)
      continue;
    if (g_data.size() < size) g_data.resize(size + 100);
    std::uint32_t capacity = static_cast<std::uint32_t>(g_data.size());
    // The result is not checked; the read happens only so that its cost is measured.
    g_platform->RegQueryValueExA(key, name, &type, g_data.data(), &capacity);
  }
  // Subkeys come after all of the key's values, depth-first, while the key stays open. The
  // recursion overwrites g_names, so the child path is copied into a new string before each call.
  for (std::uint32_t index = 0; index < subkeys; ++index) {
    std::uint32_t nameLength = longestSubkey + 1;
    if (g_platform->RegEnumKeyExA(key, index, g_names.data(), &nameLength) != 0) continue;
    PlainWalk(path + "\\" + std::string(g_names.data(), nameLength), keys);
  }
  g_platform->RegCloseKey(key);
}

struct SizeResult {
  int keys = 0;
  double scanSeconds = 0;
  double walkSeconds = 0;
  double removeSeconds = 0;
  double removeWalkSeconds = 0;
  int removeKeys = 0;
  bool ok = true;
};

// Builds one tree in a fresh in-memory platform and puts the platform and the UI into the globals
// that the engine reads. It then times alternating scans and plain walks of the same path, and
// removals of a smaller tree; each time reported is a median.
SizeResult MeasureSize(int keyCount, int repetitions, int removeKeyCount) {
  SizeResult result;
  CMemoryPlatform platform;
  g_platform = &platform;
  CCountingUi ui;
  g_ui = &ui;
  BuildKnownProductTable();
  // The tree plants matches for the first known product's code, so BuildKnownProductTable must run
  // first and give at least one entry.
  const std::string code = g_run.knownProducts.front().productCode;
  const SyntheticTree tree = MakeSyntheticTree(keyCount, kSeed, code);
  const std::string name = "Tree" + std::to_string(keyCount);
  WriteTree(platform, tree, name);
  const std::string path = std::string(kBenchParent) + "\\" + name;
  result.keys = static_cast<int>(tree.keys.size());

  std::vector<double> scans, walks, removes, removeWalks;
  for (int rep = 0; rep < repetitions; ++rep) {
    // Alternating, so that a slow moment of the machine falls on both alike.
    g_pass = CPassState{};
    ui = CCountingUi();
    ui.options.passMode = PassMode::kSearch;
    auto start = std::chrono::steady_clock::now();
    ScanRegistryForProduct(kHkeyLocalMachine, path, ScanPurpose::kReportMatches);
    scans.push_back(SecondsSince(start));
    // A mismatch is reported but timing goes on; ok only decides the exit code.
    if (ui.found != tree.expectedMatches) {
      std::fprintf(stderr, "scan of %d keys found %lld lines, expected %d\n", keyCount, ui.found,
                   tree.expectedMatches);
      result.ok = false;
    }
    long long walked = 0;
    start = std::chrono::steady_clock::now();
    PlainWalk(path, walked);
    walks.push_back(SecondsSince(start));
    if (walked != result.keys) {
      std::fprintf(stderr, "plain walk met %lld keys of %d\n", walked, result.keys);
      result.ok = false;
    }
  }

  // Key-tree removal of a smaller tree, written afresh for every repetition.
  const SyntheticTree removeTree = MakeSyntheticTree(removeKeyCount, kSeed + 1, code);
  result.removeKeys = static_cast<int>(removeTree.keys.size());
  for (int rep = 0; rep < repetitions; ++rep) {
    const std::string removeName = "Remove" + std::to_string(rep);
    // Each repetition writes a new tree under its own name, because the previous one was removed.
    WriteTree(platform, removeTree, removeName);
    long long walked = 0;
    auto start = std::chrono::steady_clock::now();
    // The walk runs before the removal, over the same freshly written tree.
    PlainWalk(std::string(kBenchParent) + "\\" + removeName, walked);
    removeWalks.push_back(SecondsSince(start));
    g_pass = CPassState{};
    ui = CCountingUi();
    ui.options.passMode = PassMode::kRemove;
    start = std::chrono::steady_clock::now();
    RemoveRegistryKeyTree(kHkeyLocalMachine, kBenchParent, removeName, OpenFailures::kQuiet);
    removes.push_back(SecondsSince(start));
    // Success needs one Removed line per key and the top key gone from the platform.
    if (ui.removed != result.removeKeys ||
        platform.KeyExists(kHkeyLocalMachine, std::string(kBenchParent) + "\\" + removeName)) {
      std::fprintf(stderr, "removal of %d keys gave %lld Removed lines\n", result.removeKeys,
                   ui.removed);
      result.ok = false;
    }
  }
  // Cleared before platform and ui, which are locals, go out of scope.
  g_ui = nullptr;
  g_platform = nullptr;
  result.scanSeconds = Median(scans);
  result.walkSeconds = Median(walks);
  result.removeSeconds = Median(removes);
  result.removeWalkSeconds = Median(removeWalks);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--smoke") {
      smoke = true;
    } else {
      // Any argument other than --smoke is read with atoi, so a non-numeric argument becomes a
      // size of 0.
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = smoke ? std::vector<int>{2000} : std::vector<int>{100000, 300000};
  const int repetitions = smoke ? 1 : 3;
  const int removeKeys = smoke ? 500 : 10000;

  std::printf("Native, in-memory platform, medians of %d (no pump, no pane)\n", repetitions);
  std::printf("| tree keys | deep scan keys/s | plain walk keys/s | scan/plain | engine us/key |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  bool ok = true;
  std::vector<SizeResult> results;
  for (int size : sizes) {
    const SizeResult r = MeasureSize(size, repetitions, removeKeys);
    ok = ok && r.ok;
    results.push_back(r);
    // Prints keys per second for scan and walk, their time ratio walk/scan, and the extra
    // microseconds per key the scan spends beyond the walk. For example, 100000 keys with a 2.0 s
    // scan and a 1.5 s walk give 0.75 and 5.00.
    std::printf("| %d | %.0f | %.0f | %.2f | %.2f |\n", r.keys, r.keys / r.scanSeconds,
                r.keys / r.walkSeconds, r.walkSeconds / r.scanSeconds,
                1e6 * (r.scanSeconds - r.walkSeconds) / r.keys);
  }
  // Only the last size's removal is printed. Every size removes the same tree, built from
  // removeKeys and kSeed + 1, and sizes is never empty here.
  const SizeResult& last = results.back();
  std::printf("\n| removal tree keys | RemoveRegistryKeyTree s | plain walk s | removal/walk time |\n");
  std::printf("|---:|---:|---:|---:|\n");
  std::printf("| %d | %.3f | %.3f | %.2f |\n", last.removeKeys, last.removeSeconds,
              last.removeWalkSeconds, last.removeSeconds / last.removeWalkSeconds);
  return ok ? 0 : 1;
}
