// Scratch buffers that live for the whole run. The registry walks read names and string data into
// them; a buffer that is too small grows to the needed length plus a margin of 100 bytes, so that
// similar keys that follow fit without another allocation, and it never shrinks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Room for a name of at most longest characters and its terminator: a buffer that holds fewer than
// longest + 1 bytes grows to longest + 100.
inline void GrowForName(std::vector<char>& buffer, std::uint32_t longest) {
  if (buffer.size() < static_cast<std::size_t>(longest) + 1)
    buffer.resize(static_cast<std::size_t>(longest) + 100);
}

// Room for size bytes of data: a buffer that holds fewer grows to size + 100.
inline void GrowForData(std::vector<char>& buffer, std::uint32_t size) {
  if (buffer.size() < size) buffer.resize(static_cast<std::size_t>(size) + 100);
}
