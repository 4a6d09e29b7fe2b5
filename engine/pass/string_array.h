// An ordered list of strings with a lookup that ignores letter case, as the already-handled lists
// of a pass use it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class CStringArray {
 public:
  // Index of the first entry equal to text with letter case ignored (ANSI code page rules), or -1.
  // No other normalisation: "C:\A" and "C:\A\" are different entries.
  // Its cost does not grow with the number of entries: the lists of a pass are asked once for
  // every key a walk meets and can hold thousands of entries after a large removal.
  int Find(const std::string& text) const;
  bool Contains(const std::string& text) const { return Find(text) >= 0; }
  void Add(const std::string& text);
  void RemoveAll() {
    items_.clear();
    index_.clear();
  }
  std::size_t GetSize() const { return items_.size(); }
  const std::string& operator[](std::size_t index) const { return items_[index]; }
  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<std::string> items_;
  // Folded text (FoldCaseAnsi) to the index of the first entry with that text.
  std::unordered_map<std::string, int> index_;
};
