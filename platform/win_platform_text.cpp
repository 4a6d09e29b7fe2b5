// CWin32Platform's view of names the code page cannot hold: the conversions every room uses, and
// the expansion of environment references exactly or with its lossy form marked.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win_platform.h"
#include "platform/win_platform_internal.h"

namespace win32 {

bool WideNames() {
  static const bool wide = ::GetACP() != CP_UTF8;
  return wide;
}

// Text in the ANSI code page (every name the tool passes in came from it) as UTF-16.
std::wstring WideOf(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// length UTF-16 units of text in the ANSI code page, no best-fit letters: true when exact, else
// *narrow is the lossy form with '?' for each unit the code page cannot hold.
bool NarrowExactly(const wchar_t* text, std::size_t length, std::string* narrow) {
  narrow->clear();
  if (length == 0) return true;
  BOOL usedDefault = FALSE;
  const int bytes = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text,
                                          static_cast<int>(length), nullptr, 0, "?", &usedDefault);
  narrow->assign(static_cast<std::size_t>(bytes), '\0');
  usedDefault = FALSE;
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(length), &(*narrow)[0],
                        bytes, "?", &usedDefault);
  return usedDefault == FALSE;
}

}  // namespace win32

using win32::NarrowExactly;
using win32::WideNames;
using win32::WideOf;

std::uint32_t CWin32Platform::ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                                        std::uint32_t size) {
  if (WideNames()) {
    std::string expanded;
    if (ExpandEnvironmentTextA(src, &expanded) != ERROR_SUCCESS) return 0;
    const auto needed = static_cast<std::uint32_t>(expanded.size() + 1);
    if (dst != nullptr && size >= needed) std::memcpy(dst, expanded.c_str(), needed);
    return needed;
  }
  return ::ExpandEnvironmentStringsA(src.c_str(), dst, dst != nullptr ? size : 0);
}

// ---- Names the code page cannot hold ----

bool CWin32Platform::NamesMayNotConvert() { return WideNames(); }

long CWin32Platform::ExpandEnvironmentTextA(const std::string& src, std::string* expanded) {
  if (!WideNames()) {
    const DWORD needed = ::ExpandEnvironmentStringsA(src.c_str(), nullptr, 0);
    if (needed == 0) return static_cast<long>(::GetLastError());
    std::string text(needed, '\0');
    const DWORD written = ::ExpandEnvironmentStringsA(src.c_str(), &text[0], needed);
    if (written == 0 || written > needed) return ERROR_MORE_DATA;
    text.resize(written - 1);
    *expanded = std::move(text);
    return ERROR_SUCCESS;
  }
  const std::wstring wideSource = WideOf(src);
  const DWORD needed = ::ExpandEnvironmentStringsW(wideSource.c_str(), nullptr, 0);
  if (needed == 0) return static_cast<long>(::GetLastError());
  std::wstring wide(needed, L'\0');
  const DWORD written = ::ExpandEnvironmentStringsW(wideSource.c_str(), &wide[0], needed);
  if (written == 0 || written > needed) return ERROR_MORE_DATA;
  std::string narrow;
  const bool exact = NarrowExactly(wide.c_str(), written - 1, &narrow);
  *expanded = std::move(narrow);
  return exact ? ERROR_SUCCESS : kErrorNoUnicodeTranslation;
}
