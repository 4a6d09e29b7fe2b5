// Move-only owners of the handles that IPlatform hands out: a registry key, a C runtime file
// search, a Win32 file search and a C runtime stream. Each closes its handle through the platform
// that was current when the handle was taken, on every path out of the scope.
//
//   CRegKey key;
//   if (g_platform->RegOpenKeyExA(root, path, 0, kKeyRead, key.Put()) != kErrorSuccess) return;
//   ... key.Get() ...   // closed with RegCloseKey when key goes out of scope
//
// Put() closes what the owner held and gives the address to pass as the out-parameter; the
// owner keeps whatever the call wrote there (nothing on failure, so it stays empty).
#pragma once

#include <utility>

#include "platform/platform.h"

namespace handles_detail {

struct RegKeyTraits {
  using Type = RegKey;
  static constexpr RegKey kNone = 0;
  // The predefined roots are never closed: they are not the owner's to close.
  static bool Owned(RegKey key) { return key != 0 && (key < 0x80000000u || key > 0x800000FFu); }
  static void Close(IPlatform* platform, RegKey key) { platform->RegCloseKey(key); }
};

struct CrtFindTraits {
  using Type = FindHandle;
  static constexpr FindHandle kNone = -1;
  static bool Owned(FindHandle handle) { return handle != -1; }
  static void Close(IPlatform* platform, FindHandle handle) { platform->CrtFindClose(handle); }
};

struct Win32FindTraits {
  using Type = FindHandle;
  static constexpr FindHandle kNone = -1;
  static bool Owned(FindHandle handle) { return handle != -1; }
  static void Close(IPlatform* platform, FindHandle handle) { platform->FindClose(handle); }
};

struct StreamTraits {
  using Type = FileStream;
  static constexpr FileStream kNone = 0;
  static bool Owned(FileStream stream) { return stream != 0; }
  static void Close(IPlatform* platform, FileStream stream) { platform->CrtFclose(stream); }
};

template <typename Traits>
class CUniqueHandle {
 public:
  using Type = typename Traits::Type;

  CUniqueHandle() = default;
  explicit CUniqueHandle(Type value) : value_(value), platform_(g_platform) {}
  ~CUniqueHandle() { Reset(); }
  CUniqueHandle(CUniqueHandle&& other) noexcept
      : value_(std::exchange(other.value_, Traits::kNone)),
        platform_(std::exchange(other.platform_, nullptr)) {}
  CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, Traits::kNone);
      platform_ = std::exchange(other.platform_, nullptr);
    }
    return *this;
  }
  CUniqueHandle(const CUniqueHandle&) = delete;
  CUniqueHandle& operator=(const CUniqueHandle&) = delete;

  Type Get() const { return value_; }
  bool IsOpen() const { return value_ != Traits::kNone; }

  // Closes the held handle and returns the slot for an out-parameter.
  Type* Put() {
    Reset();
    platform_ = g_platform;
    return &value_;
  }

  // Closes the held handle now (if the owner should close it) and leaves the owner empty.
  void Reset() {
    if (Traits::Owned(value_) && platform_ != nullptr) Traits::Close(platform_, value_);
    value_ = Traits::kNone;
  }

  // Gives up ownership without closing.
  Type Release() { return std::exchange(value_, Traits::kNone); }

 private:
  Type value_ = Traits::kNone;
  IPlatform* platform_ = nullptr;
};

}  // namespace handles_detail

using CRegKey = handles_detail::CUniqueHandle<handles_detail::RegKeyTraits>;
using CCrtFind = handles_detail::CUniqueHandle<handles_detail::CrtFindTraits>;
using CWin32Find = handles_detail::CUniqueHandle<handles_detail::Win32FindTraits>;
using CFileStream = handles_detail::CUniqueHandle<handles_detail::StreamTraits>;
