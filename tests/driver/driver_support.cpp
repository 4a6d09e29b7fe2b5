/*
 * Support routines for a test driver that operates another process's dialog windows from outside.
 * CChecks prints one ok/FAIL line per check, counts failures and tags each failure with the scene
 * last set by Scene. WaitUntil polls a condition, and the dialog finders use it by enumerating
 * top-level windows of a given process. Window text, clicks and check states go through window
 * messages so they reach another process's controls. Registry, file and screen-capture helpers let
 * a test prepare state and keep evidence.
 */
#include "driver_support.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "../../resources/resource.h"

// ---- Checks ----

void CChecks::Scene(const std::string& name) {
  // Later failure lines cite this name until the next Scene call.
  scene_ = name;
  std::printf("\n== %s\n", name.c_str());
  std::fflush(stdout);
}

// Returns ok unchanged so a caller can skip dependent checks after a failure.
bool CChecks::Check(bool ok, const std::string& what) {
  if (!ok) ++failures_;
  std::printf("%s  %s%s\n", ok ? "ok  " : "FAIL", what.c_str(),
              ok ? "" : ("   [in: " + scene_ + "]").c_str());
  std::fflush(stdout);
  return ok;
}

bool CChecks::Equal(const std::string& actual, const std::string& expected,
                    const std::string& what) {
  const bool ok = actual == expected;
  // Printable makes line endings visible, so a CRLF-versus-LF mismatch shows up in the output
  // instead of looking like two equal strings.
  if (ok) return Check(true, what + " = \"" + Printable(actual) + "\"");
  return Check(false, what + ": got \"" + Printable(actual) + "\", want \"" +
                          Printable(expected) + "\"");
}

bool CChecks::Equal(long long actual, long long expected, const std::string& what) {
  const bool ok = actual == expected;
  return Check(ok, what + (ok ? " = " + std::to_string(actual)
                              : ": got " + std::to_string(actual) + ", want " +
                                    std::to_string(expected)));
}

// Only CR and LF are escaped, so "a\r\nb" prints as a\r\nb; other control characters pass through
// unchanged.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// ---- Waiting ----

bool WaitUntil(const std::function<bool()>& ready, DWORD limitMs) {
  // The condition is tested before the deadline, so one that is already true succeeds even when
  // limitMs is 0; otherwise it is polled every 50 ms.
  const ULONGLONG end = GetTickCount64() + limitMs;
  for (;;) {
    if (ready()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(50);
  }
}

// ---- Windows of the tool ----

std::string WindowText(HWND window) {
  // WM_GETTEXT crosses processes; GetWindowText would not read another process's controls.
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  // A zero or failing length returns empty without sending the second message.
  if (length <= 0) return std::string();
  // The extra byte leaves room for the terminating NUL that WM_GETTEXT writes.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied =
      SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  // Keeps only the characters actually copied, which drops the NUL and handles text that shrank
  // between the two messages.
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

namespace {
// Search state passed through EnumWindows: except names a window to skip, owned selects owned or
// unowned dialogs, and found receives the first match.
struct FindContext {
  DWORD processId;
  const std::string* title;
  HWND except;
  bool owned;
  HWND found;
};

BOOL CALLBACK FindDialogProc(HWND window, LPARAM param) {
  auto* context = reinterpret_cast<FindContext*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // except lets a caller wait for a new dialog while an earlier one with the same title is still
  // open.
  if (owner != context->processId || window == context->except) return TRUE;
  if (!IsWindowVisible(window) || ClassOf(window) != "#32770") return TRUE;
  char title[512] = {};
  GetWindowTextA(window, title, sizeof title);  // top-level titles are readable directly
  if (*context->title != title) return TRUE;
  // A message box is owned by the search window, which itself has no owner: while the search
  // window still has its plain template caption, only this tells the two apart.
  if (context->owned != (GetWindow(window, GW_OWNER) != nullptr)) return TRUE;
  context->found = window;
  // Returning FALSE stops the enumeration at the first match.
  return FALSE;
}
}  // namespace

HWND FindDialog(DWORD processId, const std::string& title, bool owned) {
  FindContext context{processId, &title, nullptr, owned, nullptr};
  EnumWindows(&FindDialogProc, reinterpret_cast<LPARAM>(&context));
  return context.found;
}

// Each poll uses a fresh context, and the result is nullptr if the wait times out.
HWND WaitForDialog(DWORD processId, const std::string& title, bool owned, HWND except) {
  HWND found = nullptr;
  WaitUntil([&] {
    FindContext context{processId, &title, except, owned, nullptr};
    EnumWindows(&FindDialogProc, reinterpret_cast<LPARAM>(&context));
    found = context.found;
    return found != nullptr;
  });
  return found;
}

bool WaitGone(HWND window) {
  // A window counts as gone once it is either destroyed or hidden.
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

void AnswerBox(HWND box, int buttonId) {
  // Posted rather than sent, so the driver is not blocked while the box's thread handles the
  // command. The lParam carries the button handle, as a real BN_CLICKED notification would.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
}

// PostClick returns at once, while SendClick waits until the control has handled the click. That
// wait would block the driver if the click opens a modal dialog.
void PostClick(HWND control) { PostMessageA(control, BM_CLICK, 0, 0); }

void SendClick(HWND control) { SendMessageA(control, BM_CLICK, 0, 0); }

// Unchecked and indeterminate states both give false.
bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<std::string> EditLines(HWND edit) {
  std::vector<std::string> lines;
  const std::string text = WindowText(edit);
  size_t start = 0;
  // Splits only on CRLF, and a trailing CRLF adds no empty line. For example, "a\r\nb\r\n" gives
  // {"a","b"}, "a\r\n\r\nb" gives {"a","","b"}, and empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// ---- Registry and files ----

bool SetStringValue(HKEY root, const std::string& path, const std::string& name,
                    const std::string& data) {
  HKEY key = nullptr;
  // The key path is created if it does not exist yet.
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status =
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::string ReadStringValue(HKEY root, const std::string& path, const std::string& name) {
  char data[1024] = {};
  // One byte is held back so data stays NUL-terminated even if the stored value lacks a NUL. A
  // value too large for the buffer fails and yields empty.
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
  const LONG status =
      RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  // A missing key, a missing value and a non-REG_SZ value all return the same empty string as an
  // empty value does.
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::string();
  return data;
}

bool ReadFileText(const std::string& path, std::string* text) {
  // Binary mode keeps CRLF bytes exactly as stored.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  *text = content.str();
  return true;
}

bool FileExists(const std::string& path) {
  // Also true for directories.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- Pictures ----

namespace {
// Releases a screen DC, a memory DC and a bitmap on every path.
struct CScreenCopy {
  HDC screen = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // The original bitmap is selected back in before the capture bitmap is deleted. Releasing the
  // DCs after that ends the cleanup.
  ~CScreenCopy() {
    if (memory != nullptr && previous != nullptr) SelectObject(memory, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
  }
};
}  // namespace

bool SaveWindowPicture(HWND window, const std::string& path) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;
  // The window rectangle includes the frame, and the copy comes from the screen, so anything
  // covering the window is captured too.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;

  CScreenCopy copy;
  copy.screen = GetDC(nullptr);
  copy.memory = CreateCompatibleDC(copy.screen);
  copy.bitmap = CreateCompatibleBitmap(copy.screen, width, height);
  // Early returns rely on the CScreenCopy destructor to free whatever was obtained.
  if (copy.screen == nullptr || copy.memory == nullptr || copy.bitmap == nullptr) return false;
  copy.previous = SelectObject(copy.memory, copy.bitmap);
  if (!BitBlt(copy.memory, 0, 0, width, height, copy.screen, rect.left, rect.top, SRCCOPY)) {
    return false;
  }

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // bottom-up
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Rows are padded to a multiple of 4 bytes; for example, width 10 gives 30 bytes, rounded up to
  // 32.
  const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<unsigned char> pixels(static_cast<size_t>(rowBytes) * height);
  // GetDIBits returns the number of lines copied, and anything short of the full height counts as
  // failure.
  if (GetDIBits(copy.memory, copy.bitmap, 0, height, pixels.data(),
                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != height) {
    return false;
  }

  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  // Pixel data begins right after the two headers, which are written in this order below.
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(&header), sizeof header);
  file.write(reinterpret_cast<const char*>(&info), sizeof info);
  file.write(reinterpret_cast<const char*>(pixels.data()),
             static_cast<std::streamsize>(pixels.size()));
  // The stream state covers both open and write failures.
  return static_cast<bool>(file);
}

COLORREF ScreenPixel(HWND window, POINT clientPoint) {
  ClientToScreen(window, &clientPoint);
  HDC screen = GetDC(nullptr);
  // Reads what is visible on screen at that point, not the window's own contents.
  const COLORREF colour = GetPixel(screen, clientPoint.x, clientPoint.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

namespace {

struct SearchWindowContext {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindSearchWindowProc(HWND window, LPARAM param) {
  auto* context = reinterpret_cast<SearchWindowContext*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != context->processId || !IsWindowVisible(window)) return TRUE;
  // Having an IDC_START child identifies the search window whatever its caption says.
  if (ClassOf(window) != "#32770" || GetDlgItem(window, IDC_START) == nullptr) return TRUE;
  context->found = window;
  return FALSE;
}

}  // namespace

// Makes a single pass without waiting and returns nullptr if no such window is visible.
HWND FindSearchWindow(DWORD processId) {
  SearchWindowContext context{processId, nullptr};
  EnumWindows(&FindSearchWindowProc, reinterpret_cast<LPARAM>(&context));
  return context.found;
}
