// Detail texts of failure lines: the platform call's signed status code, or the errno value.
#pragma once

#include <string>

// "RegOpenKeyEx returned 5"
inline std::string StatusDetail(const char* call, long status) {
  return std::string(call) + " returned " + std::to_string(status);
}

// "errno 13"
inline std::string ErrnoDetail(int error) { return "errno " + std::to_string(error); }

// The detail of an item whose name the process's code page cannot hold: it is named by its lossy
// form and nothing else is done to it.
constexpr char kNameNotInCodePage[] = "name not in the code page";
