#include "app/option_groups.h"

#include <cstddef>

#include "app/pass_window.h"

namespace {

// The choice of each button of a group, by its index.
constexpr RemovalType kRemovalTypeButtons[] = {RemovalType::kPartial, RemovalType::kComplete};
constexpr WhatToRemove kWhatToRemoveButtons[] = {WhatToRemove::kRegistryOnly,
                                                 WhatToRemove::kFilesToo};
constexpr PassMode kPassModeButtons[] = {PassMode::kSearch, PassMode::kRemove};

template <typename Choice, std::size_t kButtons>
Choice ChoiceAt(const Choice (&buttons)[kButtons], int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kButtons) return Choice::kNone;
  return buttons[index];
}

}  // namespace

RemovalType RemovalTypeAt(int index) { return ChoiceAt(kRemovalTypeButtons, index); }

WhatToRemove WhatToRemoveAt(int index) { return ChoiceAt(kWhatToRemoveButtons, index); }

PassMode PassModeAt(int index) { return ChoiceAt(kPassModeButtons, index); }

bool IsOptionButtonChecked(const RemovalOptions& options, int id) {
  switch (id) {
    case kIdPartialRemoval:
      return options.removalType == kRemovalTypeButtons[0];
    case kIdCompleteRemoval:
      return options.removalType == kRemovalTypeButtons[1];
    case kIdRegistryOnly:
      return options.whatToRemove == kWhatToRemoveButtons[0];
    case kIdApplicationFilesToo:
      return options.whatToRemove == kWhatToRemoveButtons[1];
    case kIdSearchOnly:
      return options.passMode == kPassModeButtons[0];
    case kIdReallyRemove:
      return options.passMode == kPassModeButtons[1];
    default:
      return false;
  }
}
