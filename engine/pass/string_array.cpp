#include "engine/pass/string_array.h"

#include "platform/ansi_text.h"

void CStringArray::Add(const std::string& text) {
  index_.emplace(FoldCaseAnsi(text), static_cast<int>(items_.size()));  // keeps the first entry
  items_.push_back(text);
}

int CStringArray::Find(const std::string& text) const {
  if (index_.empty()) return -1;  // the usual case of a walk's checks: nothing handled yet
  const auto found = index_.find(FoldCaseAnsi(text));
  return found == index_.end() ? -1 : found->second;
}
