// An open registry key that closes itself: RegCloseKey through g_platform when it goes out of
// scope, on every path. Move-only; an empty one (0) closes nothing.
#pragma once

#include <utility>

#include "platform/platform.h"

class CScopedKey {
 public:
  CScopedKey() = default;
  ~CScopedKey() { Close(); }
  CScopedKey(const CScopedKey&) = delete;
  CScopedKey& operator=(const CScopedKey&) = delete;
  CScopedKey(CScopedKey&& other) noexcept : key_(std::exchange(other.key_, 0)) {}
  CScopedKey& operator=(CScopedKey&& other) noexcept {
    if (this != &other) {
      Close();
      key_ = std::exchange(other.key_, 0);
    }
    return *this;
  }

  // Opens subKey below parent with the given access; the status of RegOpenKeyExA.
  long Open(RegKey parent, const std::string& subKey, std::uint32_t access) {
    Close();
    RegKey opened = 0;
    const long status = g_platform->RegOpenKeyExA(parent, subKey, 0, access, &opened);
    if (status == kErrorSuccess) key_ = opened;
    return status;
  }

  void Close() {
    if (key_ != 0) g_platform->RegCloseKey(std::exchange(key_, 0));
  }

  RegKey Get() const { return key_; }

 private:
  RegKey key_ = 0;
};
