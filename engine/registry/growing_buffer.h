// Scratch buffers that live for the whole run. The registry walks read names and string data into
// them; a buffer that is too small grows to the needed length plus a margin of 100 bytes, so that
// similar keys that follow fit without another allocation, and it never shrinks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes that a name of at most longest characters may take in the ANSI code page, with its
// terminator. RegQueryInfoKeyA counts a name's length in UTF-16 units, while the ANSI enumeration
// calls write bytes: on a double-byte code page (932, 936, 949, 950) a unit can take two, and in
// UTF-8 (65001) three (a character beyond the first 65536 is two units and four bytes). Three
// bytes a unit covers every code page.
inline std::uint32_t AnsiNameCapacity(std::uint32_t longest) { return 3 * longest + 1; }

// The most bytes any registry name takes in the ANSI code page: a value name has at most 16383
// UTF-16 units, a key name fewer.
constexpr std::uint32_t kLargestAnsiName = 3 * 16383 + 1;

// Room for size bytes: a buffer that holds fewer grows to size + 100.
inline void GrowForData(std::vector<char>& buffer, std::uint32_t size) {
  if (buffer.size() < size) buffer.resize(static_cast<std::size_t>(size) + 100);
}

// Room for a name of at most longest characters and its terminator (AnsiNameCapacity).
inline void GrowForName(std::vector<char>& buffer, std::uint32_t longest) {
  GrowForData(buffer, AnsiNameCapacity(longest));
}

// After an enumeration call said 234 for a name: the key changed since it was counted (a longer
// name came in). Doubles the buffer, up to room for the largest name; false when it already had
// that room, so the caller gives up instead of asking again for ever.
inline bool GrowAfterMoreData(std::vector<char>& buffer) {
  if (buffer.size() >= kLargestAnsiName) return false;
  const std::size_t doubled = 2 * buffer.size() + 100;
  buffer.resize(doubled < kLargestAnsiName ? doubled : kLargestAnsiName);
  return true;
}
