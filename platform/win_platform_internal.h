// What the files of the Win32 platform share: handle ownership, the errno of a Win32 error, path
// texts as the file system spells them, the code-page conversions and the running account. Only
// the platform/win_*.cpp files include it; Windows build only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace win32 {

// Closes a Win32 handle when it goes out of scope.
class CHandleCloser {
 public:
  explicit CHandleCloser(HANDLE handle) : handle_(handle) {}
  ~CHandleCloser() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
  }
  CHandleCloser(const CHandleCloser&) = delete;
  CHandleCloser& operator=(const CHandleCloser&) = delete;
  HANDLE Get() const { return handle_; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// ---- Registry roots (win_platform_registry.cpp) ----
// The HKEY a RegKey stands for: a predefined root's own HKEY, else the handle itself.
HKEY ToHkey(RegKey key);

// ---- Names the code page cannot hold (win_platform_text.cpp) ----
// Where the ANSI code page is not UTF-8, names are read with the wide calls and converted here, so
// that a name the code page cannot hold is known as such instead of arriving with '?' or a
// look-alike letter in it.
bool WideNames();
// Text in the ANSI code page (every name the tool passes in came from it) as UTF-16.
std::wstring WideOf(const std::string& text);
// length UTF-16 units of text in the ANSI code page, no best-fit letters: true when exact, else
// *narrow is the lossy form with '?' for each unit the code page cannot hold.
bool NarrowExactly(const wchar_t* text, std::size_t length, std::string* narrow);

// ---- Files and handles (win_platform_files.cpp) ----
// The errno that a Win32 error of a file call stands for.
int ErrnoOfWin32(DWORD error);
std::string FolderAndName(const std::string& folder, const std::string& name);
// The path as the file system spells it: full, long names, with no trailing separator (but a
// drive root's). Names the file system does not know yet keep their spelling.
std::string PlainFullPath(const std::string& path);
// The opened handle's final path without its "\\?\" prefix; empty when it cannot be read.
std::string FinalPathOf(HANDLE handle);
bool SamePathText(const std::string& a, const std::string& b);
// 0 when the opened handle is no reparse point and its final path is folder\name as the file
// system spells the folder (so no link at any step led elsewhere); else EACCES.
int CheckOpenedFile(HANDLE handle, const std::string& folder, const std::string& name);
// Marks a file this process has just made for removal when its handle closes.
void DiscardNewFile(HANDLE handle);

// ---- The running account (win_platform_users.cpp) ----
// The SID text of the user the process runs as; empty when it cannot be read.
std::string ProcessUserSid();

}  // namespace win32
