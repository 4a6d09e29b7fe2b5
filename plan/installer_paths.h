// Registry locations of the product's uninstall entries and of the Windows Installer's per-product
// and per-folder registrations, shared by the stages that visit them. They live in the table of
// removal places (engine/places/removal_places.h), which a restore checks its registry items
// against.
#pragma once

#include "engine/places/removal_places.h"
