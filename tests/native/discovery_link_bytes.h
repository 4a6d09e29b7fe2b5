// Builds small shell-link files byte by byte for the link reader's tests: a header, an optional
// IDList and a LinkInfo whose local base path and common path suffix a test chooses, with helpers
// to damage any field afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace link_bytes {

constexpr std::size_t kHeaderSize = 76;
constexpr std::size_t kLinkInfoHeaderSize = 28;

inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void PutU16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Where the LinkInfo starts in a link made by MakeLink.
inline std::size_t LinkInfoStart(bool withIdList, std::uint16_t idListSize) {
  return withIdList ? kHeaderSize + 2 + idListSize : kHeaderSize;
}

// A shell link whose target is basePath followed by suffix.
inline std::string MakeLink(const std::string& basePath, const std::string& suffix = "",
                            bool withIdList = true, std::uint16_t idListSize = 20) {
  static const unsigned char kClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  std::string bytes(kHeaderSize, '\0');
  PutU32(bytes, 0, kHeaderSize);
  bytes.replace(4, 16, reinterpret_cast<const char*>(kClsid), 16);
  PutU32(bytes, 20, (withIdList ? 0x1u : 0u) | 0x2u);  // HasLinkTargetIDList, HasLinkInfo
  if (withIdList) {
    bytes.append(2, '\0');
    PutU16(bytes, kHeaderSize, idListSize);
    bytes.append(idListSize, '\x5A');
  }
  const std::size_t info = bytes.size();
  const std::uint32_t baseOffset = kLinkInfoHeaderSize;
  const std::uint32_t suffixOffset =
      baseOffset + static_cast<std::uint32_t>(basePath.size()) + 1;
  const std::uint32_t infoSize = suffixOffset + static_cast<std::uint32_t>(suffix.size()) + 1;
  bytes.append(kLinkInfoHeaderSize, '\0');
  PutU32(bytes, info + 0, infoSize);
  PutU32(bytes, info + 4, kLinkInfoHeaderSize);
  PutU32(bytes, info + 8, 1);  // VolumeIDAndLocalBasePath
  PutU32(bytes, info + 16, baseOffset);
  PutU32(bytes, info + 24, suffixOffset);
  bytes += basePath;
  bytes += '\0';
  bytes += suffix;
  bytes += '\0';
  bytes.append(4, '\0');  // TerminalBlock
  return bytes;
}

}  // namespace link_bytes
