// The floor for any registry walker: opens every key below a path of HKEY_LOCAL_MACHINE and reads
// every value with the same calls, in the same order, as the deep scan makes them, and does
// nothing else: no product tests, no report lines, no pump.
//
//   plain_walk <path below HKEY_LOCAL_MACHINE> [separate]
//
// Each value's name, type and data come in one RegEnumValueA call with a data buffer of the key's
// longest data (at most 64 KiB), as the scan reads them; "separate" reads them as the scan did
// before, in up to three calls (the name, then type and size, then the data of a string).
//
// Prints "result plain keys=<n> values=<n> seconds=<s>".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct WalkCounts {
  long long keys = 0;
  long long values = 0;
};

// Shared for the whole walk; grown with a margin and never shrunk, as the scan keeps its own.
std::vector<char> g_names;
std::vector<BYTE> g_data;
bool g_separateReads = false;
constexpr DWORD kEnumeratedDataLimit = 64 * 1024;

void Grow(std::vector<char>& buffer, DWORD needed) {
  if (buffer.size() < needed + 1) buffer.resize(needed + 100);
}

void WalkKey(const std::string& path, WalkCounts& counts) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  ++counts.keys;
  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValueName = 0, longestData = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr,
                       &values, &longestValueName, &longestData, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return;
  }
  Grow(g_names, longestValueName);
  Grow(g_names, longestSubkey);
  const DWORD wanted = longestData < kEnumeratedDataLimit ? longestData : kEnumeratedDataLimit;
  if (!g_separateReads && values > 0 && g_data.size() < wanted) g_data.resize(wanted + 100);
  for (DWORD index = 0; index < values; ++index) {
    DWORD nameLength = longestValueName + 1;
    if (!g_separateReads) {
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(g_data.size());
      if (RegEnumValueA(key, index, g_names.data(), &nameLength, nullptr, &type, g_data.data(),
                        &size) == ERROR_SUCCESS) {
        ++counts.values;
        continue;
      }
      nameLength = longestValueName + 1;
    }
    if (RegEnumValueA(key, index, g_names.data(), &nameLength, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS)
      continue;
    ++counts.values;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, g_names.data(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
      continue;
    if (g_data.size() < size) g_data.resize(size + 100);
    DWORD capacity = static_cast<DWORD>(g_data.size());
    RegQueryValueExA(key, g_names.data(), nullptr, &type, g_data.data(), &capacity);
  }
  for (DWORD index = 0; index < subkeys; ++index) {
    DWORD nameLength = longestSubkey + 1;
    if (RegEnumKeyExA(key, index, g_names.data(), &nameLength, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS)
      continue;
    WalkKey(path.empty() ? std::string(g_names.data()) : path + "\\" + g_names.data(), counts);
  }
  RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "separate")) {
    std::fprintf(stderr, "usage: plain_walk <path below HKLM> [separate]\n");
    return 2;
  }
  g_separateReads = argc == 3;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  WalkCounts counts;
  QueryPerformanceCounter(&start);
  WalkKey(argv[1], counts);
  QueryPerformanceCounter(&end);
  const double seconds =
      static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("result plain keys=%lld values=%lld seconds=%.3f\n", counts.keys, counts.values,
              seconds);
  return counts.keys > 0 ? 0 : 1;
}
