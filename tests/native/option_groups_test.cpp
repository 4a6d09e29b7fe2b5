// The window's one exchange between its option buttons and the choices (app/option_groups.h).
#include "app/option_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pass_window.h"

namespace {

// Every index a group can read, none checked (-1) included, and one past the group's two buttons.
TEST(OptionGroups, EveryIndexOfEveryGroupReadsAsItsChoice) {
  const struct {
    int index;
    RemovalType removalType;
    WhatToRemove whatToRemove;
    PassMode passMode;
  } cases[] = {
      {-1, RemovalType::kNone, WhatToRemove::kNone, PassMode::kNone},
      {0, RemovalType::kPartial, WhatToRemove::kRegistryOnly, PassMode::kSearch},
      {1, RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove},
      {2, RemovalType::kNone, WhatToRemove::kNone, PassMode::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(RemovalTypeAt(c.index), c.removalType);
    EXPECT_EQ(WhatToRemoveAt(c.index), c.whatToRemove);
    EXPECT_EQ(PassModeAt(c.index), c.passMode);
  }
}

// The buttons that show the choices: one per group with a choice, none for a group without one,
// and never a control that is no option button.
TEST(OptionGroups, EachChoiceShowsOnItsOwnButtonOnly) {
  const struct {
    const char* label;
    RemovalOptions options;
    std::vector<int> checked;
  } cases[] = {
      {"nothing chosen", RemovalOptions{}, {}},
      {"1a 2a 3a",
       {RemovalType::kPartial, WhatToRemove::kRegistryOnly, PassMode::kSearch, false},
       {kIdPartialRemoval, kIdRegistryOnly, kIdSearchOnly}},
      {"1b 2b 3b",
       {RemovalType::kComplete, WhatToRemove::kFilesToo, PassMode::kRemove, true},
       {kIdCompleteRemoval, kIdApplicationFilesToo, kIdReallyRemove}},
      {"1a 2b, no pass mode",
       {RemovalType::kPartial, WhatToRemove::kFilesToo, PassMode::kNone, false},
       {kIdPartialRemoval, kIdApplicationFilesToo}},
      {"no removal type, 2a 3b",
       {RemovalType::kNone, WhatToRemove::kRegistryOnly, PassMode::kRemove, false},
       {kIdRegistryOnly, kIdReallyRemove}},
  };
  const int buttons[] = {kIdPartialRemoval, kIdCompleteRemoval, kIdRegistryOnly,
                         kIdApplicationFilesToo, kIdSearchOnly, kIdReallyRemove,
                         IDC_START,  // Start is a button too, but no option
                         0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<int> checked;
    for (const int id : buttons) {
      if (IsOptionButtonChecked(c.options, id)) checked.push_back(id);
    }
    EXPECT_EQ(checked, c.checked);
  }
}

}  // namespace
