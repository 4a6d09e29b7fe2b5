// What native tests expect the window and the log to show: the option buttons' captions, and the
// log as the scripted window's clock stamps it and the text-mode stream stores it.
#pragma once

#include <string>
#include <vector>

inline constexpr char kCaption1a[] =
    "1a. Partial removal with the intention to reinstall The Quazium";
inline constexpr char kCaption1b[] = "1b. Complete removal of The Quazium";
inline constexpr char kCaption2a[] =
    "2a. Remove Windows Registry entries, installer files and program shortcuts only";
inline constexpr char kCaption2b[] =
    "2b. Remove Windows Registry entries, installer files, program shortcuts, application files "
    "and application folders";
inline constexpr char kCaption3a[] =
    "3a. Search for items to be removed but do not actually remove them";
inline constexpr char kCaption3b[] = "3b. Really remove items";

// The scripted window's clock, in UTC, as the log stamps it.
inline constexpr char kStamp[] = "Tue Mar 06 14:05:09 2007";
inline const std::string kSeparator = "\n" + std::string(56, '-') + "\n\n";

// The log as the text-mode stream stores it: every "\n" as "\r\n".
inline std::string OnDisk(const std::string& text) {
  std::string stored;
  for (const char c : text) {
    if (c == '\n') stored += '\r';
    stored += c;
  }
  return stored;
}

// The log of one pass or run as it is written: the separator, then each line with the stamp.
inline std::string StampedLog(const std::vector<std::string>& lines) {
  std::string text = kSeparator;
  for (const std::string& line : lines) text += std::string(kStamp) + ". " + line + "\n";
  return OnDisk(text);
}
