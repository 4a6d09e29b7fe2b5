// The registry-file parser: the file's lines in order, each a key line, a value line (with the
// lines its byte list goes on to), a comment or a blank; anything else stops it with the line's
// number. See reg_file.h for what it accepts.
#include "engine/regfile/reg_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ansi_text.h"

namespace {

// Compared exactly, letter case included, after ReadHeader trims the blanks around it.
const char16_t kHeader[] = u"Windows Registry Editor Version 5.00";

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

// The -1 for any other unit ends ReadHexNumber's loop; Peek's NUL at a line's end gives -1 too.
int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// The types whose hex(n) bytes StoreHexData reads as UTF-16LE and turns into ANSI text; hex(1) is
// REG_SZ and so is one of them.
bool IsStringType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// The file's units, split at CRLF, CR or LF.
std::vector<std::u16string> SplitLines(const std::string& bytes) {
  // Starting with one line means lines_[0] exists even for a file that is only the byte-order
  // mark. The loop begins at byte 2 to skip that mark, and an odd last byte is never read. A CR
  // whose next unit is LF (bytes 0A 00) takes that unit too, so "a" CR LF LF "b" gives the lines
  // "a", "" and "b"; a final line end leaves an empty last line, which reads as blank.
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == u'\r' || unit == u'\n') {
      const bool crlf = unit == u'\r' && i + 3 < bytes.size() && bytes[i + 2] == '\n' &&
                        bytes[i + 3] == '\0';
      if (crlf) i += 2;
      lines.emplace_back();
    } else {
      lines.back() += unit;
    }
  }
  return lines;
}

// A position in one line.
struct CCursor {
  const std::u16string* line;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= line->size(); }
  // The NUL at the line's end lets callers test the next character without checking AtEnd first;
  // ReadLine refuses a line holding a real NUL, so inside a parsed line NUL means only the end.
  char16_t Peek() const { return AtEnd() ? u'\0' : (*line)[pos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank((*line)[pos])) ++pos;
  }
  // Nothing left but blanks and perhaps a comment.
  bool AtEndOrComment() {
    SkipBlanks();
    return AtEnd() || Peek() == u';';
  }
  // The match is exact, letter case included, which is why "DWORD:" or "HEX:" is refused.
  bool Take(const char16_t* word) {
    const std::u16string text(word);
    if (line->compare(pos, text.size(), text) != 0) return false;
    pos += text.size();
    return true;
  }
};

class CParser {
 public:
  explicit CParser(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}

  // index_ is a member because NextListLine moves it past the lines a byte list goes on to, and
  // the loop resumes after them; keys_ reaches *keys only here, so a failure leaves *keys as it
  // was.
  bool Run(std::vector<CRegFileKey>* keys, CRegFileError* error) {
    if (!ReadHeader()) return Report(error);
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      if (!ReadLine()) return Report(error);
    }
    *keys = std::move(keys_);
    return true;
  }

  // As Run; on a failure *keys receives the keys whose sections are whole before the failing
  // line. That line is part of the last key's section (it is dropped) when it is one of its value
  // lines cut short, or a line its byte list goes on to; a line that holds nothing but blanks
  // before a NUL, or a key line, begins after it.
  bool RunPrefix(std::vector<CRegFileKey>* keys, CRegFileError* error) {
    if (Run(keys, error)) return true;
    if (error->line > 1 && !keys_.empty()) {
      const std::u16string& line = lines_[error->line - 1];
      std::size_t start = 0;
      while (start < line.size() && IsBlank(line[start])) ++start;
      const bool outside = !inList_ && (start == line.size() || line[start] == u'\0' ||
                                        line[start] == u'[');
      if (!outside) keys_.pop_back();
    }
    *keys = std::move(keys_);
    return false;
  }

 private:
  bool Report(CRegFileError* error) {
    *error = error_;
    return false;
  }

  // index_ counts from 0 for the header, so the reported line is index_ + 1; it always returns
  // false so callers can return it directly.
  bool Fail(std::string message) {
    error_.line = index_ + 1;
    error_.message = std::move(message);
    return false;
  }

  bool ReadHeader() {
    index_ = 0;
    std::u16string header = lines_[0];
    while (!header.empty() && IsBlank(header.back())) header.pop_back();
    std::size_t start = 0;
    while (start < header.size() && IsBlank(header[start])) ++start;
    header.erase(0, start);
    // The text must equal the header exactly; "REGEDIT" earns its own message because such files
    // are a known older form, not damage.
    if (header == kHeader) return true;
    if (header.compare(0, 7, u"REGEDIT") == 0)
      return Fail("the header is \"REGEDIT...\": only \"Windows Registry Editor Version 5.00\" "
                  "files are read");
    return Fail("the first line is not \"Windows Registry Editor Version 5.00\"");
  }

  bool ReadLine() {
    CCursor cursor{&lines_[index_]};
    // A NUL is checked before anything else, so a zero-filled tail fails here with its own
    // message.
    if (cursor.line->find(u'\0') != std::u16string::npos)
      return Fail("the line holds a NUL character");
    if (cursor.AtEndOrComment()) return true;
    // Only the first non-blank unit decides the line's kind.
    switch (cursor.Peek()) {
      case u'[': return ReadKeyLine(cursor);
      case u'@':
      case u'"': return ReadValueLine(cursor);
      default: return Fail("not a key line, a value line or a comment");
    }
  }

  // "[key text]" or "[-key text]"; the key text runs to the line's last ']'.
  bool ReadKeyLine(CCursor cursor) {
    ++cursor.pos;
    // The last ']' is taken, so a key name that itself holds ']' stays whole; anything but blanks
    // after it is refused.
    const std::size_t close = cursor.line->rfind(u']');
    if (close == std::u16string::npos || close < cursor.pos)
      return Fail("the key line has no closing ']'");
    CCursor after{cursor.line, close + 1};
    after.SkipBlanks();
    if (!after.AtEnd()) return Fail("text after the key line's closing ']'");
    CRegFileKey key;
    // Only a '-' directly after '[' marks a deletion; "[ -HKEY_...]" keeps the blank and then
    // fails the root test.
    if (cursor.Peek() == u'-') {
      key.isDeletion = true;
      ++cursor.pos;
    }
    const std::u16string text = cursor.line->substr(cursor.pos, close - cursor.pos);
    // The root is tested on the ANSI form; a key text that converts only approximately is still
    // accepted, with fitsAnsi false.
    key.fitsAnsi = Utf16ToAnsi(text, &key.keyText);
    RegKey root = 0;
    std::string path;
    if (!SplitRegFileKeyText(key.keyText, &root, &path))
      return Fail("the key does not begin with HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                  "HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_CONFIG");
    // Each key line opens a new section, so the same key text twice gives two entries.
    keys_.push_back(std::move(key));
    return true;
  }

  // A quoted text from the opening quote to the closing one, escapes undone.
  bool ReadQuoted(CCursor& cursor, std::u16string* text) {
    // Units are appended to *text, so callers pass it empty; a quote never spans lines, and only
    // the four escapes are read, e.g. a\\b\" gives a\b".
    ++cursor.pos;
    for (;;) {
      if (cursor.AtEnd()) return Fail("a quoted text has no closing '\"'");
      const char16_t unit = (*cursor.line)[cursor.pos++];
      if (unit == u'"') return true;
      if (unit != u'\\') {
        *text += unit;
        continue;
      }
      if (cursor.AtEnd()) return Fail("a quoted text has no closing '\"'");
      switch ((*cursor.line)[cursor.pos++]) {
        case u'\\': *text += u'\\'; break;
        case u'"': *text += u'"'; break;
        case u'r': *text += u'\r'; break;
        case u'n': *text += u'\n'; break;
        default:
          return Fail("an unknown escape in a quoted text (only \\\\ \\\" \\r \\n are read)");
      }
    }
  }

  bool ReadValueLine(CCursor cursor) {
    if (keys_.empty()) return Fail("a value line before any key line");
    if (keys_.back().isDeletion) return Fail("a value line under a key deletion");
    CRegFileValue value;
    // "@" leaves the name empty, the same as a quoted "" does.
    if (cursor.Peek() == u'@') {
      ++cursor.pos;
    } else {
      std::u16string name;
      if (!ReadQuoted(cursor, &name)) return false;
      // fitsAnsi can only go from true to false from here on: ReadData and StoreHexData clear it
      // but never set it.
      value.fitsAnsi = Utf16ToAnsi(name, &value.name);
    }
    cursor.SkipBlanks();
    if (cursor.Peek() != u'=') return Fail("no '=' after the value name");
    ++cursor.pos;
    cursor.SkipBlanks();
    if (!ReadData(cursor, &value)) return false;
    keys_.back().values.push_back(std::move(value));
    return true;
  }

  bool ReadData(CCursor& cursor, CRegFileValue* value) {
    // A deletion keeps type 0 and empty data, which the comparison ignores.
    if (cursor.Peek() == u'-') {
      ++cursor.pos;
      value->isDeletion = true;
      return EndOfData(cursor);
    }
    if (cursor.Peek() == u'"') {
      std::u16string text;
      if (!ReadQuoted(cursor, &text)) return false;
      value->type = kRegSz;
      if (!Utf16ToAnsi(text, &value->data)) value->fitsAnsi = false;
      // The terminator matches what RegQueryValueExA gives for REG_SZ: "ab" becomes the three
      // bytes a, b, NUL.
      value->data += '\0';
      return EndOfData(cursor);
    }
    if (cursor.Take(u"dword:")) return ReadDword(cursor, value);
    if (cursor.Take(u"hex:")) {
      value->type = kRegBinary;
      return ReadHexList(cursor, value);
    }
    if (cursor.Take(u"hex(")) {
      // For example, hex(b) gives type 11, and hex(1) gives REG_SZ, whose bytes StoreHexData then
      // converts.
      if (!ReadHexNumber(cursor, 8, &value->type) || !cursor.Take(u"):"))
        return Fail("hex( must hold a type of 1 to 8 hexadecimal digits and end in \"):\"");
      return ReadHexList(cursor, value);
    }
    return Fail("the data is none of \"text\", dword:, hex:, hex(n): or -");
  }

  bool EndOfData(CCursor& cursor) {
    return cursor.AtEndOrComment() || Fail("text after the value's data");
  }

  // 1 to maxDigits hexadecimal digits.
  static bool ReadHexNumber(CCursor& cursor, std::size_t maxDigits, std::uint32_t* number) {
    std::size_t digits = 0;
    std::uint32_t result = 0;
    // All consecutive digits are read, even past maxDigits, so a byte written "123" is refused
    // rather than split; bits shifted out past 32 do not matter because more than 8 digits is
    // refused anyway.
    for (int digit; (digit = HexDigit(cursor.Peek())) >= 0; ++cursor.pos, ++digits)
      result = (result << 4) | static_cast<std::uint32_t>(digit);
    if (digits == 0 || digits > maxDigits) return false;
    *number = result;
    return true;
  }

  bool ReadDword(CCursor& cursor, CRegFileValue* value) {
    cursor.SkipBlanks();
    std::uint32_t number = 0;
    if (!ReadHexNumber(cursor, 8, &number))
      return Fail("dword: must hold 1 to 8 hexadecimal digits");
    value->type = kRegDword;
    // Little-endian: dword:2a and dword:0000002a both give the bytes 2a 00 00 00.
    for (int i = 0; i < 4; ++i) value->data += static_cast<char>((number >> (8 * i)) & 0xFF);
    return EndOfData(cursor);
  }

  // The comma-separated bytes, going on over the next lines while a line ends in ",\".
  bool ReadHexList(CCursor& cursor, CRegFileValue* value) {
    std::string bytes;
    // "hex:" with nothing after it gives empty data.
    if (cursor.AtEndOrComment()) return StoreHexData(bytes, value);
    for (;;) {
      cursor.SkipBlanks();
      std::uint32_t byte = 0;
      if (!ReadHexNumber(cursor, 2, &byte))
        return Fail("a byte of 1 or 2 hexadecimal digits was expected");
      bytes += static_cast<char>(byte);
      if (cursor.AtEndOrComment()) return StoreHexData(bytes, value);
      if (cursor.Peek() != u',') return Fail("no ',' between two bytes");
      ++cursor.pos;
      cursor.SkipBlanks();
      // A backslash after a comma continues the list, and a comment may follow it; a comma at the
      // line's end with no backslash is an error.
      if (cursor.Peek() == u'\\') {
        ++cursor.pos;
        if (!cursor.AtEndOrComment()) return Fail("text after the line's continuing '\\'");
        if (!NextListLine(&cursor)) return false;
      } else if (cursor.AtEndOrComment()) {
        return Fail("the byte list ends with a comma");
      }
    }
  }

  // Moves to the next line that is neither blank nor a comment.
  bool NextListLine(CCursor* cursor) {
    // inList_ stays set only while the next line is sought, so a NUL line or the file's end met
    // here marks the failure as inside the section for RunPrefix.
    inList_ = true;
    const std::size_t from = index_;
    for (++index_; index_ < lines_.size(); ++index_) {
      *cursor = CCursor{&lines_[index_]};
      if (cursor->line->find(u'\0') != std::u16string::npos)
        return Fail("the line holds a NUL character");
      if (!cursor->AtEndOrComment()) {
        inList_ = false;
        return true;
      }
    }
    // index_ goes back so that the error names the line whose ",\" has nothing after it.
    index_ = from;
    return Fail("the byte list goes on past the end of the file");
  }

  // The bytes in the data model: string types from UTF-16LE to ANSI, other types as they are.
  static bool StoreHexData(const std::string& bytes, CRegFileValue* value) {
    if (!IsStringType(value->type)) {
      value->data = bytes;
      return true;
    }
    // Units are taken little-endian in pairs; an odd last byte is left out and marks the value as
    // not fitting. For example, hex(2):41,00,00,00 gives "A" and a NUL, with the NULs kept.
    if (bytes.size() % 2 != 0) value->fitsAnsi = false;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    if (!Utf16ToAnsi(units, &value->data)) value->fitsAnsi = false;
    return true;
  }

  std::vector<std::u16string> lines_;
  std::size_t index_ = 0;
  std::vector<CRegFileKey> keys_;
  CRegFileError error_;
  bool inList_ = false;  // a byte list went on to a later line
};

}  // namespace

bool ParseRegFile(const std::string& bytes, std::vector<CRegFileKey>* keys, CRegFileError* error) {
  // REGEDIT4 files are ANSI, so they are recognized by their raw bytes before the byte-order mark
  // is checked, which gives a clearer message.
  if (bytes.compare(0, 8, "REGEDIT4") == 0) {
    *error = {0, "a REGEDIT4 file: only \"Windows Registry Editor Version 5.00\" files are read"};
    return false;
  }
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') {
    *error = {0, "the file does not begin with the UTF-16LE byte-order mark (FF FE)"};
    return false;
  }
  if (bytes.size() % 2 != 0) {
    *error = {0, "the file has an odd number of bytes, so it is not UTF-16"};
    return false;
  }
  return CParser(SplitLines(bytes)).Run(keys, error);
}

bool ParseRegFilePrefix(const std::string& bytes, std::vector<CRegFileKey>* keys,
                        CRegFileError* error) {
  // Cleared first, so a file that does not begin as a registry file gives no keys: ParseRegFile
  // writes *keys only on success.
  keys->clear();
  if (bytes.size() % 2 != 0) {  // a unit written half
    std::vector<CRegFileKey> whole;
    // After dropping the last byte the size is even, so the recursion goes one level deep; when
    // the rest reads whole, the result is still false, with a whole-file error.
    const bool read = ParseRegFilePrefix(bytes.substr(0, bytes.size() - 1), &whole, error);
    *keys = std::move(whole);
    if (read) *error = {0, "the file ends in half a character"};
    return false;
  }
  // These cases are handed to ParseRegFile only for its error messages; *keys stays empty.
  if (bytes.compare(0, 8, "REGEDIT4") == 0 || bytes.size() < 2 || bytes[0] != '\xFF' ||
      bytes[1] != '\xFE') {
    return ParseRegFile(bytes, keys, error);
  }
  return CParser(SplitLines(bytes)).RunPrefix(keys, error);
}
