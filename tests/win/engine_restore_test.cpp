// The restore against the real registry and file system (run under Wine): a backup made by the
// test in the documented layout comes back value for value and file for file, with attributes
// and modification times; a second restore does nothing; what is there again with other contents
// stays and is reported.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backup/backup.h"
#include "engine/backup/restore.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/win_platform.h"
#include "tests/support/recording_ui.h"
#include "tests/support/reg_file_items.h"
#include "tests/support/saved_globals.h"
#include "tests/win/scratch_files.h"

namespace {

using Lines = std::vector<std::string>;

// root\path opened one name at a time (a deep path passes the ANSI calls' 260 characters); null
// when a key on the way is missing.
HKEY OpenDeep(HKEY root, const std::string& path) {
  HKEY key = root;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t cut = path.find('\\', start);
    if (cut == std::string::npos) cut = path.size();
    HKEY next = nullptr;
    const LONG status =
        RegOpenKeyExA(key, path.substr(start, cut - start).c_str(), 0, KEY_READ, &next);
    if (key != root) RegCloseKey(key);
    if (status != ERROR_SUCCESS) return nullptr;
    key = next;
    start = cut + 1;
  }
  return key;
}

// "type:bytes" of a value as RegQueryValueExA gives it, or "missing".
std::string ValueNow(HKEY root, const std::string& path, const std::string& name) {
  HKEY key = OpenDeep(root, path);
  if (key == nullptr) return "missing";
  std::vector<BYTE> data(4096);
  DWORD size = static_cast<DWORD>(data.size());
  DWORD type = 0;
  const LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
  if (key != root) RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "missing";
  return std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data.data()), size);
}

std::string Expected(const CRegFileValue& value) {
  return std::to_string(value.type) + ":" + value.data;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  return ReadWholeFile(path, &bytes) ? bytes : "<missing>";
}

// A file's last-write time, in 100 ns units; 0 when it cannot be read.
ULONGLONG ModifiedTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

bool SetModifiedTime(const std::string& path, ULONGLONG time) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  const BOOL ok = SetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  return ok != FALSE;
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The real platform and a recording window; a scratch key below the product's settings key of
// HKEY_CURRENT_USER, a scratch key below the product's document type in HKEY_CLASSES_ROOT (a
// restore writes only where a removal may take) and a scratch folder below the temp folder, all
// removed again. The
// backup lives in the scratch folder's "backup", the restored files in its "target".
class RestoreOnWindows : public ::testing::Test {
 protected:
  RestoreOnWindows() {
    const std::string tag = std::to_string(GetCurrentProcessId());
    scratchKey = "Software\\Brindlewick\\The Quazium\\QZRestoreTest-" + tag;
    scratchClass = "Quazapp.Document\\QZRestoreTest-" + tag;
    scratch = TempFolder() + "\\qzrestore-" + tag;
    backup = scratch + "\\backup";
    app = scratch + "\\target\\App";
    g_platform = &platform;
    g_ui = &ui;
    g_pass = CPassState{};
    DeleteScratchTree(scratch);
    MakeFolders(backup);
  }
  ~RestoreOnWindows() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, scratchClass.c_str());
    // The scratch keys, then the keys above them when nothing else is in them.
    RegDeleteKeyA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindlewick\\The Quazium");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brindlewick");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, scratchClass.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "Quazapp.Document");
    DeleteScratchTree(scratch);
  }

  // One file of the backup, as the pass left it: below files\ with its bytes and time.
  std::string AddBackupFile(const std::string& path, const std::string& bytes, ULONGLONG time,
                            bool readOnly) {
    const std::string relative = BackupRelativePath(path);
    const std::string copy = backup + "\\" + relative;
    EXPECT_TRUE(MakeFileWithFolders(copy, bytes)) << copy;
    EXPECT_TRUE(SetModifiedTime(copy, time)) << copy;
    if (readOnly) SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_READONLY);
    items += "file\t" + path + "\t" + relative + "\r\n";
    return copy;
  }
  void AddBackupFolder(const std::string& path) {
    MakeFolders(backup + "\\" + BackupRelativePath(path));
    items += "folder\t" + path + "\t" + BackupRelativePath(path) + "\r\n";
  }
  void AddSection(const CRegFileKey& section, bool wholeKey) {
    sections.push_back(section);
    items += (wholeKey ? "registry key\t" + section.keyText
                       : "registry value\t" + section.keyText + "\\" + section.values[0].name) +
             "\tregistry.reg\r\n";
  }
  void WriteBackup() {
    ASSERT_TRUE(MakeFileWithFolders(backup + "\\registry.reg", WriteRegFile(sections)));
    ASSERT_TRUE(MakeFileWithFolders(backup + "\\items.txt", items));
  }
  Lines Restore() {
    ui.lines.clear();
    g_pass = CPassState{};
    RestoreBackup(backup);
    return ui.lines;
  }

  CSavedGlobals saved;
  CWin32Platform platform;
  CRecordingUi ui;
  std::string scratchKey;
  std::string scratchClass;
  std::string scratch;
  std::string backup;
  std::string app;
  std::vector<CRegFileKey> sections;
  std::string items;
};

// HKCU\<scratch>\Product          values of every type the tool writes, and texts without their
//                                  terminator
//   Deep\Level 00\...\Level 29     a value at the bottom, more than 260 characters down
// HKCU\<scratch>\Settings          "Kept" stays; "Recent" is restored on its own
// HKCR\<scratch class>             (default) = Quazapp.Document
// <scratch>\target\App             Quazapp.exe (read-only), Lang\ (empty), Data\notes.txt
TEST_F(RestoreOnWindows, ABackupComesBackExactlyAndOnlyOnce) {
  const std::string product = "HKEY_CURRENT_USER\\" + scratchKey + "\\Product";
  const std::vector<CRegFileValue> productValues = {
      Value("", kRegSz, std::string("The Quazium\0", 12)),
      Value("Empty", kRegSz, std::string("\0", 1)),
      Value("Count", kRegDword, std::string("\x2a\0\0\0", 4)),
      Value("Size", kRegQword, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)),
      Value("Blob", kRegBinary, std::string("\x00\xff\x10", 3)),
      Value("Home", kRegExpandSz, std::string("%ProgramFiles%\\Q\0", 17)),
      Value("Paths", kRegMultiSz, std::string("C:\\A\0D:\\B\0\0", 11)),
      Value("Marker", kRegNone, std::string()),
      Value("Raw", kRegSz, "no terminator"),
      Value("Odd", kRegSz, std::string("odd\0x", 5)),
  };
  std::string deep = product + "\\Deep";
  for (int level = 0; level < 30; ++level) deep += "\\Level " + std::to_string(level);
  ASSERT_GT(deep.size(), 300u);
  const std::string settings = "HKEY_CURRENT_USER\\" + scratchKey + "\\Settings";
  const CRegFileValue recent = Value("Recent", kRegSz, std::string("C:\\Plan.qzp\0", 12));
  const CRegFileValue classDefault = Value("", kRegSz, std::string("Quazapp.Document\0", 17));
  const std::string classText = "HKEY_CLASSES_ROOT\\" + scratchClass;
  AddSection(Key(product, productValues), true);
  AddSection(Key(deep, {Value("Bottom", kRegSz, std::string("yes\0", 4))}), true);
  AddSection(Key(settings, {recent}), false);
  AddSection(Key(classText, {classDefault}), true);
  HKEY settingsKey = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (scratchKey + "\\Settings").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &settingsKey, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(settingsKey, "Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("k"), 2);
  RegCloseKey(settingsKey);

  const ULONGLONG time = 126260352000000000ull;  // 2001-02-03 00:00 UTC
  const std::string program(std::string("MZ\0\x90", 4) + std::string(5000, 'q'));
  AddBackupFile(app + "\\Quazapp.exe", program, time, true);
  AddBackupFolder(app + "\\Lang");
  AddBackupFolder(app);
  AddBackupFile(app + "\\Data\\notes.txt", "notes\r\n", time + 10000000, false);
  WriteBackup();

  const std::string keyPath = scratchKey + "\\Product";
  const Lines expected = {
      "Restored registry key " + product,
      "Restored registry key " + deep,
      "Restored registry value " + settings + "\\Recent",
      "Restored registry key " + classText,
      "Restored folder " + app,
      "Restored folder " + app + "\\Lang",
      "Restored file " + app + "\\Quazapp.exe",
      "Restored file " + app + "\\Data\\notes.txt",
  };
  EXPECT_EQ(Restore(), expected);
  EXPECT_EQ(g_pass.failedCount, 0);
  for (const CRegFileValue& value : productValues) {
    // Text data that does not end in a terminator may be stored with one (Wine adds it).
    const std::string now = ValueNow(HKEY_CURRENT_USER, keyPath, value.name);
    EXPECT_TRUE(now == Expected(value) || (value.type == kRegSz && now == Expected(value) + '\0'))
        << value.name << ": " << now;
  }
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, deep.substr(18), "Bottom"), std::string("1:yes\0", 6));
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, scratchKey + "\\Settings", "Recent"), Expected(recent));
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, scratchKey + "\\Settings", "Kept"),
            std::string("1:k\0", 4));
  EXPECT_EQ(ValueNow(HKEY_CLASSES_ROOT, scratchClass, ""), Expected(classDefault));
  EXPECT_EQ(FileBytes(app + "\\Quazapp.exe"), program);
  EXPECT_TRUE(IsReadOnly(app + "\\Quazapp.exe"));
  EXPECT_EQ(ModifiedTime(app + "\\Quazapp.exe"), time);
  EXPECT_EQ(FileBytes(app + "\\Data\\notes.txt"), "notes\r\n");
  EXPECT_FALSE(IsReadOnly(app + "\\Data\\notes.txt"));
  EXPECT_EQ(ModifiedTime(app + "\\Data\\notes.txt"), time + 10000000);
  EXPECT_NE(GetFileAttributesA((app + "\\Lang").c_str()), INVALID_FILE_ATTRIBUTES);
  // The backup stays as it was.
  EXPECT_EQ(FileBytes(backup + "\\" + BackupRelativePath(app + "\\Quazapp.exe")), program);

  EXPECT_EQ(Restore(), Lines{}) << "the second restore";
  EXPECT_EQ(g_pass.failedCount, 0);

  // A value with other data and a file made again with other bytes stay as they are and are
  // reported; a value and a file that are gone again come back.
  HKEY productKey = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_ALL_ACCESS, &productKey),
            ERROR_SUCCESS);
  const DWORD otherCount = 7;
  RegSetValueExA(productKey, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&otherCount), 4);
  RegDeleteValueA(productKey, "Blob");
  RegCloseKey(productKey);
  SetFileAttributesA((app + "\\Quazapp.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(MakeFileWithFolders(app + "\\Quazapp.exe", "a newer program"));
  ASSERT_TRUE(DeleteFileA((app + "\\Data\\notes.txt").c_str()));

  EXPECT_EQ(Restore(), (Lines{"Restored registry key " + product,
                              "Unable to restore registry value " + product + "\\Count (exists)",
                              "Unable to restore file " + app + "\\Quazapp.exe (exists)",
                              "Restored file " + app + "\\Data\\notes.txt"}));
  EXPECT_EQ(g_pass.failedCount, 2);
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, keyPath, "Count"), std::string("4:\x07\0\0\0", 6));
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, keyPath, "Blob"), Expected(productValues[4]));
  EXPECT_EQ(FileBytes(app + "\\Quazapp.exe"), "a newer program");
}

}  // namespace

namespace {

bool KeyHasValue(HKEY root, const std::string& path, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found =
      RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

// A forged backup: a start-up entry, a file in System32 and a ".." path that would copy a file
// from outside the backup are refused, and nothing is written; the application file beside them
// comes back.
TEST_F(RestoreOnWindows, AForgedBackupWritesOnlyWhereARemovalMayTake) {
  char systemRoot[MAX_PATH + 1] = {};
  ASSERT_GT(GetEnvironmentVariableA("SystemRoot", systemRoot, sizeof systemRoot), 0u);
  g_run.startupFacts.systemRootFolder = systemRoot;
  const std::string tag = std::to_string(GetCurrentProcessId());
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string evilName = "QZRestoreTest-" + tag;
  const std::string evil = std::string(systemRoot) + "\\System32\\qzrestoretest-" + tag + ".dll";
  const std::string outside = scratch + "\\outside.txt";
  const std::string escaping = app + "\\..\\..\\outside.txt";
  ASSERT_TRUE(MakeFileWithFolders(outside, "outside"));

  CRegFileKey runSection;
  runSection.keyText = "HKEY_CURRENT_USER\\" + run;
  runSection.values = {Value(evilName, kRegSz, std::string("C:\\evil.exe\0", 12))};
  AddSection(runSection, false);
  AddBackupFile(evil, "MZ", 0, false);
  items += "file\t" + escaping + "\t" + BackupRelativePath(escaping) + "\r\n";
  AddBackupFile(app + "\\Quazapp.exe", "program", 0, false);
  WriteBackup();

  EXPECT_EQ(Restore(),
            (Lines{"Unable to restore registry value HKEY_CURRENT_USER\\" + run + "\\" + evilName +
                       " (not a place a removal takes from)",
                   "Unable to restore file " + evil + " (protected folder)",
                   "Unable to restore file " + escaping + " (not a plain path: a . or .. part)",
                   "Restored file " + app + "\\Quazapp.exe"}));
  EXPECT_EQ(g_pass.failedCount, 3);
  EXPECT_FALSE(KeyHasValue(HKEY_CURRENT_USER, run, evilName));
  EXPECT_EQ(GetFileAttributesA(evil.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(FileBytes(outside), "outside");
  DeleteFileA(evil.c_str());
}

// The round trip on the real registry and file system: a really-remove pass takes a key tree
// whose value names hold line breaks and TABs shaped as items.txt lines, and a file; its backup
// (written through to the disk) restores them exactly, and adds no item. The same backup with a
// zero-filled tail on both files (power lost while they were written) still restores the key whose
// section and line come before the damage, and names the damage.
TEST_F(RestoreOnWindows, ARemovalsBackupRestoresNamesWithLineBreaksAndSurvivesAZeroTail) {
  const std::string forged = "\r\nfile\t" + scratch + "\\evil.dll\tfiles\\C\\evil.dll";
  const std::string keyPath = scratchKey + "\\Product";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (keyPath + "\\Sub").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string name = "Line" + forged;
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("v\r\n"), 4);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Top", 0, REG_SZ, reinterpret_cast<const BYTE*>("t"), 2);
  RegCloseKey(key);
  const std::string file = app + "\\Quazapp.exe";
  ASSERT_TRUE(MakeFileWithFolders(file, "program"));

  g_run.backupRoot = scratch + "\\logs";
  MakeFolders(g_run.backupRoot);
  ui.options.passMode = PassMode::kRemove;
  RemoveRegistryKeyTree(kHkeyCurrentUser, scratchKey, "Product", OpenFailures::kQuiet);
  RemoveFile(file, FileKind::kInstallerOrShortcut);
  const std::string made = FinishPassBackup();
  ASSERT_FALSE(made.empty());
  ASSERT_EQ(OpenDeep(HKEY_CURRENT_USER, keyPath), nullptr);
  ASSERT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);

  const std::string product = "HKEY_CURRENT_USER\\" + keyPath;
  backup = made;
  EXPECT_EQ(Restore(), (Lines{"Restored registry key " + product,
                              "Restored registry key " + product + "\\Sub",
                              "Restored file " + file}));
  EXPECT_EQ(g_pass.failedCount, 0);
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, keyPath + "\\Sub", name), std::string("1:v\r\n\0", 6));
  EXPECT_EQ(FileBytes(file), "program");
  EXPECT_EQ(GetFileAttributesA((scratch + "\\evil.dll").c_str()), INVALID_FILE_ATTRIBUTES);

  // The same backup, its second key's section and line lost to zeros: the first key comes back.
  RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str());
  const std::string registry = FileBytes(made + "\\registry.reg");
  const std::string items = FileBytes(made + "\\items.txt");
  const std::string sectionStart("\r\0\n\0\r\0\n\0[", 9);  // a line end, a blank line, '['
  const std::size_t sectionCut =
      registry.find(sectionStart, registry.find(sectionStart, 2) + 1);
  const std::size_t secondLine = items.find("registry key", items.find("registry key") + 1);
  ASSERT_NE(sectionCut, std::string::npos);
  ASSERT_NE(secondLine, std::string::npos);
  std::string damagedRegistry = registry.substr(0, sectionCut + 4);
  damagedRegistry.resize(registry.size(), '\0');
  std::string damagedItems = items.substr(0, secondLine);
  damagedItems.resize(items.size(), '\0');
  DeleteFileA((made + "\\registry.reg").c_str());
  DeleteFileA((made + "\\items.txt").c_str());
  ASSERT_TRUE(MakeFileWithFolders(made + "\\registry.reg", damagedRegistry));
  ASSERT_TRUE(MakeFileWithFolders(made + "\\items.txt", damagedItems));
  const Lines lines = Restore();
  ASSERT_EQ(lines.size(), 3u);
  const std::string from = "Unable to restore from " + made;
  EXPECT_EQ(lines[0].rfind(from + " (items.txt is damaged from line 3", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(from + " (registry.reg is damaged from line ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Restored registry key " + product);
  EXPECT_EQ(ValueNow(HKEY_CURRENT_USER, keyPath, "Top"), std::string("1:t\0", 4));
  EXPECT_EQ(OpenDeep(HKEY_CURRENT_USER, keyPath + "\\Sub"), nullptr);
}

}  // namespace
