/*
 * Finds a text among the items, letter case ignored, by linear scan; -1 when absent.
 */
#include "engine/string_array.h"

#include "platform/ansi_text.h"

int CStringArray::Find(const std::string& text) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (EqualNoCaseAnsi(items_[i], text)) return static_cast<int>(i);
  }
  return -1;
}
