// The one reader of registry string data: every walk and ReadRegistryPath read text values here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// The text held in the first size bytes of data: up to the first terminator, or all size bytes
// when the value was stored without one. Cutting the last byte instead would turn a path stored
// without its terminator ("C:\Apps\Q") into its parent folder.
std::string StringFromData(const char* data, std::uint32_t size);

// The string types a read takes: REG_SZ alone, or REG_EXPAND_SZ too.
enum class StringTypes { kPlain, kPlainOrExpandable };

// Reads the data of valueName of key into buffer (which grows as GrowForData says) when its type
// is one of types; *type receives the type (may be null). False for a value of another type, an
// empty one, or one that cannot be read.
bool ReadStringValue(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                     StringTypes types, std::uint32_t* type, std::string* text);

// As above; when the data holds a character that the process's code page cannot hold (1113),
// *notInCodePage is set and *text receives the lossy form, for a line alone, and it gives false.
bool ReadStringValue(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                     StringTypes types, std::uint32_t* type, std::string* text,
                     bool* notInCodePage);

// ReadStringValue for REG_SZ alone.
bool ReadStringData(RegKey key, const std::string& valueName, std::vector<char>& buffer,
                    std::string* data);
