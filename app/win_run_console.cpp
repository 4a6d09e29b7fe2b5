#include "app/win_run_console.h"

#include <string>

#include "platform/ansi_text.h"

namespace {

bool IsUsable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

CWin32RunConsole::CWin32RunConsole() {
  // Started with its output sent somewhere (a file, a pipe, or the console that a console program
  // passed on): that is where the lines go.
  HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsUsable(given)) {
    output_ = given;
  } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    // A program for windows gets no console of its own; the parent's is found by name.
    HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      output_ = console;
      ownsOutput_ = true;
    }
  }
  DWORD mode = 0;
  isConsole_ = output_ != nullptr && GetConsoleMode(output_, &mode) != FALSE;
}

CWin32RunConsole::~CWin32RunConsole() {
  if (ownsOutput_) CloseHandle(output_);
}

void CWin32RunConsole::Write(const std::string& text) {
  if (output_ == nullptr || text.empty()) return;
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  DWORD written = 0;
  if (!isConsole_) {
    WriteFile(output_, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    return;
  }
  const std::u16string wide = AnsiToUtf16(lines);
  WriteConsoleW(output_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
