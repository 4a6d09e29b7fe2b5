// The registry's predefined roots by name ("HKEY_LOCAL_MACHINE" for kHkeyLocalMachine): the
// outcome lines, registry.reg and its parser name roots through this one table.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

// The root's name, or the empty text for a handle that is no predefined root.
std::string RootKeyName(RegKey root);

// The root named by the first length characters of text, compared with letter case ignored (as
// the registry editor compares them). Only the five roots a registry file may name count:
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_CONFIG.
// False for any other text; *root is then untouched.
bool RegFileRootOfName(const std::string& text, std::size_t length, RegKey* root);
