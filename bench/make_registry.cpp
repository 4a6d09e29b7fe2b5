// Writes the synthetic benchmark tree into the real registry, below HKEY_LOCAL_MACHINE.
//
//   make_registry <path below HKEY_LOCAL_MACHINE> <key count> <seed>
//
// Prints one line: "keys <n> values <n> expected-matches <n>". Exit code 0 when every key and
// value was written, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/synthetic_tree.h"
#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"

namespace {

// Open keys along the current branch of the depth-first walk; closed when the walk leaves them.
class CKeyStack {
 public:
  ~CKeyStack() { Truncate(0); }
  void Truncate(std::size_t depth) {
    while (keys_.size() > depth) {
      RegCloseKey(keys_.back());
      keys_.pop_back();
    }
  }
  HKEY Top() const { return keys_.back(); }
  void Push(HKEY key) { keys_.push_back(key); }

 private:
  std::vector<HKEY> keys_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_registry <path below HKLM> <key count> <seed>\n");
    return 2;
  }
  const std::string topPath = argv[1];
  const int keyCount = std::atoi(argv[2]);
  const std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
  BuildKnownProductTable();
  const SyntheticTree tree =
      MakeSyntheticTree(keyCount, seed, g_run.knownProducts.front().productCode);

  CKeyStack stack;
  int failures = 0;
  for (const SyntheticKey& key : tree.keys) {
    stack.Truncate(static_cast<std::size_t>(key.depth));
    HKEY parent = key.depth == 0 ? HKEY_LOCAL_MACHINE : stack.Top();
    const std::string& name = key.depth == 0 ? topPath : key.name;
    HKEY created = nullptr;
    LONG status = RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &created, nullptr);
    if (status != ERROR_SUCCESS) {
      std::fprintf(stderr, "RegCreateKeyEx %s returned %ld\n", name.c_str(), status);
      return 1;  // the depth-first order cannot go on without this key
    }
    stack.Push(created);
    for (const SyntheticValue& value : key.values) {
      status = RegSetValueExA(created, value.name.c_str(), 0, value.type,
                              reinterpret_cast<const BYTE*>(value.data.data()),
                              static_cast<DWORD>(value.data.size()));
      if (status != ERROR_SUCCESS) ++failures;
    }
  }
  stack.Truncate(0);
  std::printf("keys %d values %d expected-matches %d\n", static_cast<int>(tree.keys.size()),
              tree.valueCount, tree.expectedMatches);
  if (failures != 0) std::fprintf(stderr, "%d values could not be written\n", failures);
  return failures == 0 ? 0 : 1;
}
