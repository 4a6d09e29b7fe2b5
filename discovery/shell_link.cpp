#include "discovery/shell_link.h"

#include <cstring>
#include <memory>
#include <new>

#include "discovery/app_folder.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

// Shell Link Binary File Format (MS-SHLLINK): the fixed header and the LinkInfo fields we read.
constexpr std::size_t kHeaderSize = 76;
constexpr std::size_t kLinkClsidOffset = 4;
constexpr std::size_t kLinkFlagsOffset = 20;
constexpr std::uint32_t kHasLinkTargetIdList = 0x1;
constexpr std::size_t kIdListSizeLength = 2;
constexpr std::size_t kLocalBasePathOffsetField = 16;
constexpr std::size_t kCommonPathSuffixOffsetField = 24;
constexpr std::size_t kLinkInfoFieldsNeeded = kCommonPathSuffixOffsetField + 4;

// CLSID 00021401-0000-0000-C000-000000000046 as it is stored in the file.
constexpr std::uint8_t kShellLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Little-endian reads; the caller has checked that the bytes lie inside the buffer.
std::uint32_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Appends the zero-terminated string that starts at offset; false when no terminator lies
// before the end of the bytes (an offset at or past the end included).
bool AppendTerminatedString(const std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                            std::string* out) {
  if (offset >= size) return false;
  const auto* start = bytes + offset;
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, size - offset));
  if (end == nullptr) return false;
  out->append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
  return true;
}

// The target path of the shell link in the file at path, or the empty text when the file cannot
// be read whole or is not a readable shell link.
std::string ReadShortcutTarget(const std::string& path) {
  CFileStream owner;
  if (g_platform->CrtFopen(path, "rb", owner.Put()) != 0 || !owner.IsOpen()) return {};
  const FileStream stream = owner.Get();
  if (g_platform->CrtFseek(stream, 0, kSeekEnd) != 0) return {};
  const long fileSize = g_platform->CrtFtell(stream);
  if (fileSize < 0 || g_platform->CrtFseek(stream, 0, kSeekSet) != 0) return {};
  const auto size = static_cast<std::size_t>(fileSize);
  if (size < kHeaderSize) return {};
  // One allocation of the file's own size; a file too large to hold is simply not a link to us.
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
  if (!bytes) return {};
  if (g_platform->CrtFread(bytes.get(), size, stream) != size) return {};
  std::string target;
  if (!ReadShellLinkTarget(bytes.get(), size, &target)) return {};
  return target;
}

}  // namespace

bool ReadShellLinkTarget(const std::uint8_t* bytes, std::size_t size, std::string* target) {
  if (bytes == nullptr || size < kHeaderSize) return false;
  if (ReadU32(bytes) != kHeaderSize) return false;
  if (std::memcmp(bytes + kLinkClsidOffset, kShellLinkClsid, sizeof kShellLinkClsid) != 0) {
    return false;
  }
  std::uint64_t linkInfo = kHeaderSize;
  if ((ReadU32(bytes + kLinkFlagsOffset) & kHasLinkTargetIdList) != 0) {
    if (size < kHeaderSize + kIdListSizeLength) return false;
    linkInfo += kIdListSizeLength + ReadU16(bytes + kHeaderSize);
  }
  if (linkInfo + kLinkInfoFieldsNeeded > size) return false;
  const auto* info = bytes + linkInfo;
  const std::uint64_t basePath = linkInfo + ReadU32(info + kLocalBasePathOffsetField);
  const std::uint64_t suffix = linkInfo + ReadU32(info + kCommonPathSuffixOffsetField);
  if (basePath > size || suffix > size) return false;
  std::string path;
  if (!AppendTerminatedString(bytes, size, basePath, &path)) return false;
  if (!AppendTerminatedString(bytes, size, suffix, &path)) return false;
  *target = path;
  return true;
}

void ExamineShortcut(std::string path) {
  if (g_pass.examinedShortcuts.Contains(path)) return;
  g_pass.examinedShortcuts.Add(path);
  const std::string target = ReadShortcutTarget(path);
  // A link keeps its target in the code page of the program that wrote it, which puts '?' for
  // each character it could not hold ('?' and '*' are never part of a real name): such a target
  // names no folder, and its wildcards must not reach a file call.
  const std::string folder = target.find_first_of("?*") == std::string::npos
                                 ? ProductFolderFromExePath(target)
                                 : std::string();
  if (!folder.empty()) RemoveFolderTree(folder, FileKind::kApplication);
  RemoveFile(path, FileKind::kInstallerOrShortcut);
}
