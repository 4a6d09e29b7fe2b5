#include "app/version_text.h"

#include <cstdio>

std::string FormatVersionText(bool haveResource, bool haveFixedRecord, std::uint32_t fileVersionMS,
                              std::uint32_t fileVersionLS, bool x64Edition) {
  if (!haveResource) return std::string();
  std::string text;
  if (haveFixedRecord) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " V%d.%d revision %d",
                  static_cast<int>(fileVersionMS >> 16), static_cast<int>(fileVersionMS & 0xFFFF),
                  static_cast<int>(fileVersionLS >> 16));
    text = buffer;
  }
  if (x64Edition) text += " x64 Edition";
  return text;
}
