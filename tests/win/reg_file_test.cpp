// Registry files against the system's own registry editor (run under Wine): what the writer writes
// is imported by "regedit /S" and reads back through the ANSI registry calls as the values that
// were written; what "regedit /E" exports reads back through the parser as the same values.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/win_platform.h"
#include "tests/support/reg_file_items.h"
#include "tests/support/saved_globals.h"
#include "tests/win/scratch_files.h"

namespace {

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Runs regedit.exe with the arguments and waits for it: its exit code, or a text saying why it
// did not run to its end.
std::string RunRegedit(const std::string& arguments) {
  std::string command = "regedit.exe " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return "CreateProcessA failed with " + std::to_string(GetLastError());
  // A bound only so that a hung editor fails the test instead of the whole run.
  const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) return "regedit did not end";
  return "exit code " + std::to_string(exitCode);
}

// A key's values as the ANSI registry calls give them (RegEnumValueA for the names,
// RegQueryValueExA for type and data), in name order; false when the key cannot be opened.
bool ReadKeyValues(const std::string& path, std::vector<CRegFileValue>* values) {
  CRegKey key;
  if (g_platform->RegOpenKeyExA(kHkeyCurrentUser, path, 0, kKeyRead, key.Put()) != kErrorSuccess)
    return false;
  values->clear();
  for (std::uint32_t index = 0;; ++index) {
    char name[1024];
    std::uint32_t nameLength = sizeof name;
    if (g_platform->RegEnumValueA(key.Get(), index, name, &nameLength, nullptr, nullptr,
                                  nullptr) != kErrorSuccess)
      break;
    CRegFileValue value;
    value.name.assign(name, nameLength);
    std::uint32_t size = 0;
    if (g_platform->RegQueryValueExA(key.Get(), value.name, &value.type, nullptr, &size) !=
        kErrorSuccess)
      return false;
    std::string data(size, '\0');
    if (g_platform->RegQueryValueExA(key.Get(), value.name, &value.type,
                                     reinterpret_cast<std::uint8_t*>(data.data()), &size) !=
        kErrorSuccess)
      return false;
    value.data = data.substr(0, size);
    values->push_back(value);
  }
  return true;
}

void SortByName(std::vector<CRegFileValue>* values) {
  std::sort(values->begin(), values->end(),
            [](const CRegFileValue& a, const CRegFileValue& b) { return a.name < b.name; });
}

// Each value's name, type and data equal, in name order.
void ExpectSameValues(std::vector<CRegFileValue> actual, std::vector<CRegFileValue> expected) {
  SortByName(&actual);
  SortByName(&expected);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].type, expected[i].type);
    EXPECT_EQ(actual[i].data, expected[i].data);
    EXPECT_EQ(actual[i].isDeletion, expected[i].isDeletion);
    EXPECT_EQ(actual[i].fitsAnsi, expected[i].fitsAnsi);
  }
}

template <std::size_t N>
std::string Data(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// A scratch key below HKEY_CURRENT_USER\Software\QZRegFileTest and a scratch .reg file in the temp
// folder, both removed again; the real platform installed.
class RegFileOnWindows : public ::testing::Test {
 protected:
  RegFileOnWindows() {
    const std::string tag = std::to_string(GetCurrentProcessId());
    scratchParent = "Software\\QZRegFileTest";
    scratchKey = scratchParent + "\\" + tag;
    scratchText = "HKEY_CURRENT_USER\\" + scratchKey;
    importFile = TempFolder() + "\\qzregfile-" + tag + ".reg";
    exportFile = TempFolder() + "\\qzregfile-export-" + tag + ".reg";
    g_platform = &platform;
    RemoveScratch();
  }
  ~RegFileOnWindows() override { RemoveScratch(); }

  void RemoveScratch() {
    RegDeleteTreeA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, scratchParent.c_str());
    DeleteFileA(importFile.c_str());
    DeleteFileA(exportFile.c_str());
  }

  // The tree to write, parents first:
  //   <scratch>            a value of every type and form, odd names
  //     Empty              no values
  //     Sub [x] e-acute    a few values
  std::vector<CRegFileKey> Tree() const {
    std::string binary;
    for (int i = 0; i < 300; ++i) binary += static_cast<char>(i * 7);
    CRegFileKey top;
    top.keyText = scratchText;
    top.values = {
        Value("", kRegSz, Data("Default text\0")),
        Value("@", kRegSz, Data("a value named @\0")),
        Value("Path", kRegSz, Data("C:\\Program Files\\Q \"x\"\0")),
        Value("Caf\xE9 \x80", kRegSz, Data("M\xFCnchen \x80\0")),
        Value("EmptyText", kRegSz, Data("\0")),
        Value("Lines", kRegSz, Data("a\r\nb\0")),
        Value("Embedded", kRegSz, Data("a\0b\0")),
        Value("Unterminated", kRegSz, Data("abc")),
        Value("NoBytes", kRegSz, ""),
        Value("Expand", kRegExpandSz, Data("%SystemRoot%\\x\0")),
        Value("Multi", kRegMultiSz, Data("one\0two\0\0")),
        Value("Dword", kRegDword, Data("\x2A\x00\x00\x80")),
        Value("ShortDword", kRegDword, Data("\x01\x02")),
        Value("Qword", kRegQword, Data("\x01\x02\x03\x04\x05\x06\x07\x08")),
        Value("Binary", kRegBinary, binary),
        Value("EmptyBinary", kRegBinary, ""),
        Value("None", kRegNone, Data("\x01\x00\x02")),
        Value("NoneEmpty", kRegNone, ""),
        Value("Unknown", 0x12345, Data("\xFE\xFF")),
        Value("a\"b\\c=d", kRegBinary, Data("\x01")),
        Value("[x];y", kRegDword, Data("\x01\x00\x00\x00")),
    };
    CRegFileKey empty;
    empty.keyText = scratchText + "\\Empty";
    CRegFileKey sub;
    sub.keyText = scratchText + "\\Sub [x] \xE9";
    sub.values = {Value("", kRegExpandSz, Data("%TEMP%\0")),
                  Value("Line\nName", kRegSz, Data("x\0"))};
    return {top, empty, sub};
  }

  CSavedGlobals saved;
  CWin32Platform platform;
  std::string scratchParent;
  std::string scratchKey;
  std::string scratchText;
  std::string importFile;
  std::string exportFile;
};

// The path below HKEY_CURRENT_USER of a key text of the tree.
std::string PathOf(const std::string& keyText) {
  RegKey root = 0;
  std::string path;
  SplitRegFileKeyText(keyText, &root, &path);
  return path;
}

TEST_F(RegFileOnWindows, TheRegistryEditorImportsWhatTheWriterWrites) {
  const std::vector<CRegFileKey> tree = Tree();
  for (const CRegFileKey& key : tree) ASSERT_TRUE(RegFileWritesExactly(key)) << key.keyText;
  ASSERT_TRUE(WriteWholeFile(importFile, WriteRegFile(tree)));
  ASSERT_EQ(RunRegedit("/S \"" + importFile + "\""), "exit code 0");

  for (const CRegFileKey& key : tree) {
    SCOPED_TRACE(key.keyText);
    std::vector<CRegFileValue> read;
    ASSERT_TRUE(ReadKeyValues(PathOf(key.keyText), &read));
    std::vector<CRegFileValue> expected = key.values;
    for (CRegFileValue& value : expected) {
      // Wine's importer gives hex(1), hex(2) and hex(7) data a terminator when the last unit is
      // not one (Windows stores the bytes as they are).
      if (UnderWine() && value.name == "Unterminated") value.data += '\0';
    }
    ExpectSameValues(read, expected);
  }
}

TEST_F(RegFileOnWindows, TheParserReadsTheRegistryEditorsExport) {
  const std::vector<CRegFileKey> tree = Tree();
  ASSERT_TRUE(WriteWholeFile(importFile, WriteRegFile(tree)));
  ASSERT_EQ(RunRegedit("/S \"" + importFile + "\""), "exit code 0");
  ASSERT_EQ(RunRegedit("/E \"" + exportFile + "\" \"" + scratchText + "\""), "exit code 0");

  std::string exported;
  ASSERT_TRUE(ReadWholeFile(exportFile, &exported));
  std::vector<CRegFileKey> parsed;
  CRegFileError error;
  ASSERT_TRUE(ParseRegFile(exported, &parsed, &error)) << error.Text();

  // The export holds the tree's keys, each after its parent.
  ASSERT_EQ(parsed.size(), tree.size());
  EXPECT_EQ(parsed[0].keyText, scratchText);
  for (const CRegFileKey& key : tree) {
    SCOPED_TRACE(key.keyText);
    const auto found = std::find_if(parsed.begin(), parsed.end(), [&](const CRegFileKey& k) {
      return k.keyText == key.keyText;
    });
    ASSERT_NE(found, parsed.end());
    EXPECT_TRUE(found->fitsAnsi);
    EXPECT_FALSE(found->isDeletion);
    std::vector<CRegFileValue> expected = key.values;
    std::vector<CRegFileValue> values = found->values;
    if (UnderWine()) {
      // Wine 8.0's exporter writes every REG_SZ as "text", cut at the first NUL (after its
      // importer gave "Unterminated" a terminator; "NoBytes" becomes ""), and every REG_DWORD as
      // dword:, reading four bytes whatever the value's size: a 2-byte DWORD comes out with two
      // bytes of whatever its buffer held before. Those two are left out of the comparison.
      for (CRegFileValue& value : expected) {
        if (value.name == "Unterminated") value.data += '\0';
        if (value.name == "Embedded") value.data = Data("a\0");
        if (value.name == "NoBytes") value.data = Data("\0");
      }
      for (CRegFileValue& value : values) {
        if (value.name == "ShortDword" && value.data.size() == 4) value.data.resize(2);
      }
    }
    ExpectSameValues(values, expected);
  }
}

}  // namespace
