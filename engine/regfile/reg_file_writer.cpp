// The registry-file writer: each value in the form that imports it exactly (see reg_file.h), laid
// out as the registry editor lays out its own exports.
#include "engine/regfile/reg_file.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ansi_text.h"

namespace {

// A list line ends once it reaches this many characters after a comma, as the registry editor's
// lines do.
constexpr std::size_t kHexLineLimit = 77;

void AppendAscii(const char* text, std::u16string* out) {
  for (; *text != '\0'; ++text) *out += static_cast<char16_t>(static_cast<unsigned char>(*text));
}

// The UTF-16 text as little-endian bytes.
std::string LittleEndianBytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

bool HasLineBreakOrNul(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// True when the bytes widen and narrow back to themselves.
bool RoundTrips(const std::string& ansi) {
  std::string back;
  return Utf16ToAnsi(AnsiToUtf16(ansi), &back) && back == ansi;
}

bool IsStringType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// REG_SZ data that "text" carries exactly: one text, then its terminator, nothing after.
bool IsPlainText(const std::string& data) {
  if (data.empty() || data.back() != '\0') return false;
  const std::string text = data.substr(0, data.size() - 1);
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// A quoted text: \ and " escaped; CR and LF as \r and \n; a NUL, which no quoted text can hold,
// as '?'.
void AppendQuoted(const std::u16string& text, std::u16string* out) {
  *out += u'"';
  for (const char16_t unit : text) {
    switch (unit) {
      case u'\\': *out += u"\\\\"; break;
      case u'"': *out += u"\\\""; break;
      case u'\r': *out += u"\\r"; break;
      case u'\n': *out += u"\\n"; break;
      case u'\0': *out += u'?'; break;
      default: *out += unit;
    }
  }
  *out += u'"';
}

// "hex:" or "hex(n):", then the bytes, wrapped as the registry editor wraps them. lineLength is
// how much of the line the name and '=' took.
void AppendHexList(std::uint32_t type, const std::string& bytes, std::size_t lineLength,
                   std::u16string* out) {
  static const char kDigits[] = "0123456789abcdef";
  std::u16string prefix = u"hex";
  if (type != kRegBinary) {
    char number[16];
    std::snprintf(number, sizeof number, "(%x)", static_cast<unsigned>(type));
    AppendAscii(number, &prefix);
  }
  prefix += u':';
  *out += prefix;
  lineLength += prefix.size();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    *out += static_cast<char16_t>(kDigits[byte >> 4]);
    *out += static_cast<char16_t>(kDigits[byte & 0x0F]);
    if (i + 1 == bytes.size()) break;
    *out += u',';
    lineLength += 3;
    if (lineLength >= kHexLineLimit) {
      *out += u"\\\r\n  ";
      lineLength = 2;
    }
  }
}

// The data of a string type in UTF-16LE: one unit per ANSI character, NULs included.
std::string Utf16Data(const std::string& ansi) { return LittleEndianBytes(AnsiToUtf16(ansi)); }

void AppendValue(const CRegFileValue& value, std::u16string* out) {
  const std::size_t lineStart = out->size();
  if (value.name.empty())
    *out += u'@';
  else
    AppendQuoted(AnsiToUtf16(value.name), out);
  *out += u'=';
  const std::size_t nameLength = out->size() - lineStart;
  if (value.isDeletion) {
    *out += u'-';
  } else if (value.type == kRegSz && IsPlainText(value.data)) {
    AppendQuoted(AnsiToUtf16(value.data.substr(0, value.data.size() - 1)), out);
  } else if (value.type == kRegDword && value.data.size() == 4) {
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(number));
    AppendAscii(text, out);
  } else if (IsStringType(value.type)) {
    AppendHexList(value.type, Utf16Data(value.data), nameLength, out);
  } else {
    AppendHexList(value.type, value.data, nameLength, out);
  }
  *out += u"\r\n";
}

// A key line's text: NUL, CR and LF have no form there and are written as '?'.
std::u16string KeyLineText(const std::string& keyText) {
  std::u16string text = AnsiToUtf16(keyText);
  for (char16_t& unit : text) {
    if (unit == u'\0' || unit == u'\r' || unit == u'\n') unit = u'?';
  }
  return text;
}

bool ValueWritesExactly(const CRegFileValue& value) {
  if (!value.fitsAnsi) return false;
  if (value.name.find('\0') != std::string::npos || !RoundTrips(value.name)) return false;
  return value.isDeletion || !IsStringType(value.type) || RoundTrips(value.data);
}

}  // namespace

std::string RegFileHeader() {
  return "\xFF\xFE" + LittleEndianBytes(u"Windows Registry Editor Version 5.00\r\n");
}

std::string RegFileKeySection(const CRegFileKey& key) {
  std::u16string section = u"\r\n";
  RegKey root = 0;
  std::string path;
  if (!SplitRegFileKeyText(key.keyText, &root, &path)) {
    section += u"; not a registry key, not written: ";
    section += KeyLineText(key.keyText);
    section += u"\r\n";
    return LittleEndianBytes(section);
  }
  section += key.isDeletion ? u"[-" : u"[";
  section += KeyLineText(key.keyText);
  section += u"]\r\n";
  if (!key.isDeletion) {
    for (const CRegFileValue& value : key.values) AppendValue(value, &section);
  }
  return LittleEndianBytes(section);
}

std::string RegFileEnd() { return LittleEndianBytes(u"\r\n"); }

std::string WriteRegFile(const std::vector<CRegFileKey>& keys) {
  std::string file = RegFileHeader();
  for (const CRegFileKey& key : keys) file += RegFileKeySection(key);
  return file + RegFileEnd();
}

bool RegFileWritesExactly(const CRegFileKey& key) {
  RegKey root = 0;
  std::string path;
  if (!key.fitsAnsi || !SplitRegFileKeyText(key.keyText, &root, &path)) return false;
  if (HasLineBreakOrNul(key.keyText) || !RoundTrips(key.keyText)) return false;
  if (key.isDeletion && !key.values.empty()) return false;
  for (const CRegFileValue& value : key.values) {
    if (!ValueWritesExactly(value)) return false;
  }
  return true;
}
