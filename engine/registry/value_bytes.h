// The one reader of a registry value's bytes. The string reader, the backup, the restore and the
// deep scan read a value's type and data here, by name or by index, with one rule for a value
// that changes between the moment its size is known and the read: the call says 234 with the size
// the value has now, the buffer grows to it, and the same value is read again, a bounded number of
// times (a value rewritten without pause by another program must not hold the walk for ever).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// How often a value that keeps growing is read before its reader gives up with 234.
constexpr int kValueReadAttempts = 8;

// No limit on the bytes a read may grow its data buffer to.
constexpr std::uint32_t kNoDataLimit = 0xFFFFFFFFu;

// The type and size of the value just read; the bytes are the first size bytes of the data buffer
// the read was given.
struct CValueBytes {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
};

// Reads valueName of key: its size first, then its type and bytes into data (which grows as
// GrowForData says and never shrinks). The status of the last call; *value is set on success, and
// on 1113 (string data the process's code page cannot hold, read in its lossy form).
long ReadValueBytes(RegKey key, const std::string& valueName, std::vector<char>& data,
                    CValueBytes* value);

// Reads the value at index of key with its name (into name, *nameLength bytes) and bytes (into
// data), in one enumeration call when the buffers suffice: each is sized beforehand by the caller
// from the key's counts. On 234 the buffer that was short grows (the data buffer to the size the
// call gave, but not past dataLimit; the name buffer as GrowAfterMoreData says) and the index is
// read again. 234 when the data is larger than dataLimit or the name cannot grow further.
long ReadValueBytesAt(RegKey key, std::uint32_t index, std::vector<char>& name,
                      std::uint32_t* nameLength, std::vector<char>& data, std::uint32_t dataLimit,
                      CValueBytes* value);
