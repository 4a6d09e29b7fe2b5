// The Wise installer's repair entries of the product (stage 2).
#pragma once

#include <string>

#include "engine/places/removal_places.h"  // kWiseRepairKey

// Removes (or, in search mode, reports) every subkey of the HKEY_LOCAL_MACHINE key repairPath
// whose tree holds a string value naming the product's executable, together with the application
// folder that value names (an application item). Entries of other programs are left alone; a
// missing repair key does nothing.
void RemoveWiseRepairEntries(const std::string& repairPath = kWiseRepairKey);
