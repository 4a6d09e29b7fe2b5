/*
 * Turns UTF-8 texts taken from reports into text fit to show. FleetShownText replaces control
 * bytes, bytes that are not valid UTF-8 and invisible characters with printable ASCII escapes.
 * FleetHtmlText and FleetCsvField run its result through their own escaping for the page and for
 * the CSV table.
 */
#include "app/fleet_text.h"

#include <cstddef>
#include <cstdint>

#include "app/fleet_report.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// For example, byte 0x1B becomes "\x1B", with uppercase hexadecimal digits.
void AppendByteEscape(unsigned char byte, std::string* out) {
  *out += "\\x";
  *out += kDigits[byte >> 4];
  *out += kDigits[byte & 0x0F];
}

void AppendCodePointEscape(std::uint32_t code, std::string* out) {
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) *out += kDigits[(code >> shift) & 0x0F];
}

// Characters of two or three bytes that show as nothing or change how the text around them shows.
bool IsInvisible(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
}

}  // namespace

std::string FleetShownText(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char byte = static_cast<unsigned char>(utf8[i]);
    // For ASCII, printable bytes are kept, CR, LF and tab get short escapes, and the other control
    // bytes and DEL become "\xNN".
    if (byte < 0x80) {
      if (byte >= 0x20 && byte != 0x7F) {
        out += static_cast<char>(byte);
      } else if (byte == '\r') {
        out += "\\r";
      } else if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\t') {
        out += "\\t";
      } else {
        AppendByteEscape(byte, &out);
      }
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(utf8.data() + i, utf8.size() - i);
    // A byte that starts no valid sequence is escaped alone, and the scan goes on at the next
    // byte, so the valid characters after it are kept.
    if (length == 0) {
      AppendByteEscape(byte, &out);
      ++i;
      continue;
    }
    // Decodes the sequence: the lead byte is masked by the sequence length, then 6 bits are added
    // from each continuation byte. For example, E2 80 AE gives 0x2, then 0x80, then 0x202E.
    std::uint32_t code = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (IsInvisible(code)) {
      AppendCodePointEscape(code, &out);
    } else {
      out.append(utf8, i, length);
    }
    i += length;
  }
  return out;
}

std::string FleetHtmlText(const std::string& utf8) {
  // Escaping runs after FleetShownText, so its escapes pass through unchanged. Both quote
  // characters become entities, so the result can go into element text and into attributes quoted
  // either way.
  const std::string shown = FleetShownText(utf8);
  std::string out;
  out.reserve(shown.size());
  for (const char c : shown) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FleetCsvField(const std::string& utf8) {
  std::string shown = FleetShownText(utf8);
  // A field that begins with '=', '+', '-' or '@' gets a leading apostrophe so that spreadsheet
  // programs read it as text, not as a formula; e.g. "-5" becomes "'-5".
  if (!shown.empty() &&
      (shown[0] == '=' || shown[0] == '+' || shown[0] == '-' || shown[0] == '@')) {
    shown.insert(0, 1, '\'');
  }
  // Every field is quoted and its inner quotes are doubled; e.g. a"b becomes "a""b".
  std::string out = "\"";
  for (const char c : shown) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
