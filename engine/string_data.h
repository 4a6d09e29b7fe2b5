// String data of registry values, read into a walk's shared data buffer (growing_buffer.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// The text of size bytes (not 0) of REG_SZ data at the start of buffer: the last byte is replaced
// by the terminator, and the text ends at the first terminator.
void TakeStringData(std::vector<char>& buffer, std::uint32_t size, std::string* data);

// Reads the REG_SZ data of valueName into buffer, which grows as GrowForData says; false for a
// value of another type, an empty one, or one that cannot be read.
bool ReadStringData(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                    std::string* data);
