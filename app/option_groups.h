// The search dialog's three option groups and the choices they stand for: the one place where the
// window turns its option buttons into RemovalOptions and back.
//
// Each group has two buttons, in the dialog's order:
//   removal type    1a partial removal (index 0)   1b complete removal (index 1)
//   what to remove  2a registry only (index 0)     2b application files too (index 1)
//   pass mode       3a search only (index 0)       3b really remove (index 1)
// A group's index is the position of its checked button in the group, or -1 when none is checked,
// as CDialogBase::ReadRadioGroup reads it.
#pragma once

#include "engine/pass/pass_state.h"

// The choice of a group's index: kNone for -1 (and for any index that is no button of the group).
RemovalType RemovalTypeAt(int index);
WhatToRemove WhatToRemoveAt(int index);
PassMode PassModeAt(int index);

// Whether the option button id (kIdPartialRemoval ... kIdReallyRemove, app/pass_window.h) is the
// one that shows its group's choice in options; false for every button of a group whose choice is
// kNone, and for any other id.
bool IsOptionButtonChecked(const RemovalOptions& options, int id);
