#include "engine/registry/read_registry_path.h"

#include <vector>

#include "engine/registry/growing_buffer.h"
#include "engine/registry/string_data.h"
#include "platform/handles.h"

namespace {

// Raw value data and expanded text; each only grows, to the needed size + 100 bytes.
std::vector<char> g_rawBuffer;
std::vector<char> g_expandBuffer;

// The text with its environment references expanded, or the empty text when that fails.
std::string Expanded(const std::string& raw) {
  const std::uint32_t needed = g_platform->ExpandEnvironmentStringsA(raw, nullptr, 0);
  if (needed == 0) return {};
  GrowForData(g_expandBuffer, needed);
  const std::uint32_t written =
      g_platform->ExpandEnvironmentStringsA(raw, g_expandBuffer.data(), needed);
  if (written == 0 || written > needed) return {};
  return StringFromData(g_expandBuffer.data(), needed);
}

}  // namespace

std::string ReadRegistryPath(RegKey root, const std::string& keyPath,
                             const std::string& valueName) {
  std::string lossyPath;
  return ReadRegistryPath(root, keyPath, valueName, &lossyPath);
}

std::string ReadRegistryPath(RegKey root, const std::string& keyPath,
                             const std::string& valueName, std::string* lossyPath) {
  lossyPath->clear();
  std::uint32_t type = 0;
  std::string text;
  bool notInCodePage = false;
  {
    CRegKey key;
    if (g_platform->RegOpenKeyExA(root, keyPath, 0, kKeyRead, key.Put()) != kErrorSuccess)
      return {};
    ReadStringValue(key.Get(), valueName, g_rawBuffer, StringTypes::kPlainOrExpandable, &type,
                    &text, &notInCodePage);
    if (text.empty()) return {};
  }  // the key is closed before the expansion
  if (type != kRegExpandSz && !notInCodePage) return text;
  if (!notInCodePage) {
    std::string expanded = Expanded(text);
    if (!expanded.empty() || !g_platform->NamesMayNotConvert()) return expanded;
  }
  // The value or the expansion (of a variable such as USERPROFILE) holds a name the code page
  // cannot hold: only its lossy form is handed on, for a line.
  std::string lossy;
  const long status =
      type == kRegExpandSz ? g_platform->ExpandEnvironmentTextA(text, &lossy) : kErrorSuccess;
  if (status == kErrorSuccess || status == kErrorNoUnicodeTranslation) {
    if (type == kRegExpandSz) text = lossy;
    if (notInCodePage || status == kErrorNoUnicodeTranslation) *lossyPath = text;
  }
  return {};
}
