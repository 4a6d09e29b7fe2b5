// Registry files: what the writer writes for each kind of value, a whole file as the registry
// editor would write it, what the parser reads (its own output, the editor's forms and a
// person's edits), where it stops on a malformed line, and written-then-parsed round trips over
// generated keys.
#include "engine/regfile/reg_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/reg_file_items.h"

// Readable failures: names and data as escaped bytes.
static std::string Shown(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string shown = "\"";
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0x0F];
    }
  }
  return shown + "\"";
}

static void PrintTo(const CRegFileValue& value, std::ostream* os) {
  *os << "{name " << Shown(value.name);
  if (value.isDeletion)
    *os << " deleted";
  else
    *os << " type " << value.type << " data " << Shown(value.data);
  if (!value.fitsAnsi) *os << " not fitting ANSI";
  *os << "}";
}

static void PrintTo(const CRegFileKey& key, std::ostream* os) {
  *os << "\n  [" << (key.isDeletion ? "-" : "") << Shown(key.keyText) << "]";
  if (!key.fitsAnsi) *os << " not fitting ANSI";
  for (const CRegFileValue& value : key.values) {
    *os << "\n    ";
    PrintTo(value, os);
  }
}

namespace {

using Keys = std::vector<CRegFileKey>;

const char kKeyText[] = "HKEY_CURRENT_USER\\Software\\QZ";
const char16_t kHeaderLine[] = u"Windows Registry Editor Version 5.00\r\n";

std::string FileBytes(const std::u16string& text) { return "\xFF\xFE" + Utf16Bytes(text); }

// The writer's UTF-16LE bytes as a text, to compare with a text of the test.
std::u16string Units(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return text;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string data;
  for (const int b : bytes) data += static_cast<char>(b);
  return data;
}

// A text given with its length, for data with NULs inside.
template <std::size_t N>
std::string Data(const char (&text)[N]) {
  return std::string(text, N - 1);
}

bool Parse(const std::string& bytes, Keys* keys, CRegFileError* error) {
  return ParseRegFile(bytes, keys, error);
}

// ---- Writing, value by value ----

// Each value written alone under one key: the exact line the writer gives, and the parser's
// reading of it gives the value back.
TEST(RegFileWriter, WritesEachKindOfValueInItsExactForm) {
  const std::string hundred = [] {
    std::string data;
    for (int i = 0; i < 100; ++i) data += static_cast<char>(i);
    return data;
  }();
  struct Case {
    const char* what;
    CRegFileValue value;
    std::u16string line;  // without its line end
  } cases[] = {
      // REG_SZ: the plain form for one terminated text without NUL, CR or LF.
      {"text with backslashes and quotes",
       Value("Path", kRegSz, Data("C:\\Program Files\\Q \"x\"\0")),
       u"\"Path\"=\"C:\\\\Program Files\\\\Q \\\"x\\\"\""},
      {"default value", Value("", kRegSz, Data("d\0")), u"@=\"d\""},
      {"a value really named @", Value("@", kRegSz, Data("a\0")), u"\"@\"=\"a\""},
      {"empty text", Value("E", kRegSz, Data("\0")), u"\"E\"=\"\""},
      {"1252 letters in the text", Value("T", kRegSz, Data("Caf\xE9 \x80\0")),
       u"\"T\"=\"Caf\u00E9 \u20AC\""},
      {"tab and semicolon stay as they are", Value("T", kRegSz, Data("a\tb;c\0")),
       u"\"T\"=\"a\tb;c\""},
      // REG_SZ the plain form cannot carry: hex(1) with the UTF-16LE units of its bytes.
      {"text with CR LF", Value("L", kRegSz, Data("a\r\nb\0")),
       u"\"L\"=hex(1):61,00,0d,00,0a,00,62,00,00,00"},
      {"text with a NUL inside", Value("N", kRegSz, Data("a\0b\0")),
       u"\"N\"=hex(1):61,00,00,00,62,00,00,00"},
      {"text without terminator", Value("U", kRegSz, Data("ab")), u"\"U\"=hex(1):61,00,62,00"},
      {"no bytes at all", Value("Z", kRegSz, ""), u"\"Z\"=hex(1):"},
      {"1252 letters in hex(1)", Value("U", kRegSz, Data("\x80\xE9")),
       u"\"U\"=hex(1):ac,20,e9,00"},
      // Numbers.
      {"DWORD", Value("D", kRegDword, Bytes({0x2A, 0, 0, 0})), u"\"D\"=dword:0000002a"},
      {"DWORD in lower case, high byte last in memory", Value("D", kRegDword,
                                                           Bytes({0xEF, 0xBE, 0xAD, 0xDE})),
       u"\"D\"=dword:deadbeef"},
      {"DWORD of 2 bytes", Value("D", kRegDword, Bytes({1, 2})), u"\"D\"=hex(4):01,02"},
      {"DWORD of 0 bytes", Value("D", kRegDword, ""), u"\"D\"=hex(4):"},
      {"QWORD", Value("Q", kRegQword, Bytes({1, 2, 3, 4, 5, 6, 7, 0x80})),
       u"\"Q\"=hex(b):01,02,03,04,05,06,07,80"},
      // Bytes.
      {"binary", Value("B", kRegBinary, Bytes({0, 0xFF, 0x10})), u"\"B\"=hex:00,ff,10"},
      {"empty binary", Value("B", kRegBinary, ""), u"\"B\"=hex:"},
      {"REG_NONE", Value("N", kRegNone, Bytes({1, 2})), u"\"N\"=hex(0):01,02"},
      {"empty REG_NONE", Value("N", kRegNone, ""), u"\"N\"=hex(0):"},
      {"big-endian DWORD, type 5", Value("X", 5, Bytes({0, 0, 0, 1})),
       u"\"X\"=hex(5):00,00,00,01"},
      {"unknown type", Value("X", 0x12345, Bytes({7})), u"\"X\"=hex(12345):07"},
      {"highest type", Value("X", 0xFFFF0012u, ""), u"\"X\"=hex(ffff0012):"},
      // Expandable and multiple texts: UTF-16LE with their terminators.
      {"expandable text", Value("E", kRegExpandSz, Data("%A%\0")),
       u"\"E\"=hex(2):25,00,41,00,25,00,00,00"},
      {"multiple texts", Value("M", kRegMultiSz, Data("a\0b\0\0")),
       u"\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
      {"empty multiple texts", Value("M", kRegMultiSz, Data("\0")), u"\"M\"=hex(7):00,00"},
      // Names.
      {"name with quote, backslash and =", Value("a\"b\\c=d", kRegSz, Data("v\0")),
       u"\"a\\\"b\\\\c=d\"=\"v\""},
      {"name with 1252 letters", Value("Caf\xE9 \x80 \xFC", kRegSz, Data("v\0")),
       u"\"Caf\u00E9 \u20AC \u00FC\"=\"v\""},
      {"name with brackets", Value("[x]", kRegSz, Data("v\0")), u"\"[x]\"=\"v\""},
      {"name with CR and LF, escaped", Value("a\r\nb", kRegSz, Data("v\0")),
       u"\"a\\r\\nb\"=\"v\""},
      {"name with a semicolon", Value(";x", kRegDword, Bytes({1, 0, 0, 0})),
       u"\";x\"=dword:00000001"},
      // Deletions.
      {"value deletion", Deletion("x"), u"\"x\"=-"},
      {"default value deletion", Deletion(""), u"@=-"},
      // Wrapping: "Data"=hex: is 11 characters, so 22 bytes fill the first line to 77; later
      // lines start with two spaces and hold 25 bytes.
      {"22 bytes: one line", Value("Data", kRegBinary, hundred.substr(0, 22)),
       u"\"Data\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15"},
      {"23 bytes: the last alone on the second line", Value("Data", kRegBinary,
                                                            hundred.substr(0, 23)),
       u"\"Data\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
       u"  16"},
      {"100 bytes: five lines", Value("Data", kRegBinary, hundred),
       u"\"Data\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
       u"  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\r\n"
       u"  2f,30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,\\\r\n"
       u"  48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,\\\r\n"
       u"  61,62,63"},
      // The name counts as written: "@=hex(2):" is 9 characters, so 23 bytes fill the line.
      {"default expandable text wraps after its own prefix",
       Value("", kRegExpandSz, Data("0123456789ab\0")),
       u"@=hex(2):30,00,31,00,32,00,33,00,34,00,35,00,36,00,37,00,38,00,39,00,61,00,62,\\\r\n"
       u"  00,00,00"},
      // A name that already fills the line: the list breaks after its first byte.
      {"long name",
       Value(std::string(70, 'n'), kRegBinary, Bytes({1, 2})),
       u"\"" + std::u16string(70, u'n') + u"\"=hex:01,\\\r\n  02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CRegFileKey key = Key(kKeyText, {c.value});
    EXPECT_EQ(Units(RegFileKeySection(key)),
              u"\r\n[HKEY_CURRENT_USER\\Software\\QZ]\r\n" + c.line + u"\r\n");
    EXPECT_TRUE(RegFileWritesExactly(key));
    Keys parsed;
    CRegFileError error;
    ASSERT_TRUE(Parse(WriteRegFile({key}), &parsed, &error)) << error.Text();
    EXPECT_EQ(parsed, Keys{key});
  }
}

// ---- Writing a whole file ----

// A small tree as the registry editor would export it, composed by hand from the format: the
// byte-order mark, the header, a blank line before each key, CRLF line ends, a blank line at the
// end. Parents come first, and an empty key is its key line alone.
TEST(RegFileWriter, WritesAWholeFileAsTheRegistryEditorDoes) {
  const Keys keys = {
      Key("HKEY_CURRENT_USER\\Software\\QZ Golden",
          {Value("", kRegSz, Data("Default text\0")),
           Value("Path", kRegSz, Data("C:\\Program Files\\QZ\0")),
           Value("Count", kRegDword, Bytes({0x10, 0, 0, 0})),
           Value("Flags", kRegBinary, Bytes({1, 2, 3}))}),
      Key("HKEY_CURRENT_USER\\Software\\QZ Golden\\Empty"),
      Key("HKEY_CURRENT_USER\\Software\\QZ Golden\\Sub",
          {Value("Expand", kRegExpandSz, Data("%TEMP%\0")),
           Value("List", kRegMultiSz, Data("a\0b\0\0")),
           Value("Big", kRegQword, Bytes({1, 0, 0, 0, 0, 0, 0, 0}))}),
  };
  const std::u16string golden =
      u"Windows Registry Editor Version 5.00\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\QZ Golden]\r\n"
      u"@=\"Default text\"\r\n"
      u"\"Path\"=\"C:\\\\Program Files\\\\QZ\"\r\n"
      u"\"Count\"=dword:00000010\r\n"
      u"\"Flags\"=hex:01,02,03\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\QZ Golden\\Empty]\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\QZ Golden\\Sub]\r\n"
      u"\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
      u"\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
      u"\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      u"\r\n";
  const std::string file = WriteRegFile(keys);
  EXPECT_EQ(file, FileBytes(golden));
  // The pieces a caller appends one by one make the same file.
  std::string appended = RegFileHeader();
  for (const CRegFileKey& key : keys) appended += RegFileKeySection(key);
  appended += RegFileEnd();
  EXPECT_EQ(appended, file);

  Keys parsed;
  CRegFileError error;
  ASSERT_TRUE(Parse(file, &parsed, &error)) << error.Text();
  EXPECT_EQ(parsed, keys);
}

// What the format or the code page cannot carry is reported, and the file stays readable: the
// item comes back changed (or not at all), never the keys around it.
TEST(RegFileWriter, ReportsWhatItCannotWriteExactlyAndStaysReadable) {
  struct Case {
    const char* what;
    CRegFileKey key;
    std::u16string section;
  } cases[] = {
      {"value name with a NUL", Key(kKeyText, {Value(Data("a\0b"), kRegSz, Data("v\0"))}),
       u"\r\n[HKEY_CURRENT_USER\\Software\\QZ]\r\n\"a?b\"=\"v\"\r\n"},
      {"key name with a line feed", Key("HKEY_CURRENT_USER\\a\nb"),
       u"\r\n[HKEY_CURRENT_USER\\a?b]\r\n"},
      {"key text outside the roots", Key("HKCU\\Software\\X", {Value("v", kRegSz, Data("x\0"))}),
       u"\r\n; not a registry key, not written: HKCU\\Software\\X\r\n"},
      {"deleted key with values", [] {
         CRegFileKey key = Key(kKeyText, {Value("v", kRegSz, Data("x\0"))});
         key.isDeletion = true;
         return key;
       }(),
       u"\r\n[-HKEY_CURRENT_USER\\Software\\QZ]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(RegFileWritesExactly(c.key));
    EXPECT_EQ(Units(RegFileKeySection(c.key)), c.section);
    // Between two good keys, the two come back as they were.
    const CRegFileKey before = Key("HKEY_USERS\\Before", {Value("b", kRegSz, Data("1\0"))});
    const CRegFileKey after = Key("HKEY_USERS\\After");
    Keys parsed;
    CRegFileError error;
    ASSERT_TRUE(Parse(WriteRegFile({before, c.key, after}), &parsed, &error)) << error.Text();
    ASSERT_FALSE(parsed.empty());
    EXPECT_EQ(parsed.front(), before);
    EXPECT_EQ(parsed.back(), after);
    EXPECT_NE(parsed, (Keys{before, c.key, after}));
  }
}

// ---- Parsing what the registry editor and people write ----

std::string File(const std::u16string& body) { return FileBytes(kHeaderLine + body); }

TEST(RegFileParser, ReadsTheEditorsFormsAndPeoplesEdits) {
  const CRegFileValue one = Value("v", kRegDword, Bytes({1, 0, 0, 0}));
  struct Case {
    const char* what;
    std::string file;
    Keys keys;
  } cases[] = {
      {"comments, blank lines, trailing comments",
       File(u"; made by hand\r\n\r\n[HKEY_CURRENT_USER\\Software\\QZ]\r\n  ; indented comment\r\n"
            u"\"v\"=dword:00000001 ; one\r\n\"s\"=\"x\";after\r\n\"b\"=hex:01,02  ;bytes\r\n"),
       {Key(kKeyText, {one, Value("s", kRegSz, Data("x\0")),
                       Value("b", kRegBinary, Bytes({1, 2}))})}},
      {"spaces and tabs around = and commas, upper-case digits",
       File(u"[HKEY_CURRENT_USER\\Software\\QZ]\r\n"
            u"\"b\" \t= hex: 0A, FF,\t1 , c\r\n\"d\" = dword: 1A\r\n\"t\"= hex(B):01\r\n"),
       {Key(kKeyText, {Value("b", kRegBinary, Bytes({0x0A, 0xFF, 1, 0x0C})),
                       Value("d", kRegDword, Bytes({0x1A, 0, 0, 0})),
                       Value("t", kRegQword, Bytes({1}))})}},
      {"a list over lines, with a comment and a blank line between",
       File(u"[HKEY_CURRENT_USER\\Software\\QZ]\r\n\"b\"=hex:01,02,\\\r\n ; note\r\n\r\n"
            u"  03,\\ ; more\r\n04\r\n"),
       {Key(kKeyText, {Value("b", kRegBinary, Bytes({1, 2, 3, 4}))})}},
      {"deletions",
       File(u"[-HKEY_LOCAL_MACHINE\\Software\\Old]\r\n[HKEY_CURRENT_USER\\Software\\QZ]\r\n"
            u"\"x\"=-\r\n@ = - ;gone\r\n"),
       {[] {
          CRegFileKey key = Key("HKEY_LOCAL_MACHINE\\Software\\Old");
          key.isDeletion = true;
          return key;
        }(),
        Key(kKeyText, {Deletion("x"), Deletion("")})}},
      {"\"\" is the default value too, \"@\" a value named @",
       File(u"[HKEY_CURRENT_USER\\Software\\QZ]\r\n\"\"=\"d\"\r\n\"@\"=\"a\"\r\n@=\"e\"\r\n"),
       {Key(kKeyText, {Value("", kRegSz, Data("d\0")), Value("@", kRegSz, Data("a\0")),
                       Value("", kRegSz, Data("e\0"))})}},
      {"LF and CR line ends, no line end at the end",
       File(u"[HKEY_CURRENT_USER\\Software\\QZ]\n\"v\"=dword:00000001\r\"w\"=\"\""),
       {Key(kKeyText, {one, Value("w", kRegSz, Data("\0"))})}},
      {"key text to the last ']', root in any letter case",
       File(u"[hkey_current_user\\a]b] \r\n[HKEY_CLASSES_ROOT]\r\n"),
       {Key("hkey_current_user\\a]b"), Key("HKEY_CLASSES_ROOT")}},
      {"escaped CR and LF in texts, as Wine's editor writes them",
       File(u"[HKEY_CURRENT_USER\\Software\\QZ]\r\n\"a\\nb\"=\"1\\r\\n2\"\r\n"),
       {Key(kKeyText, {Value("a\nb", kRegSz, Data("1\r\n2\0"))})}},
      {"hex(1), hex(2), hex(7) without terminators stay so",
       File(u"[HKEY_CURRENT_USER\\Software\\QZ]\r\n\"s\"=hex(1):61,00\r\n\"e\"=hex(2):\r\n"
            u"\"m\"=hex(7):61,00,00,00,62,00\r\n"),
       {Key(kKeyText, {Value("s", kRegSz, "a"), Value("e", kRegExpandSz, ""),
                       Value("m", kRegMultiSz, Data("a\0b"))})}},
      {"the same key twice stays twice, in file order",
       File(u"[HKEY_USERS\\k]\r\n\"v\"=dword:1\r\n[HKEY_USERS\\j]\r\n[HKEY_USERS\\k]\r\n"),
       {Key("HKEY_USERS\\k", {one}), Key("HKEY_USERS\\j"), Key("HKEY_USERS\\k")}},
      {"header with spaces around it, nothing else", FileBytes(u"  Windows Registry Editor "
                                                               u"Version 5.00 \r\n"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys parsed;
    CRegFileError error;
    ASSERT_TRUE(Parse(c.file, &parsed, &error)) << error.Text();
    EXPECT_EQ(parsed, c.keys);
  }
}

// Characters the ANSI code page cannot hold, and text data of an odd size, are read and marked,
// not refused: the restore reports such an item instead of writing something else.
TEST(RegFileParser, MarksWhatTheAnsiCodePageCannotHold) {
  Keys parsed;
  CRegFileError error;
  ASSERT_TRUE(Parse(File(u"[HKEY_CURRENT_USER\\\u3042]\r\n\"n\u3042\"=dword:1\r\n"
                         u"\"t\"=\"x\u3042\"\r\n\"odd\"=hex(1):61,00,62\r\n"
                         u"\"ok\"=hex(2):e9,00,00,00\r\n\"bin\"=hex:42,30\r\n"),
                    &parsed, &error))
      << error.Text();
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_FALSE(parsed[0].fitsAnsi);
  EXPECT_EQ(parsed[0].keyText, "HKEY_CURRENT_USER\\?");
  struct Expected {
    const char* name;
    std::string data;
    bool fits;
  } expected[] = {
      {"n?", Bytes({1, 0, 0, 0}), false},
      {"t", Data("x?\0"), false},
      {"odd", "a", false},  // the odd last byte left out
      {"ok", Data("\xE9\0"), true},
      {"bin", "B0", true},  // binary data is bytes, never text
  };
  ASSERT_EQ(parsed[0].values.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(parsed[0].values[i].name, expected[i].name);
    EXPECT_EQ(parsed[0].values[i].data, expected[i].data);
    EXPECT_EQ(parsed[0].values[i].fitsAnsi, expected[i].fits);
  }
}

// ---- Parser errors ----

// The first malformed line stops the parse with its number (the header is line 1; 0 is the file
// as a whole) and what is wrong; keys read before it are not given.
TEST(RegFileParser, StopsAtTheFirstMalformedLine) {
  const std::u16string key = u"[HKEY_CURRENT_USER\\Software\\QZ]\r\n";  // line 2 after the header
  struct Case {
    const char* what;
    std::string file;
    std::size_t line;
    const char* says;
  } cases[] = {
      {"no byte-order mark", Utf16Bytes(kHeaderLine), 0, "byte-order mark"},
      {"a REGEDIT4 file", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\x]\r\n", 0, "REGEDIT4"},
      {"an odd number of bytes", FileBytes(kHeaderLine) + "x", 0, "odd"},
      {"REGEDIT4 header in UTF-16", FileBytes(u"REGEDIT4\r\n"), 1, "REGEDIT"},
      {"another first line", FileBytes(u"\r\nWindows Registry Editor Version 5.00\r\n"), 1,
       "first line"},
      {"empty file", FileBytes(std::u16string()), 1, "first line"},
      {"value before any key", File(u"\r\n\"v\"=\"x\"\r\n"), 3, "before any key"},
      {"value under a key deletion", File(u"[-HKEY_CURRENT_USER\\x]\r\n\"v\"=-\r\n"), 3,
       "deletion"},
      {"key line without ]", File(key + u"[HKEY_CURRENT_USER\\x\r\n"), 3, "closing ']'"},
      {"text after ]", File(u"[HKEY_CURRENT_USER\\x] ;c\r\n"), 2, "after the key line"},
      {"abbreviated root", File(u"[HKCU\\Software]\r\n"), 2, "HKEY_CLASSES_ROOT"},
      {"space before the root", File(u"[ HKEY_CURRENT_USER\\x]\r\n"), 2, "HKEY_CLASSES_ROOT"},
      {"empty key line", File(u"[]\r\n"), 2, "HKEY_CLASSES_ROOT"},
      {"no =", File(key + u"\"v\" \"x\"\r\n"), 3, "'='"},
      {"name without closing quote", File(key + u"\"v=x\r\n"), 3, "closing"},
      {"data without closing quote", File(key + u"\"v\"=\"x\\\"\r\n"), 3, "closing"},
      {"unknown escape", File(key + u"\"v\"=\"a\\tb\"\r\n"), 3, "escape"},
      {"escaped NUL", File(key + u"\"v\"=\"a\\0\"\r\n"), 3, "escape"},
      {"text after a string", File(key + u"\"v\"=\"a\" b\r\n"), 3, "after the value"},
      {"unknown data form", File(key + u"\"v\"=foo\r\n"), 3, "none of"},
      {"upper-case keyword", File(key + u"\"v\"=HEX:01\r\n"), 3, "none of"},
      {"dword of 9 digits", File(key + u"\"v\"=dword:000000001\r\n"), 3, "dword"},
      {"dword without digits", File(key + u"\"v\"=dword:\r\n"), 3, "dword"},
      {"dword with text after", File(key + u"\"v\"=dword:1 x\r\n"), 3, "after the value"},
      {"byte of 3 digits", File(key + u"\"v\"=hex:001\r\n"), 3, "byte"},
      {"bytes without a comma", File(key + u"\"v\"=hex:01 02\r\n"), 3, "','"},
      {"list ending in a comma", File(key + u"\"v\"=hex:01,\r\n"), 3, "comma"},
      {"text after the backslash", File(key + u"\"v\"=hex:01,\\ 02\r\n"), 3, "after"},
      {"list past the end of the file", File(key + u"\"v\"=hex:01,\\\r\n\r\n; end\r\n"), 3,
       "end of the file"},
      {"list continued by a value line",
       File(key + u"\"v\"=hex:01,\\\r\n; note\r\n\"w\"=hex:02\r\n"), 5, "byte"},
      {"hex( without digits", File(key + u"\"v\"=hex(xy):01\r\n"), 3, "hex("},
      {"hex( of 9 digits", File(key + u"\"v\"=hex(100000000):01\r\n"), 3, "hex("},
      {"hex(2) without colon", File(key + u"\"v\"=hex(2)01\r\n"), 3, "hex("},
      {"a stray line", File(key + u"Path=C:\\\r\n"), 3, "not a key line"},
      {"a NUL in a line", File(key + std::u16string(u"\"v\"=\"a\0b\"\r\n", 11)), 3, "NUL"},
      {"a later error after good lines", File(key + u"\"a\"=dword:1\r\n\r\n\"b\"=dword:\r\n"), 5,
       "dword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys parsed = {Key("HKEY_USERS\\untouched")};
    CRegFileError error;
    EXPECT_FALSE(Parse(c.file, &parsed, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    EXPECT_EQ(parsed, Keys{Key("HKEY_USERS\\untouched")});
    const std::string prefix = c.line == 0 ? "" : "line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.Text(), prefix + error.message);
  }
}

// ---- Round trips over generated keys ----

// Generates keys of every kind: names and key names of any byte (NUL and line breaks where the
// format can carry them), values of random types with data that is random bytes or well-formed
// text, deletions; now and then something the writer cannot carry exactly.
class CKeyGenerator {
 public:
  explicit CKeyGenerator(unsigned seed) : random_(seed) {}

  Keys Generate() {
    Keys keys(Below(6));
    for (CRegFileKey& key : keys) key = MakeKey();
    return keys;
  }

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  char AnyByte() { return static_cast<char>(Below(256)); }

  // Up to maxLength bytes of 1-255, none of those in without.
  std::string Text(std::size_t maxLength, const std::string& without) {
    std::string text(Below(maxLength + 1), '\0');
    for (char& c : text) {
      do c = static_cast<char>(1 + Below(255));
      while (without.find(c) != std::string::npos);
    }
    return text;
  }

  CRegFileKey MakeKey() {
    static const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                         "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                         "HKEY_CURRENT_CONFIG", "hkey_users"};
    CRegFileKey key;
    key.keyText = kRoots[Below(std::size(kRoots))];
    for (std::size_t depth = Below(4); depth > 0; --depth)
      key.keyText += "\\" + Text(12, OneIn(40) ? "\\" : "\\\r\n");
    if (OneIn(60)) key.keyText = "HKCU\\" + Text(8, "\\");
    if (OneIn(15)) {
      key.isDeletion = true;
      return key;
    }
    for (std::size_t count = Below(7); count > 0; --count) key.values.push_back(MakeValue());
    return key;
  }

  CRegFileValue MakeValue() {
    static const std::uint32_t kTypes[] = {kRegNone,  kRegSz,    kRegExpandSz, kRegBinary,
                                           kRegDword, kRegMultiSz, kRegQword,  5,
                                           6,         8,           0x12345,    0xFFFFFFFFu};
    CRegFileValue value;
    const std::size_t nameKind = Below(10);
    value.name = nameKind == 0 ? "" : nameKind == 1 ? "@" : Text(16, "");
    if (OneIn(80)) value.name += std::string(1, '\0') + "x";
    if (OneIn(20)) {
      value.isDeletion = true;
      return value;
    }
    value.type =
        OneIn(10) ? static_cast<std::uint32_t>(random_()) : kTypes[Below(std::size(kTypes))];
    if ((value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz) &&
        !OneIn(3)) {
      // Well-formed text: one or (for REG_MULTI_SZ) more terminated texts.
      const std::size_t texts = value.type == kRegMultiSz ? Below(4) : 1;
      for (std::size_t i = 0; i < texts; ++i) value.data += Text(20, std::string(1, '\0')) + '\0';
      if (value.type == kRegMultiSz) value.data += '\0';
    } else if (value.type == kRegDword && !OneIn(4)) {
      for (int i = 0; i < 4; ++i) value.data += AnyByte();
    } else {
      value.data.resize(OneIn(5) ? 0 : Below(OneIn(4) ? 400 : 40));
      for (char& c : value.data) c = AnyByte();
    }
    return value;
  }

  std::mt19937 random_;
};

// Write, parse, compare: equal exactly when the writer says it could write every key exactly,
// and the file always parses.
TEST(RegFileRoundTrip, GeneratedKeysComeBackAsWritten) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Keys keys = CKeyGenerator(seed).Generate();
    bool exact = true;
    for (const CRegFileKey& key : keys) exact = exact && RegFileWritesExactly(key);
    Keys parsed;
    CRegFileError error;
    ASSERT_TRUE(Parse(WriteRegFile(keys), &parsed, &error)) << error.Text();
    if (exact) {
      EXPECT_EQ(parsed, keys);
    } else {
      EXPECT_NE(parsed, keys);
    }
  }
}

}  // namespace

namespace {

// A damaged tail (power lost while the file was written): the sections whole before the damaged
// line are read, the one it cuts short is not.
TEST(RegFileParser, ReadsTheWholeSectionsBeforeADamagedTail) {
  const std::u16string first = u"\r\n[HKEY_CURRENT_USER\\Software\\QZ]\r\n\"A\"=dword:00000001\r\n";
  const std::u16string second =
      u"\r\n[HKEY_CURRENT_USER\\Software\\QZ\\Sub]\r\n\"B\"=hex:01,02,\\\r\n  03\r\n";
  const std::string whole = FileBytes(kHeaderLine + first + second);
  const std::u16string subKey = first + u"\r\n[HKEY_CURRENT_USER\\Software\\QZ\\Sub]\r\n";
  const std::string zeros(64, '\0');
  struct Case {
    const char* what;
    std::string file;
    std::size_t sections;  // read, from the first
    std::size_t line;      // of the error; 0 when the whole file reads
  } cases[] = {
      {"a whole file", whole, 2, 0},
      {"zeros after the last section", whole + zeros, 2, 9},
      {"zeros from the start of a section", FileBytes(kHeaderLine + first) + zeros, 1, 5},
      {"zeros inside a value line",
       FileBytes(kHeaderLine + subKey + u"\"B\"=hex:01") +
           zeros,
       1, 7},
      {"a byte list cut at its continuing line",
       FileBytes(kHeaderLine + subKey + u"\"B\"=hex:01,\\\r\n"),
       1, 7},
      {"a quoted name cut short",
       FileBytes(kHeaderLine + subKey + u"\"B"), 1, 7},
      {"a key line cut short", FileBytes(kHeaderLine + first + u"\r\n[HKEY_CURRENT_USER\\Soft"), 1,
       6},
      {"half a character at the end", whole + "\x41", 2, 0},
      {"only zeros", zeros, 0, 0},
      {"the header cut short", FileBytes(u"Windows Registry"), 0, 1},
  };
  Keys all;
  CRegFileError error;
  ASSERT_TRUE(ParseRegFile(whole, &all, &error)) << error.Text();
  ASSERT_EQ(all.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Keys keys{CRegFileKey{}};
    CRegFileError damage;
    const bool read = ParseRegFilePrefix(c.file, &keys, &damage);
    EXPECT_EQ(read, c.file == whole);
    EXPECT_EQ(keys, Keys(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.sections)));
    if (!read) {
      EXPECT_EQ(damage.line, c.line) << damage.Text();
    }
  }
}

}  // namespace
