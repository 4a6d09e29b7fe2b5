#include "app/win_own_version.h"

#include <windows.h>

#include <vector>

#include "app/version_text.h"

std::string ReadOwnVersionText(bool x64Edition) {
  char path[260] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return FormatVersionText(false, false, 0, 0, x64Edition);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return FormatVersionText(false, false, 0, 0, x64Edition);
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoA(path, 0, size, block.data())) {
    return FormatVersionText(false, false, 0, 0, x64Edition);
  }

  void* record = nullptr;
  UINT recordSize = 0;
  if (!VerQueryValueA(block.data(), "\\", &record, &recordSize) || record == nullptr ||
      recordSize < sizeof(VS_FIXEDFILEINFO)) {
    return FormatVersionText(true, false, 0, 0, x64Edition);
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(record);
  return FormatVersionText(true, true, fixed->dwFileVersionMS, fixed->dwFileVersionLS, x64Edition);
}
