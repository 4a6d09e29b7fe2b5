/*
 * Reads a registry key's counts and then its subkey or value names one index at a time, through
 * one shared name buffer that only grows. EnumName reads a single index and, after status 234,
 * reads the same index again with a doubled buffer. GatherNames runs it for each index below the
 * count and keeps the names that read cleanly, optionally collecting the lossy 1113 names apart.
 * NamesOf opens a key, counts it and gathers, so the caller gets a whole level of names before it
 * changes anything.
 */
#include "engine/registry/registry_names.h"

#include "engine/pass/pass_state.h"
#include "engine/registry/growing_buffer.h"
#include "platform/handles.h"

namespace {

// Names of every walk go through this buffer and are copied out at once, so nested walks share it.
std::vector<char> g_nameBuffer;

template <typename EnumCall>
long EnumName(std::uint32_t longest, std::string* name, EnumCall enumerate) {
  // Sized from the key's own count, so a name that fits needs one call: for example, longest 10
  // asks for 31 bytes, and a smaller buffer grows to 131.
  GrowForName(g_nameBuffer, longest);
  // A name longer than the key's count said (written since) gives 234: the same index is read
  // again into a larger buffer, so that no walk skips it.
  for (;;) {
    // length is reset from the buffer's size on every attempt, because each call overwrites it
    // with the number of bytes it wrote.
    std::uint32_t length = static_cast<std::uint32_t>(g_nameBuffer.size());
    const long status = enumerate(g_nameBuffer.data(), &length);
    // 1113: the lossy form of a name the code page cannot hold, for the caller's line.
    if (status == kErrorSuccess || status == kErrorNoUnicodeTranslation)
      name->assign(g_nameBuffer.data(), length);
    // Any status other than 234 ends the loop. So does 234 once the buffer already holds
    // kLargestAnsiName bytes, and the caller then receives that 234.
    if (status != kErrorMoreData || !GrowAfterMoreData(g_nameBuffer)) return status;
  }
}

template <typename EnumCall>
std::vector<std::string> GatherNames(std::uint32_t count, EnumCall enumerate,
                                     std::vector<std::string>* notInCodePage = nullptr) {
  std::vector<std::string> names;
  // The count was taken before the walk. An index that fails with any other status is dropped and
  // not retried.
  for (std::uint32_t index = 0; index < count; ++index) {
    YieldToUi();
    std::string name;
    const long status = enumerate(index, &name);
    if (status == kErrorSuccess) {
      names.push_back(std::move(name));
    } else if (status == kErrorNoUnicodeTranslation && notInCodePage != nullptr) {
      notInCodePage->push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace

long QueryKeyCounts(RegKey key, CKeyCounts* counts) {
  // The counts are read into a local first, so the caller's *counts is left untouched when the
  // query fails.
  CKeyCounts read;
  const long status =
      g_platform->RegQueryInfoKeyA(key, &read.subkeys, &read.longestSubkeyName, &read.values,
                                   &read.longestValueName, &read.longestData);
  if (status == kErrorSuccess) *counts = read;
  return status;
}

long EnumSubkeyName(RegKey key, std::uint32_t index, std::uint32_t longest, std::string* name) {
  // The lambda captures key and index by reference, which holds only because EnumName calls it
  // before this function returns.
  return EnumName(longest, name, [&](char* buffer, std::uint32_t* length) {
    return g_platform->RegEnumKeyExA(key, index, buffer, length);
  });
}

long EnumValueName(RegKey key, std::uint32_t index, std::uint32_t longest, std::string* name) {
  return EnumName(longest, name, [&](char* buffer, std::uint32_t* length) {
    // The three nulls ask for the name alone, with no type and no data.
    return g_platform->RegEnumValueA(key, index, buffer, length, nullptr, nullptr, nullptr);
  });
}

std::vector<std::string> GatherSubkeyNames(RegKey key, const CKeyCounts& counts) {
  return GatherNames(counts.subkeys, [&](std::uint32_t index, std::string* name) {
    return EnumSubkeyName(key, index, counts.longestSubkeyName, name);
  });
}

std::vector<std::string> GatherValueNames(RegKey key, const CKeyCounts& counts) {
  return GatherNames(counts.values, [&](std::uint32_t index, std::string* name) {
    return EnumValueName(key, index, counts.longestValueName, name);
  });
}

std::vector<std::string> GatherSubkeyNames(RegKey key, const CKeyCounts& counts,
                                           std::vector<std::string>* notInCodePage) {
  return GatherNames(
      counts.subkeys,
      [&](std::uint32_t index, std::string* name) {
        return EnumSubkeyName(key, index, counts.longestSubkeyName, name);
      },
      notInCodePage);
}

std::vector<std::string> GatherValueNames(RegKey key, const CKeyCounts& counts,
                                          std::vector<std::string>* notInCodePage) {
  return GatherNames(
      counts.values,
      [&](std::uint32_t index, std::string* name) {
        return EnumValueName(key, index, counts.longestValueName, name);
      },
      notInCodePage);
}

namespace {

template <typename Gather>
std::vector<std::string> NamesOf(RegKey root, const std::string& path, Gather gather) {
  CRegKey key;
  CKeyCounts counts;
  if (g_platform->RegOpenKeyExA(root, path, 0, kKeyRead, key.Put()) != kErrorSuccess ||
      QueryKeyCounts(key.Get(), &counts) != kErrorSuccess) {
    return {};
  }
  // The gather runs while key is still open, because key lives until NamesOf returns.
  return gather(key.Get(), counts);
}

}  // namespace

std::vector<std::string> SubkeyNamesOf(RegKey root, const std::string& path) {
  return NamesOf(root, path, [](RegKey key, const CKeyCounts& counts) {
    return GatherSubkeyNames(key, counts);
  });
}

std::vector<std::string> ValueNamesOf(RegKey root, const std::string& path) {
  return NamesOf(root, path, [](RegKey key, const CKeyCounts& counts) {
    return GatherValueNames(key, counts);
  });
}
