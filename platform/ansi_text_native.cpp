// Letter case and conversions natively: the code page is taken to be Windows-1252, or, for tests
// of double-byte texts, the lead bytes and letter case of code page 932, or, for tests of names in
// UTF-8, the letter case of code page 65001 (SetNativeAnsiCodePage; conversions stay those of
// Windows-1252 except AnsiToUtf8, which in 65001 keeps the text as it is).
#include "platform/ansi_text.h"
#include "platform/ansi_text_native.h"

namespace {

unsigned g_codePage = 1252;

unsigned char UpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (g_codePage == 932) return c;  // its single bytes above 0x7F are katakana, without case
  // Latin-1 lower-case letters 0xE0-0xFE (but 0xF7, the division sign) map 0x20 below.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

// In UTF-8, the upper case of the two-byte character lead, trail where it has one of the same
// length: the Latin-1 letters U+00E0-U+00FE (but the division sign U+00F7) and the Cyrillic
// letters U+0430-U+045F, as the system's upper-case table maps them. Other characters keep
// their case here.
bool UpperUtf8Pair(unsigned char* lead, unsigned char* trail) {
  if (*lead == 0xC3 && *trail >= 0xA0 && *trail <= 0xBE && *trail != 0xB7) {
    *trail = static_cast<unsigned char>(*trail - 0x20);  // U+00E4 to U+00C4
  } else if (*lead == 0xD0 && *trail >= 0xB0 && *trail <= 0xBF) {
    *trail = static_cast<unsigned char>(*trail - 0x20);  // U+0430-U+043F to U+0410-U+041F
  } else if (*lead == 0xD1 && *trail >= 0x80 && *trail <= 0x8F) {
    *lead = 0xD0;  // U+0440-U+044F to U+0420-U+042F
    *trail = static_cast<unsigned char>(*trail + 0x20);
  } else if (*lead == 0xD1 && *trail >= 0x90 && *trail <= 0x9F) {
    *lead = 0xD0;  // U+0450-U+045F to U+0400-U+040F
    *trail = static_cast<unsigned char>(*trail - 0x10);
  } else {
    return false;
  }
  return true;
}

std::string UpperUtf8(const std::string& text) {
  std::string upper(text);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    auto& byte = reinterpret_cast<unsigned char&>(upper[i]);
    if (byte >= 'a' && byte <= 'z') {
      byte = static_cast<unsigned char>(byte - 'a' + 'A');
    } else if (i + 1 < upper.size()) {
      auto& trail = reinterpret_cast<unsigned char&>(upper[i + 1]);
      if (UpperUtf8Pair(&byte, &trail)) ++i;
    }
  }
  return upper;
}

}  // namespace

void SetNativeAnsiCodePage(unsigned codePage) {
  g_codePage = codePage == 932 || codePage == 65001 ? codePage : 1252;
}

bool IsLeadByteAnsi(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return g_codePage == 932 && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

std::string UpperAnsi(const std::string& text) {
  if (g_codePage == 65001) return UpperUtf8(text);
  std::string upper(text);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (IsLeadByteAnsi(upper[i])) {
      ++i;  // a double-byte character keeps its case, its trail byte included
      continue;
    }
    upper[i] = static_cast<char>(UpperByte(static_cast<unsigned char>(upper[i])));
  }
  return upper;
}

bool EqualNoCaseAnsi(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperAnsi(a) == UpperAnsi(b);
}

std::string FoldCaseAnsi(const std::string& text) { return UpperAnsi(text); }

namespace {

// Windows-1252 bytes 0x80-0x9F as Unicode characters; the five bytes the page leaves undefined
// map to the C1 control character of the same number, as MultiByteToWideChar maps them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// The character a byte of the page stands for: 0xA0-0xFF and the ASCII bytes are the Latin-1
// characters of the same number. AnsiToUtf8, AnsiToUtf16 and Utf16ToAnsi all go through this one
// table, so the three agree.
char16_t UnitOfByte(unsigned char c) {
  return c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : static_cast<char16_t>(c);
}

// The byte that stands for unit, or false when the page has no such character.
bool ByteOfUnit(char16_t unit, unsigned char* byte) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    *byte = static_cast<unsigned char>(unit);
    return true;
  }
  for (unsigned char i = 0; i < 32; ++i) {
    if (kCp1252High[i] == unit) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {  // every character of the page lies in the Basic Multilingual Plane
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string AnsiToUtf8(const std::string& text) {
  if (g_codePage == 65001) return text;
  std::string utf8;
  utf8.reserve(text.size());
  for (const char byte : text) AppendUtf8(UnitOfByte(static_cast<unsigned char>(byte)), &utf8);
  return utf8;
}

std::u16string AnsiToUtf16(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char byte : text) wide += UnitOfByte(static_cast<unsigned char>(byte));
  return wide;
}

bool Utf16ToAnsi(const std::u16string& text, std::string* ansi) {
  bool exact = true;
  ansi->clear();
  ansi->reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = '?';
    if (!ByteOfUnit(text[i], &byte)) {
      exact = false;
      // A surrogate pair is one character, so one default character, as Windows writes it.
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF)
        ++i;
    }
    *ansi += static_cast<char>(byte);
  }
  return exact;
}
