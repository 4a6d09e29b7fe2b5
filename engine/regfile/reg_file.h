// Registry files in the form the system's registry editor imports and exports
// ("Windows Registry Editor Version 5.00", UTF-16LE with a byte-order mark, CRLF line ends): a
// writer for backups of what a removal pass takes away, and a parser that reads such a file back,
// whether this tool, the registry editor or a person wrote it.
//
// The values are those of the ANSI registry calls: names in the ANSI code page, data as
// RegQueryValueExA gives it. The file holds UTF-16, so texts go through AnsiToUtf16 on the way in
// and Utf16ToAnsi on the way out.
//
// Value forms the writer uses (the name first: @ for the default value, else the name in quotes
// with \ and " escaped as \\ and \", and a carriage return or line feed as \r or \n, the forms
// Wine's registry editor writes and reads for them):
//   REG_SZ whose data is one text and its terminator, with no NUL, CR or LF inside
//                                  "name"="text"            \ and " escaped
//   REG_DWORD of exactly 4 bytes   "name"=dword:0000002a    lower-case hexadecimal, 8 digits
//   REG_BINARY                     "name"=hex:01,ff
//   REG_EXPAND_SZ, REG_MULTI_SZ    "name"=hex(2):..., hex(7):...   the text in UTF-16LE with its
//                                  terminators, as the registry editor writes them
//   REG_QWORD, REG_NONE            "name"=hex(b):..., hex(0):...   the raw bytes
//   any other type                 "name"=hex(n):...        n in lower-case hexadecimal
//   REG_SZ the plain form cannot carry exactly (no terminator, a NUL, CR or LF inside, empty)
//                                  "name"=hex(1):...        its bytes in UTF-16LE, unit for byte
//   REG_DWORD of another size      "name"=hex(4):...        the raw bytes
// Hexadecimal byte lists are lower case, joined by commas, and wrap as the registry editor wraps
// them: once a line reaches 77 characters after a comma it ends with a backslash, and the list goes
// on in the next line after two spaces. A key is written as a blank line and "[key text]", its
// values following; a file is the byte-order mark and the header line, its keys, and a blank line.
//
// Importers: Wine's registry editor (8.0) imports every form above exactly but one: it gives
// hex(1), hex(2) and hex(7) data a terminator when their last unit is not one, so a REG_SZ stored
// without terminator comes back with one. Its exporter writes the same layout (blank lines,
// wrapping, lower case), but every REG_SZ as "text" cut at the first NUL, and every REG_DWORD as
// dword: whatever its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct CRegFileValue {
  std::string name;  // ANSI; empty is the key's default value (written @)
  std::uint32_t type = 0;
  std::string data;  // the bytes as RegQueryValueExA gives them; string types with terminators
  // "name"=- : the value is to be deleted; type and data are unused (and not compared).
  bool isDeletion = false;
  // Set by the parser only: false when the file's name or text has a character the ANSI code page
  // cannot hold exactly, or text data of an odd number of bytes. name and data then hold the
  // nearest ANSI form ('?' for such a character, an odd last byte left out), fit to be shown in a
  // report but not to be written back.
  bool fitsAnsi = true;

  bool operator==(const CRegFileValue& other) const;
  bool operator!=(const CRegFileValue& other) const { return !(*this == other); }
};

struct CRegFileKey {
  // "HKEY_LOCAL_MACHINE\Software\X" as RegistryPathText gives it: one of the five root names
  // (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG),
  // then the path. ANSI.
  std::string keyText;
  std::vector<CRegFileValue> values;
  bool isDeletion = false;  // "[-key text]": the key tree is to be deleted; it has no values
  bool fitsAnsi = true;     // as for a value: false when keyText is only the nearest ANSI form

  bool operator==(const CRegFileKey& other) const;
  bool operator!=(const CRegFileKey& other) const { return !(*this == other); }
};

// The root and the path below it of a key text: "HKEY_CURRENT_USER\Software\X" gives
// kHkeyCurrentUser and "Software\X", "HKEY_USERS" gives kHkeyUsers and "". Root names compare with
// letter case ignored, as the registry editor compares them. False for a text that does not begin
// with one of the five root names followed by a backslash or the text's end; *root and *path are
// then untouched.
bool SplitRegFileKeyText(const std::string& keyText, RegKey* root, std::string* path);

// ---- Writing (engine/regfile/reg_file_writer.cpp) ----
// Every function gives UTF-16LE bytes, so that a caller can write the header when it opens the
// file, append a key's section as it goes and flush after each, and end the file at the close.

// The byte-order mark and "Windows Registry Editor Version 5.00", with its line end.
std::string RegFileHeader();

// One key: a blank line, "[key text]" (or "[-key text]") and a line per value, in their order.
// A key tree is written parents first, so that importing the file makes each key below its parent.
std::string RegFileKeySection(const CRegFileKey& key);

// The blank line the registry editor ends its files with; importers do without it.
std::string RegFileEnd();

// A whole file: header, each key's section, end.
std::string WriteRegFile(const std::vector<CRegFileKey>& keys);

// True when ParseRegFile gives the key back exactly from its section. False only for what the
// format or the code page cannot carry; the section is then still a well-formed part of a file,
// with the nearest form written:
// - a key text that SplitRegFileKeyText refuses (the section is then a comment line naming it,
//   with no values, so that none of them falls to the key before it), or that holds a NUL, CR or
//   LF, for which a key line has no form (written as '?');
// - a value name that holds a NUL (no form in a quoted name; written as '?');
// - a deleted key that has values (they are not written);
// - a key or value whose fitsAnsi is false (the parse gives true);
// - a key text, name or string data whose bytes do not convert to UTF-16 and back to the same
//   bytes: only a broken double-byte character in a double-byte code page (written as the system
//   converts it). Texts read through the ANSI registry calls are always whole, so in practice
//   what remains is a NUL in a name (which no ANSI call can name anyway) and a line break in a
//   key name.
bool RegFileWritesExactly(const CRegFileKey& key);

// ---- Parsing (engine/regfile/reg_file_parser.cpp) ----

// Why a file could not be read: its line (1 is the header line; 0 for the file as a whole) and
// what is wrong there.
struct CRegFileError {
  std::size_t line = 0;
  std::string message;
  // "line 12: <message>", or the message alone for line 0.
  std::string Text() const;
};

// Reads a whole file: UTF-16LE with its byte-order mark, the header line
// "Windows Registry Editor Version 5.00" (REGEDIT4 and other headers are refused), then keys in
// file order, each with its values in file order. Accepts what the registry editor writes and what
// a person may add: blank lines, comment lines and trailing comments (';'), spaces and tabs around
// '=', commas and tokens, upper- or lower-case hexadecimal digits, byte lists unwrapped or
// continued over lines that end in a backslash after a comma (with blank and comment lines in
// between), the escapes \\ \" \r \n in quoted texts, @ or "" for the default value, "name"=- and
// "[-key]" deletions, CR, LF or CRLF line ends. dword: takes 1 to 8 digits, a byte 1 or 2 digits,
// hex(n) 1 to 8 digits; the words hex and dword are lower case as the registry editor reads them.
// Strings come back in the data model above: "text" as the ANSI text and one NUL, hex(1), hex(2)
// and hex(7) as the ANSI form of their UTF-16 units (NULs included), dword as 4 bytes
// little-endian, every other type as its bytes.
//
// On the first line that does not read as one of these it stops: false, with *error naming the
// line; nothing is guessed (a value before any key or under a key deletion, a key outside the five
// roots, an unknown escape, a list that ends in a comma or runs past the end of the file are
// errors too). *keys is written only on success.
bool ParseRegFile(const std::string& bytes, std::vector<CRegFileKey>* keys, CRegFileError* error);

// As ParseRegFile, for a file whose tail may be damaged (power lost while it was written: a
// zero-filled or half-written tail). True when the whole file reads. Otherwise false with *error
// naming the first line that does not read, and *keys holding every key whose section is whole
// before it: a section that the line cuts short (one of its value lines, or a line its byte list
// goes on to) is left out; a line of NULs or a key line that fails begins after the last section.
// A file that does not begin as a registry file (no byte-order mark, a bad header) gives no keys.
bool ParseRegFilePrefix(const std::string& bytes, std::vector<CRegFileKey>* keys,
                        CRegFileError* error);
