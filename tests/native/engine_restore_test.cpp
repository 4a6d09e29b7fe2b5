// The restore of a backup: registry keys and values made back from registry.reg, folders and
// files copied back from files\, nothing overwritten, nothing restored twice, and a damaged backup
// reported item by item; and the round trip through the removal engine's own backups.
#include "engine/backup/restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/backup/backup.h"
#include "engine/backup/restore_parts.h"
#include "engine/pass/known_products.h"
#include "engine/places/removal_places.h"
#include "engine/removal/removal.h"
#include "platform/handles.h"
#include "tests/support/recording_ui.h"
#include "tests/support/reg_file_items.h"
#include "tests/support/saved_globals.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kBackup = "C:\\Docs\\QZRemove Backup\\2007-03-06 14.05.09";
const std::string kProduct = "HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium";
const std::string kSettings = "HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\Settings";
const std::string kApp = "C:\\Program Files\\The Quazium";
constexpr std::uint64_t kModified = 133000000000000000ull;  // a FILETIME in 2022

CRegFileValue Text(const std::string& name, const std::string& text) {
  return Value(name, kRegSz, text + std::string(1, '\0'));
}

// A backup in the layout of engine/backup/backup.h, built item by item: registry.reg from
// WriteRegFile, items.txt line by line, and the files below files\ on the platform.
struct CBackupBuilder {
  explicit CBackupBuilder(CMemoryPlatform& p) : platform(p) {}

  void Key(const std::string& keyText, const std::vector<CRegFileValue>& values = {}) {
    CRegFileKey section;
    section.keyText = keyText;
    section.values = values;
    sections.push_back(section);
    Line("registry key\t" + keyText + "\tregistry.reg");
  }
  void KeyValue(const std::string& keyText, const CRegFileValue& value) {
    CRegFileKey section;
    section.keyText = keyText;
    section.values = {value};
    sections.push_back(section);
    Line("registry value\t" + keyText + "\\" + value.name + "\tregistry.reg");
  }
  // A removed file and its backup (none when backupMade is false), as the pass moved it.
  void File(const std::string& path, const std::string& contents, bool atNextRestart = false,
            bool backupMade = true) {
    const std::string relative = BackupRelativePath(path);
    if (backupMade) {
      platform.AddFile(kBackup + "\\" + relative, contents);
      platform.SetModifiedTime(kBackup + "\\" + relative, kModified);
    }
    Line("file\t" + path + "\t" + relative + (atNextRestart ? " (at the next restart)" : ""));
  }
  void Folder(const std::string& path) {
    platform.AddFolder(kBackup + "\\" + BackupRelativePath(path));
    Line("folder\t" + path + "\t" + BackupRelativePath(path));
  }
  void Line(const std::string& line) { items += line + "\r\n"; }
  void Write() const {
    platform.AddFile(kBackup + "\\registry.reg",
                     registry.empty() ? WriteRegFile(sections) : registry);
    platform.AddFile(kBackup + "\\items.txt", items);
  }

  CMemoryPlatform& platform;
  std::vector<CRegFileKey> sections;
  std::string items;
  std::string registry;  // registry.reg's bytes when a case gives them itself
};

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return hex;
}

// Every key below key (named text) with its values, "text" and "text -> name = type:hex", each
// subkey opened below its parent (deep trees pass the 260-character limit of a path).
void DumpKey(RegKey key, const std::string& text, Lines* out) {
  out->push_back(text);
  std::uint32_t subkeys = 0;
  std::uint32_t values = 0;
  if (g_platform->RegQueryInfoKeyA(key, &subkeys, nullptr, &values, nullptr, nullptr) != 0) return;
  std::vector<char> name(1024);
  std::vector<std::uint8_t> data(4096);
  for (std::uint32_t i = 0; i < values; ++i) {
    std::uint32_t nameLength = static_cast<std::uint32_t>(name.size());
    std::uint32_t size = static_cast<std::uint32_t>(data.size());
    std::uint32_t type = 0;
    if (g_platform->RegEnumValueA(key, i, name.data(), &nameLength, &type, data.data(), &size) != 0)
      continue;
    out->push_back(text + " -> " + std::string(name.data(), nameLength) + " = " +
                   std::to_string(type) + ":" +
                   Hex(std::string(reinterpret_cast<const char*>(data.data()), size)));
  }
  for (std::uint32_t i = 0; i < subkeys; ++i) {
    std::uint32_t nameLength = static_cast<std::uint32_t>(name.size());
    if (g_platform->RegEnumKeyExA(key, i, name.data(), &nameLength) != 0) continue;
    const std::string subkeyName(name.data(), nameLength);
    CRegKey subkey;
    if (g_platform->RegOpenKeyExA(key, subkeyName, 0, kKeyRead, subkey.Put()) != 0) continue;
    DumpKey(subkey.Get(), text + "\\" + subkeyName, out);
  }
}

// The whole registry and file tree: names, values with type and data, files with contents,
// read-only attribute and modification time; sorted, since the order of values is creation order
// (as on Windows) and no part of what a restore should give back.
Lines State(const CMemoryPlatform& platform) {
  Lines state;
  DumpKey(kHkeyLocalMachine, "HKEY_LOCAL_MACHINE", &state);
  DumpKey(kHkeyCurrentUser, "HKEY_CURRENT_USER", &state);
  for (const std::string& path : platform.ListTree("C:")) {
    if (path.back() == '\\') {
      state.push_back(path);
    } else {
      state.push_back(path + " = " + platform.FileContents(path) +
                      (platform.IsReadOnly(path) ? " read-only" : "") + " modified " +
                      std::to_string(platform.ModifiedTime(path)));
    }
  }
  std::sort(state.begin(), state.end());
  return state;
}

// Where a value's type and data show in State.
std::string ValueLine(const std::string& keyText, const CRegFileValue& value) {
  return keyText + " -> " + value.name + " = " + std::to_string(value.type) + ":" +
         Hex(value.data);
}

bool Has(const Lines& lines, const std::string& line) {
  for (const std::string& candidate : lines) {
    if (candidate == line) return true;
  }
  return false;
}

Lines FailureLines(const Lines& lines) {
  Lines failures;
  for (const std::string& line : lines) {
    if (line.compare(0, 18, "Unable to restore ") == 0) failures.push_back(line);
  }
  return failures;
}

struct RestoreCase {
  const char* name;
  // Builds the state before the restore and the backup.
  std::function<void(CMemoryPlatform&, CBackupBuilder&)> arrange;
  Lines lines;  // of the first restore
  // Checks the state after it (the lines aside).
  std::function<void(const CMemoryPlatform&, const Lines& state)> check;
};

// Each case restores its backup twice. The first restore gives the case's lines, one reported
// item per line, a failure counted for each "Unable to restore" line, and no key or file left
// open. The second restores nothing: its lines are the first one's failures, and it changes
// nothing.
void RunRestoreCases(const std::vector<RestoreCase>& cases) {
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    fixture.platform.AddFolder("C:\\Docs");
    fixture.platform.AddKey(kHkeyLocalMachine, "Software");
    fixture.platform.AddKey(kHkeyCurrentUser, "Software");
    CBackupBuilder backup(fixture.platform);
    c.arrange(fixture.platform, backup);
    backup.Write();

    RestoreBackup(kBackup);
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(fixture.ui.items.size(), c.lines.size());
    EXPECT_EQ(g_pass.failedCount, static_cast<int>(FailureLines(c.lines).size()));
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
    const Lines state = State(fixture.platform);
    if (c.check) c.check(fixture.platform, state);

    fixture.ui.lines.clear();
    g_pass = CPassState{};
    RestoreBackup(kBackup);
    EXPECT_EQ(fixture.ui.lines, FailureLines(c.lines)) << "the second restore";
    EXPECT_EQ(State(fixture.platform), state) << "the second restore changed something";
  }
}

// Registry sections: missing keys and values made back with their types and data, in file order
// (parents first), under HKEY_CLASSES_ROOT too; what is there already stays as it is.
TEST(EngineRestore, RegistryKeysAndValues) {
  const std::vector<CRegFileValue> productValues = {
      Text("", "The Quazium"),
      Value("Count", kRegDword, std::string("\x05\0\0\0", 4)),
      Value("Blob", kRegBinary, std::string("\x00\xff\x10", 3)),
      Value("Home", kRegExpandSz, std::string("%ProgramFiles%\\Q\0", 17)),
      Value("Paths", kRegMultiSz, std::string("C:\\A\0D:\\B\0\0", 11)),
      Value("Raw", kRegSz, "no terminator"),
  };
  const CRegFileValue recent = Text("Recent", "C:\\Docs\\Plan.qzp");
  const std::string classes = "HKEY_CLASSES_ROOT\\.qzp";
  std::vector<RestoreCase> cases = {
      {"a missing tree and a value of a key that stays",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         p.SetString(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium\\Settings", "Other",
                     "x");
         b.Key("HKEY_LOCAL_MACHINE\\Software\\Brindlewick", {Text("Owner", "Brindlewick")});
         b.Key(kProduct, productValues);
         b.Key(kProduct + "\\Profiles");  // no values: made all the same
         b.KeyValue(kSettings, recent);
       },
       {"Restored registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick",
        "Restored registry key " + kProduct, "Restored registry key " + kProduct + "\\Profiles",
        "Restored registry value " + kSettings + "\\Recent"},
       [&](const CMemoryPlatform& p, const Lines& state) {
         for (const CRegFileValue& value : productValues)
           EXPECT_TRUE(Has(state, ValueLine(kProduct, value))) << value.name;
         EXPECT_TRUE(Has(state, ValueLine(kSettings, recent)));
         EXPECT_TRUE(Has(state, ValueLine(kSettings, Text("Other", "x"))));
         EXPECT_TRUE(
             p.KeyExists(kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium\\Profiles"));
       }},
      {"a key under HKEY_CLASSES_ROOT is made there",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(classes, {Text("", "Quazapp.Document")});
         b.Key(classes + "\\ShellNew", {Text("FileName", "Default.qzt")});
       },
       {"Restored registry key " + classes, "Restored registry key " + classes + "\\ShellNew"},
       [&](const CMemoryPlatform& p, const Lines& state) {
         EXPECT_TRUE(p.KeyExists(kHkeyLocalMachine, "Software\\Classes\\.qzp\\ShellNew"));
         EXPECT_TRUE(Has(state, ValueLine("HKEY_LOCAL_MACHINE\\Software\\Classes\\.qzp",
                                          Text("", "Quazapp.Document"))));
       }},
      {"values that are there: the same stay silent, others stay and are reported",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         const std::string path = "Software\\Brindlewick\\The Quazium";
         p.SetString(kHkeyLocalMachine, path, "Version", "6.0");       // other data
         p.SetDword(kHkeyLocalMachine, path, "Count", 5);              // the same
         p.SetDword(kHkeyLocalMachine, path, "Language", 1031);        // another type
         p.SetString(kHkeyCurrentUser, path + "\\Settings", "Recent", "elsewhere");
         // A text that the system stored with a terminator the backup's data lacks is the same
         // text; bytes that are no text are compared exactly.
         p.SetString(kHkeyLocalMachine, path, "Raw", "no terminator");
         p.SetBinary(kHkeyLocalMachine, path, "Blob", std::string("ab\0", 3));
         b.Key(kProduct,
               {Text("Version", "5.0"), Value("Count", kRegDword, std::string("\x05\0\0\0", 4)),
                Text("Language", "1031"), Text("Path", "C:\\Q"),
                Value("Raw", kRegSz, "no terminator"), Value("Blob", kRegBinary, "ab")});
         b.Key(kProduct + "\\Same", {});
         b.KeyValue(kSettings, recent);
       },
       {"Restored registry key " + kProduct,
        "Unable to restore registry value " + kProduct + "\\Version (exists)",
        "Unable to restore registry value " + kProduct + "\\Language (exists)",
        "Unable to restore registry value " + kProduct + "\\Blob (exists)",
        "Restored registry key " + kProduct + "\\Same",
        "Unable to restore registry value " + kSettings + "\\Recent (exists)"},
       [&](const CMemoryPlatform&, const Lines& state) {
         EXPECT_TRUE(Has(state, ValueLine(kProduct, Text("Version", "6.0"))));
         EXPECT_TRUE(Has(state, ValueLine(kProduct, Value("Language", kRegDword,
                                                          std::string("\x07\x04\0\0", 4)))));
         EXPECT_TRUE(Has(state, ValueLine(kProduct, Text("Path", "C:\\Q"))));
         EXPECT_TRUE(Has(state, ValueLine(kSettings, Text("Recent", "elsewhere"))));
       }},
      {"keys the pass removed after their subkeys or their values, as shared trees are emptied",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(kProduct, {Text("Version", "5.0")});
         b.Key("HKEY_LOCAL_MACHINE\\Software\\Brindlewick");  // made on the way to the first
         b.KeyValue(kSettings, recent);
         b.Key(kSettings);
       },
       {"Restored registry key " + kProduct,
        "Restored registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick",
        "Restored registry value " + kSettings + "\\Recent", "Restored registry key " + kSettings},
       nullptr},
      {"a key and a value whose names hold a TAB and line breaks",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(kProduct + "\\Tab\there");
         b.KeyValue(kSettings, Text("Line\r\nbreak\nand\ttab", "x"));
       },
       {"Restored registry key " + kProduct + "\\Tab\there",
        "Restored registry value " + kSettings + "\\Line\r\nbreak\nand\ttab"},
       [&](const CMemoryPlatform&, const Lines& state) {
         EXPECT_TRUE(Has(state, ValueLine(kSettings, Text("Line\r\nbreak\nand\ttab", "x"))));
       }},
      {"a key that cannot be made, and the sections after it",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         p.InjectFault("RegCreateKeyExA", kProduct, kErrorAccessDenied);
         p.InjectFault("RegSetValueExA", kSettings + "\\Recent", kErrorAccessDenied);
         b.Key(kProduct, {Text("Version", "5.0")});
         b.Key(kProduct + "\\Profiles");
         b.KeyValue(kSettings, recent);
         b.KeyValue(kSettings, Text("Size", "10"));
       },
       {"Unable to restore registry key " + kProduct + " (RegCreateKeyEx returned 5)",
        "Unable to restore registry key " + kProduct + "\\Profiles (RegCreateKeyEx returned 5)",
        // The key was made for the value, which then could not be set.
        "Unable to restore registry value " + kSettings + "\\Recent (RegSetValueEx returned 5)",
        "Restored registry value " + kSettings + "\\Size"},
       nullptr},
  };
  RunRestoreCases(cases);
}

// A tree deeper than any path the ANSI calls take: made one key below the other, each with its
// value, and left with no key open.
TEST(EngineRestore, ADeepTree) {
  std::string keyText = "HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\Deep";
  Lines lines;
  std::vector<std::string> texts;
  for (int level = 0; level < 300; ++level) {
    keyText += "\\Level " + std::to_string(level);
    texts.push_back(keyText);
    lines.push_back("Restored registry key " + keyText);
  }
  ASSERT_GT(texts.back().size(), 2000u);
  RunRestoreCases({{"300 levels",
                    [&](CMemoryPlatform&, CBackupBuilder& b) {
                      for (const std::string& text : texts) b.Key(text, {Text("Name", text)});
                    },
                    lines,
                    [&](const CMemoryPlatform&, const Lines& state) {
                      EXPECT_TRUE(Has(state, ValueLine(texts.back(), Text("Name", texts.back()))));
                    }}});
}

// A registry.reg that does not match items.txt, or cannot be read: each registry item fails with
// the reason, and the files are restored all the same.
TEST(EngineRestore, ADamagedRegistryFile) {
  const auto withFile = [](CBackupBuilder& b) { b.File(kApp + "\\Quazapp.exe", "program"); };
  const std::string restoredFile = "Restored file " + kApp + "\\Quazapp.exe";
  const std::string valueText = kSettings + "\\Recent";
  std::vector<RestoreCase> cases = {
      {"a malformed line",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(kProduct, {Text("Version", "5.0")});
         b.KeyValue(kSettings, Text("Recent", "x"));
         withFile(b);
         // The second value line has lost its data.
         b.registry = Utf16Bytes(
             u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n"
             u"[HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The "
             u"Quazium]\r\n\"Version\"=\"5.0\"\r\n\r\n"
             u"[HKEY_CURRENT_USER\\Software\\Brindlewick\\The "
             u"Quazium\\Settings]\r\n\"Recent\"\r\n");
       },
       // The whole section before the damaged line is restored; the cut one is not.
       {"Unable to restore from " + kBackup +
            " (registry.reg is damaged from line 7: no '=' after the value name; the sections "
            "before it are restored)",
        "Restored registry key " + kProduct,
        "Unable to restore registry value " + valueText + " (its section is damaged)",
        restoredFile},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_TRUE(p.ValueExists(kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium",
                                   "Version"));
         EXPECT_FALSE(
             p.KeyExists(kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium\\Settings"));
       }},
      {"registry.reg missing",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         b.Key(kProduct);
         withFile(b);
         p.InjectFault("CrtFopen", kBackup + "\\registry.reg", 2);
       },
       {"Unable to restore registry key " + kProduct + " (cannot read registry.reg: errno 2)",
        restoredFile},
       nullptr},
      {"more registry lines than sections",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(kProduct);
         b.KeyValue(kSettings, Text("Recent", "x"));
         b.sections.pop_back();
         withFile(b);
       },
       {"Restored registry key " + kProduct,
        "Unable to restore registry value " + valueText + " (missing from registry.reg)",
        restoredFile},
       nullptr},
      {"more sections than registry lines",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(kProduct);
         b.Key(kProduct + "\\Extra");
         b.items = "registry key\t" + kProduct + "\tregistry.reg\r\n";
         withFile(b);
       },
       {"Restored registry key " + kProduct,
        "Unable to restore registry key " + kProduct + "\\Extra (not listed in items.txt)",
        restoredFile},
       nullptr},
      {"lines that name other keys and values than their sections",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Key(kProduct);
         b.KeyValue(kSettings, Text("Recent", "x"));
         b.items = "registry key\t" + kProduct + "\\Other\tregistry.reg\r\n"
                   "registry value\t" + kSettings + "\\Size\tregistry.reg\r\n";
         withFile(b);
       },
       {"Unable to restore registry key " + kProduct +
            "\\Other (does not match section 1 of registry.reg)",
        "Unable to restore registry value " + kSettings +
            "\\Size (does not match section 2 of registry.reg)",
        restoredFile},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_FALSE(p.KeyExists(kHkeyLocalMachine, "Software\\Brindlewick"));
       }},
      {"a name without an exact ANSI form",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         // "[HKEY_CURRENT_USER\Software\あ]" with its value, which the ANSI calls cannot name.
         b.registry = Utf16Bytes(
             u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n"
             u"[HKEY_CURRENT_USER\\Software\\\x3042]\r\n\"Name\"=\"x\"\r\n\r\n");
         b.Line("registry key\tHKEY_CURRENT_USER\\Software\\?\tregistry.reg");
         withFile(b);
       },
       {"Unable to restore registry key HKEY_CURRENT_USER\\Software\\? (its text has no exact "
        "form in the ANSI code page)",
        restoredFile},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_TRUE(p.SubkeyNames(kHkeyCurrentUser, "Software").empty());
       }},
  };
  RunRestoreCases(cases);
}

// Folders made again parents first, files copied back with their attributes and time, never
// over what is there again, never through a link.
TEST(EngineRestore, FoldersAndFiles) {
  const std::string exe = kApp + "\\Quazapp.exe";
  const std::string templ = kApp + "\\Templates\\Default.qzt";
  std::vector<RestoreCase> cases = {
      {"a removed tree: folders parents first, files with read-only attribute and time",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         p.AddFolder("C:\\Program Files");
         // In the order of removal: a folder's files, then the folder.
         b.File(templ, "template");
         b.Folder(kApp + "\\Templates");
         b.Folder(kApp + "\\Lang");  // empty
         b.File(exe, "program");
         p.SetReadOnly(kBackup + "\\" + BackupRelativePath(exe), true);
         b.Folder(kApp);
         // A file whose folder was not removed, and is gone now: the folder is made silently.
         b.File("C:\\Users\\u\\AppData\\Roaming\\Quazium\\q.ini", "[q]");
       },
       {"Restored folder " + kApp, "Restored folder " + kApp + "\\Templates",
        "Restored folder " + kApp + "\\Lang", "Restored file " + templ, "Restored file " + exe,
        "Restored file C:\\Users\\u\\AppData\\Roaming\\Quazium\\q.ini"},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_EQ(p.FileContents(exe), "program");
         EXPECT_TRUE(p.IsReadOnly(exe));
         EXPECT_EQ(p.ModifiedTime(exe), kModified);
         EXPECT_FALSE(p.IsReadOnly(templ));
         EXPECT_EQ(p.ModifiedTime(templ), kModified);
         EXPECT_TRUE(p.IsFolder(kApp + "\\Lang"));
         // The backup stays as it was.
         EXPECT_EQ(p.FileContents(kBackup + "\\" + BackupRelativePath(exe)), "program");
       }},
      {"files and folders there again",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         p.AddFile(exe, "a newer program");  // recreated at its place
         p.AddFile(templ, "template");       // the backup's bytes: restored before
         p.AddFile(kApp + "\\Lang", "a file where the folder was");
         b.File(exe, "program");
         b.File(templ, "template");
         b.Folder(kApp + "\\Lang");
         b.Folder(kApp);
       },
       {"Unable to restore folder " + kApp + "\\Lang (a file stands at its place)",
        "Unable to restore file " + exe + " (exists)"},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_EQ(p.FileContents(exe), "a newer program");
         EXPECT_EQ(p.FileContents(kApp + "\\Lang"), "a file where the folder was");
       }},
      {"a link stands where a removed folder was: nothing is written through it",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         p.AddFolder("C:\\Elsewhere");
         p.AddFolder("C:\\Program Files");
         p.AddFolderLink(kApp, "C:\\Elsewhere");
         b.File(templ, "template");
         b.Folder(kApp + "\\Templates");
         b.File(exe, "program");
         b.Folder(kApp);
       },
       {"Unable to restore folder " + kApp + " (a link stands at its place)",
        "Unable to restore folder " + kApp + "\\Templates (its folder " + kApp +
            " was not restored)",
        "Unable to restore file " + templ + " (its folder " + kApp +
            "\\Templates was not restored)",
        "Unable to restore file " + exe + " (its folder " + kApp + " was not restored)"},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_EQ(p.ListTree("C:\\Elsewhere"), Lines{"C:\\Elsewhere\\"});
       }},
      {"links at a file's place and at a folder on the way: nothing is written through them",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         p.AddFile("C:\\Elsewhere\\victim.dll", "system file");
         p.AddFileLink(exe, "C:\\Elsewhere\\victim.dll");
         p.AddFolderLink("C:\\Users\\u\\AppData", "C:\\Elsewhere");
         b.File(exe, "program");
         b.File("C:\\Users\\u\\AppData\\Roaming\\Quazium\\q.ini", "[q]");
       },
       {"Unable to restore file " + exe + " (exists)",
        "Unable to restore file C:\\Users\\u\\AppData\\Roaming\\Quazium\\q.ini (a link "
        "stands at C:\\Users\\u\\AppData)"},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_EQ(p.ListTree("C:\\Elsewhere"),
                   (Lines{"C:\\Elsewhere\\", "C:\\Elsewhere\\victim.dll"}));
         EXPECT_EQ(p.FileContents("C:\\Elsewhere\\victim.dll"), "system file");
       }},
      {"a link the pass removed, and files whose backups are not there",
       [&](CMemoryPlatform&, CBackupBuilder& b) {
         b.Line("link\tC:\\Users\\u\\Documents\\Quazium Projects\t(recorded only)");
         b.File(exe, "program", true, false);  // moves into the backup at the next restart
         b.File(kApp + "\\Quazapp.dll", "library", false, false);
         b.File(templ, "template", true, true);  // the restart has moved it
       },
       {"Unable to restore folder C:\\Users\\u\\Documents\\Quazium Projects (a link is recorded, "
        "not restored)",
        "Unable to restore file " + exe + " (its backup is made at the next restart)",
        "Unable to restore file " + kApp + "\\Quazapp.dll (its backup " + kBackup +
            "\\files\\C\\Program Files\\The Quazium\\Quazapp.dll is missing)",
        "Restored file " + templ},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_FALSE(p.PathExists("C:\\Users\\u\\Documents\\Quazium Projects"));
       }},
      {"a line whose backup stands for another path, and a copy that fails",
       [&](CMemoryPlatform& p, CBackupBuilder& b) {
         b.File(exe, "program");
         // An edited line: the program's backup sent into the Windows folder.
         b.Line("file\tC:\\Windows\\System32\\q.dll\t" + BackupRelativePath(exe));
         b.File(kApp + "\\Quazapp.dll", "library");
         p.InjectFault("CopyFileA", kBackup + "\\" + BackupRelativePath(kApp + "\\Quazapp.dll"),
                       kErrorAccessDenied);
       },
       {"Restored file " + exe,
        "Unable to restore file C:\\Windows\\System32\\q.dll (items.txt gives it the backup "
        "files\\C\\Program Files\\The Quazium\\Quazapp.exe, which stands for another path)",
        "Unable to restore file " + kApp + "\\Quazapp.dll (CopyFile returned 5)"},
       [&](const CMemoryPlatform& p, const Lines&) {
         EXPECT_FALSE(p.PathExists("C:\\Windows\\System32\\q.dll"));
       }},
  };
  RunRestoreCases(cases);
}

// A folder that is not a backup: one line that says why, and nothing else.
// An items.txt whose tail is damaged (power lost while it was written: zeros, or a last line
// without its end) gives the items before the damage; escaped fields are read back; a later line
// for a file stands for it.
TEST(EngineRestore, ADamagedOrRewrittenItemsFile) {
  const std::string header = std::string(kItemsHeader) + "\r\n";
  const std::string zeros(40, '\0');
  const std::string a = "C:\\Q\\a.txt";
  const std::string b = "C:\\Q\\b%.txt";
  const std::string damaged =
      "Unable to restore from " + kBackup + " (items.txt is damaged from line ";
  const std::string restoredA = "Restored file " + a;
  const auto bothFiles = [&](CBackupBuilder& builder) {
    builder.File(a, "a");
    builder.platform.AddFile(kBackup + "\\" + BackupRelativePath(b), "b");
  };
  const std::string lineB =
      "file\t" + EscapeItemField(b) + "\t" + EscapeItemField(BackupRelativePath(b)) + "\r\n";
  std::vector<RestoreCase> cases = {
      {"zeros after the lines",
       [&](CMemoryPlatform&, CBackupBuilder& builder) {
         bothFiles(builder);
         builder.items = header + builder.items + lineB + zeros;
       },
       {damaged + "4; the items before it are restored)", restoredA, "Restored file " + b}, {}},
      {"a last line without its end",
       [&](CMemoryPlatform&, CBackupBuilder& builder) {
         bothFiles(builder);
         builder.items = header + builder.items + lineB.substr(0, 12);
       },
       {damaged + "3; the items before it are restored)", restoredA}, {}},
      {"zeros in a file without escapes",
       [&](CMemoryPlatform&, CBackupBuilder& builder) {
         bothFiles(builder);
         builder.items += zeros;
       },
       {damaged + "2; the items before it are restored)", restoredA}, {}},
      {"a field that was not written escaped",
       [&](CMemoryPlatform&, CBackupBuilder& builder) {
         bothFiles(builder);
         builder.items = header + builder.items + "file\tC:\\Q\\b%zz\tfiles\\C\\Q\\b%zz\r\n";
       },
       {"Unable to restore from " + kBackup + " (items.txt line 3 is not an item)", restoredA}, {}},
      {"a file that did not go after all, and one that waits for the restart",
       [&](CMemoryPlatform& p, CBackupBuilder& builder) {
         bothFiles(builder);
         p.AddFile(b, "b");  // still at its place until the restart
         builder.items = header + builder.items + lineB + "file\t" + a + "\t" +
                         kNotRemovedWhere + "\r\n" + lineB.substr(0, lineB.size() - 2) +
                         kRemovedAtRestartSuffix + "\r\n";
       },
       {"Unable to restore file " + b + " (" + kRestoreRemovedAtNextRestart + ")"},
       [&](const CMemoryPlatform& p, const Lines&) { EXPECT_FALSE(p.PathExists(a)); }},
  };
  RunRestoreCases(cases);
}

// A backup file larger than the limit is refused unread: a restore never tries to hold an absurd
// file in memory.
TEST(EngineRestore, ReadsNoFileLargerThanItsLimit) {
  CPassFixture fixture;
  fixture.platform.AddFile("C:\\B\\ten.txt", std::string(10, 'x'));
  for (const std::size_t limit : {std::size_t{10}, std::size_t{100000}}) {
    std::string bytes = "unchanged";
    EXPECT_EQ(ReadWholeFile("C:\\B\\ten.txt", &bytes, limit), 0);
    EXPECT_EQ(bytes, std::string(10, 'x'));
  }
  std::string bytes = "unchanged";
  EXPECT_EQ(ReadWholeFile("C:\\B\\ten.txt", &bytes, 9), kFileTooLarge);
  EXPECT_EQ(bytes, "unchanged");
  EXPECT_EQ(ReadFailure("items.txt", kFileTooLarge), "items.txt is larger than 256 MiB");
  EXPECT_EQ(ReadFailure("items.txt", 2), "cannot read items.txt: errno 2");
}

TEST(EngineRestore, NotABackup) {
  struct Case {
    const char* name;
    std::function<void(CMemoryPlatform&)> arrange;
    Lines lines;
  } cases[] = {
      {"no such folder", [](CMemoryPlatform&) {},
       {"Unable to restore from " + kBackup + " (no such folder)"}},
      {"no items.txt", [](CMemoryPlatform& p) { p.AddFolder(kBackup); },
       {"Unable to restore from " + kBackup + " (cannot read items.txt: errno 2)"}},
      {"lines that are not items",
       [](CMemoryPlatform& p) {
         p.AddFile(kBackup + "\\items.txt", "notes\r\nfile\tC:\\Q\\a.txt\r\nfolder\tno tab\r\n");
         p.AddFile(kBackup + "\\files\\C\\Q\\a.txt", "a");
       },
       {"Unable to restore from " + kBackup + " (items.txt line 1 is not an item)",
        "Unable to restore from " + kBackup + " (items.txt line 2 is not an item)",
        "Unable to restore from " + kBackup + " (items.txt line 3 is not an item)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture fixture;
    c.arrange(fixture.platform);
    RestoreBackup(kBackup + "\\");
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, static_cast<int>(c.lines.size()));
    ASSERT_FALSE(fixture.ui.items.empty());
    EXPECT_EQ(fixture.ui.items[0].kind, ItemKind::kBackup);
    EXPECT_EQ(fixture.ui.items[0].outcome, ItemOutcome::kFailed);
  }
}

// The round trip: what a really-remove pass takes away with its backup, the restore puts back as
// it was, key for key, value for value, file for file; and it names every removed item back.
// Names that hold line breaks and TABs (shaped as items.txt lines) come back exactly and add no
// item. losePower: the power goes right after the pass, and only what is on the disk remains.
void RoundTrip(bool losePower) {
  CPassFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  g_run.backupRoot = "C:\\Docs";
  p.AddFolder("C:\\Docs");
  const std::string product = "Software\\Brindlewick\\The Quazium";
  p.SetString(kHkeyLocalMachine, product, "", "The Quazium");
  p.SetDword(kHkeyLocalMachine, product + "\\5", "Installed", 1);
  p.SetBinary(kHkeyLocalMachine, product + "\\5\\Profiles", "Blob", std::string("\x00\xff", 2));
  p.SetBinary(kHkeyLocalMachine, product + "\\5\\Profiles", "Paths",
              std::string("C:\\A\0D:\\B\0\0", 11), kRegMultiSz);
  p.AddKey(kHkeyLocalMachine, product + "\\5\\Empty");
  const std::string folders = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
  p.SetString(kHkeyLocalMachine, folders, kApp + "\\", "");
  p.SetString(kHkeyLocalMachine, folders, "C:\\Other\\", "");
  p.SetString(kHkeyClassesRoot, ".qzp", "", "Quazapp.Document");
  p.AddFile(kApp + "\\Quazapp.exe", "program");
  p.SetReadOnly(kApp + "\\Quazapp.exe", true);
  p.SetModifiedTime(kApp + "\\Quazapp.exe", kModified);
  p.AddFile(kApp + "\\Templates\\Default.qzt", "template");
  p.SetModifiedTime(kApp + "\\Templates\\Default.qzt", kModified + 1);
  p.AddFolder(kApp + "\\Lang");
  p.AddFile("C:\\Users\\u\\Desktop\\The Quazium.lnk", "link");
  const std::string forged = "\r\nfile\tC:\\Windows\\System32\\q.dll\tfiles\\C\\Windows\\q.dll";
  p.SetString(kHkeyLocalMachine, product + "\\5", "Line" + forged, "100%\r\n");
  p.SetString(kHkeyLocalMachine, folders, "C:\\Odd" + forged, "");
  const Lines before = State(p);

  RemoveRegistryKeyTree(kHkeyLocalMachine, "Software\\Brindlewick", "The Quazium",
                        OpenFailures::kQuiet);
  RemoveRegistryValue(kHkeyLocalMachine, folders, kApp + "\\", OpenFailures::kQuiet);
  RemoveRegistryValue(kHkeyLocalMachine, folders, "C:\\Odd" + forged, OpenFailures::kQuiet);
  RemoveRegistryKeyTree(kHkeyClassesRoot, "", ".qzp", OpenFailures::kQuiet);
  RemoveFolderTree(kApp, FileKind::kApplication);
  RemoveFile("C:\\Users\\u\\Desktop\\The Quazium.lnk", FileKind::kInstallerOrShortcut);
  const std::string backup = FinishPassBackup();
  ASSERT_FALSE(backup.empty());
  if (losePower) p.LosePower();
  std::set<std::string> removed;
  for (const std::string& line : fixture.ui.lines) {
    ASSERT_EQ(line.compare(0, 8, "Removed "), 0) << line;
    removed.insert(line.substr(8));
  }
  ASSERT_NE(State(p), before);

  fixture.ui.lines.clear();
  g_pass = CPassState{};
  RestoreBackup(backup);

  // Every removed item is named back; the restore names the files of a removed folder as well.
  std::set<std::string> restored;
  for (const std::string& line : fixture.ui.lines) {
    ASSERT_EQ(line.compare(0, 9, "Restored "), 0) << line;
    restored.insert(line.substr(9));
  }
  for (const std::string& item : removed) EXPECT_EQ(restored.count(item), 1u) << item;
  for (const std::string& item : restored) {
    if (removed.count(item) == 0) {
      EXPECT_EQ(item.compare(0, 5 + kApp.size(), "file " + kApp), 0) << item;
    }
  }
  EXPECT_EQ(g_pass.failedCount, 0);
  // The backup itself is new in C:\Docs; everything else is as before the removal.
  Lines after;
  for (const std::string& line : State(p)) {
    if (line.compare(0, 8, "C:\\Docs\\") != 0) after.push_back(line);
  }
  Lines expected;
  for (const std::string& line : before) {
    if (line.compare(0, 8, "C:\\Docs\\") != 0) expected.push_back(line);
  }
  EXPECT_EQ(after, expected);
}

TEST(EngineRestore, PutsBackWhatARemovalPassTook) {
  for (const bool losePower : {false, true}) {
    SCOPED_TRACE(losePower ? "power lost after the pass" : "as written");
    RoundTrip(losePower);
  }
}

// A file held by a running program is copied into the backup and removed at the next restart:
// until then it is still at its place, and a restore says so instead of taking it for one that is
// back; after the restart the restore puts it back.
TEST(EngineRestore, AHeldFileComesBackAfterTheRestartThatRemovesIt) {
  CPassFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  g_run.backupRoot = "C:\\Docs";
  p.AddFolder("C:\\Docs");
  const std::string exe = kApp + "\\Quazapp.exe";
  p.AddFile(exe, "program");
  p.SetInUse(exe, true);
  RemoveFile(exe, FileKind::kInstallerOrShortcut);
  const std::string backup = FinishPassBackup();
  ASSERT_FALSE(backup.empty());

  fixture.ui.lines.clear();
  g_pass = CPassState{};
  RestoreBackup(backup);
  EXPECT_EQ(fixture.ui.lines,
            Lines{"Unable to restore file " + exe + " (" + kRestoreRemovedAtNextRestart + ")"});
  EXPECT_EQ(g_pass.failedCount, 1);

  p.Restart();
  ASSERT_FALSE(p.PathExists(exe));
  fixture.ui.lines.clear();
  g_pass = CPassState{};
  RestoreBackup(backup);
  EXPECT_EQ(fixture.ui.lines, Lines{"Restored file " + exe});
  EXPECT_EQ(p.FileContents(exe), "program");
}

}  // namespace

namespace {

// A forged items.txt: each file and folder line names a place that is not plain or that no
// removal could have taken from. Nothing is written there, and no file outside the backup's
// files\ folder is copied; the plain line beside them is restored.
TEST(EngineRestore, FilesOnlyAtPlainPlacesARemovalMayTake) {
  const std::string plain = "not a plain path: ";
  struct Case {
    const char* kind;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      // Folders come first, parents before what they hold.
      {"folder", "C:\\", plain + "an empty name or one that ends in a dot or a blank"},
      {"folder", "C:\\Windows\\System32\\Tasks\\Evil", "protected folder"},
      {"file", "C:\\Windows\\System32\\evil.dll", "protected folder"},
      {"file", "C:\\Windows\\Installer\\..\\System32\\evil.dll", plain + "a . or .. part"},
      {"file", "C:\\Docs\\QZRemove Backup\\x\\..\\..\\..\\secret.txt", plain + "a . or .. part"},
      {"file", "C:\\Apps\\.\\evil.dll", plain + "a . or .. part"},
      {"file", "\\\\?\\C:\\Apps\\evil.dll", plain + "a device path"},
      {"file", "\\\\.\\C:\\Apps\\evil.dll", plain + "a device path"},
      {"file", "C:\\Apps\\readme.txt:evil", plain + "a stream name"},
      {"file", "C:\\Apps\\a\x01" "b.txt", plain + "a control character"},
      {"file", "C:\\Apps/evil.dll", plain + "a forward slash"},
      {"file", "C:\\Apps\\evil.dll.", plain + "an empty name or one that ends in a dot or a blank"},
      {"file", "C:\\Apps\\\\evil.dll", plain + "an empty name or one that ends in a dot or a blank"},
      {"file", "Apps\\evil.dll", plain + "neither a drive nor a share path"},
      {"file", "\\\\server\\share", plain + "a share without a name below it"},
  };
  CPassFixture fixture;
  CMemoryPlatform& p = fixture.platform;
  g_run.startupFacts.systemRootFolder = "C:\\Windows";
  p.AddFile("C:\\Windows\\System32\\kernel32.dll", "system");
  p.AddFile("C:\\secret.txt", "secret");
  p.AddFolder("C:\\Apps");
  CBackupBuilder backup(p);
  Lines expected;
  for (const Case& c : cases) {
    const std::string relative = "files\\" + std::string(c.path.size() > 1 && c.path[1] == ':'
                                                             ? c.path.substr(0, 1) + c.path.substr(2)
                                                             : c.path);
    if (std::string(c.kind) == "file") p.AddFile(kBackup + "\\" + relative, "forged");
    backup.Line(std::string(c.kind) + "\t" + c.path + "\t" + relative);
  }
  // The installer's cached package and an application file are places a removal takes from.
  backup.File("C:\\Windows\\Installer\\{CODE}\\cache.msi", "package");
  backup.File("C:\\Apps\\The Quazium\\Quazapp.exe", "program");
  backup.Write();
  const Lines before = p.ListTree("C:\\Windows\\System32");

  RestoreBackup(kBackup);

  for (const Case& c : cases)
    expected.push_back("Unable to restore " + std::string(c.kind) + " " + c.path + " (" +
                       c.reason + ")");
  expected.push_back("Restored file C:\\Windows\\Installer\\{CODE}\\cache.msi");
  expected.push_back("Restored file C:\\Apps\\The Quazium\\Quazapp.exe");
  EXPECT_EQ(fixture.ui.lines, expected);
  EXPECT_EQ(g_pass.failedCount, static_cast<int>(std::size(cases)));
  EXPECT_EQ(p.ListTree("C:\\Windows\\System32"), before);
  EXPECT_EQ(p.ListTree("C:\\Apps"),
            (Lines{"C:\\Apps\\", "C:\\Apps\\The Quazium\\", "C:\\Apps\\The Quazium\\Quazapp.exe"}));
  EXPECT_EQ(p.FileContents("C:\\secret.txt"), "secret");
  EXPECT_EQ(p.FileContents("C:\\Windows\\Installer\\{CODE}\\cache.msi"), "package");
}

}  // namespace

namespace {

// The places a removal takes registry items from, in both views, and places it never takes from.
TEST(RegistryRemovalPlaces, KnowsEveryStagesLocationsAndNothingElse) {
  CSavedGlobals saved;
  BuildKnownProductTable();
  const std::string code = "C0DE0042-0001-4000-8000-000000000001";
  const std::string packed = PackInstallerGuid(code);
  ASSERT_FALSE(packed.empty());
  const std::string currentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
  const std::string wowCurrentVersion = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion";
  const std::string folders = currentVersion + "\\Installer\\Folders";
  const std::string folderValue = "C:\\Apps\\The Quazium\\";
  const std::string packedValue = packed;
  const std::string runValue = "{" + code + "}";
  struct Case {
    RegKey root;
    std::string key;
    const std::string* value;
    bool allowed;
  } cases[] = {
      // The settings keys and everything below them, in either view, and the maker's key.
      {kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium\\5", nullptr, true},
      {kHkeyLocalMachine, "Software\\Wow6432Node\\Brindlewick\\The Quazium", nullptr, true},
      {kHkeyCurrentUser, "software\\brindlewick\\THE QUAZIUM\\Settings", &folderValue, true},
      {kHkeyCurrentUser, "Software\\Brindlewick", nullptr, true},
      {kHkeyCurrentUser, "Software\\Brindlewick\\Other Product", nullptr, false},
      {kHkeyClassesRoot, "Quazapp.Document\\shell\\open", nullptr, true},
      {kHkeyClassesRoot, "Wow6432Node\\.qzp", nullptr, true},
      {kHkeyLocalMachine, "Software\\Classes\\Applications\\Quazapp.exe", nullptr, true},
      {kHkeyClassesRoot, ".exe", nullptr, false},
      {kHkeyCurrentUser, "AppEvents\\Schemes\\Apps\\Quazapp\\Open", nullptr, true},
      {kHkeyCurrentUser, "AppEvents\\Schemes\\Apps\\Explorer", nullptr, false},
      // Entries below the uninstall, installer-product and repair keys, never those keys.
      {kHkeyLocalMachine, currentVersion + "\\Uninstall\\{" + code + "}", nullptr, true},
      {kHkeyLocalMachine, wowCurrentVersion + "\\Uninstall\\The Quazium 4", nullptr, true},
      {kHkeyLocalMachine, currentVersion + "\\Uninstall", nullptr, false},
      {kHkeyLocalMachine,
       currentVersion + "\\Installer\\UserData\\S-1-5-18\\Products\\" + packed +
           "\\InstallProperties",
       nullptr, true},
      {kHkeyLocalMachine, "Software\\Wise Solutions\\Wise Installation System\\Repair\\QZ",
       nullptr, true},
      // The folder registrations: their values only.
      {kHkeyLocalMachine, folders, &folderValue, true},
      {kHkeyLocalMachine, folders, nullptr, false},
      {kHkeyLocalMachine, folders + "\\Sub", &folderValue, false},
      // The shared trees: what names a known product.
      {kHkeyClassesRoot, "Installer\\Products\\" + packed, nullptr, true},
      {kHkeyLocalMachine, "Software\\Classes\\Installer\\Features\\" + packed, nullptr, true},
      {kHkeyClassesRoot, "Installer\\Products\\00000000000000000000000000000000", nullptr, false},
      {kHkeyLocalMachine, currentVersion + "\\Installer\\UpgradeCodes\\1234", &packedValue, true},
      {kHkeyLocalMachine, currentVersion + "\\Installer\\UpgradeCodes\\1234", nullptr, false},
      // Start-up entries, services and other programs' keys, however named.
      {kHkeyLocalMachine, currentVersion + "\\Run", &runValue, false},
      {kHkeyLocalMachine, wowCurrentVersion + "\\Run", &runValue, false},
      {kHkeyCurrentUser, currentVersion + "\\Run", &runValue, false},
      {kHkeyLocalMachine, currentVersion + "\\RunOnce", nullptr, false},
      {kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Evil", nullptr, false},
      {kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\{" + code + "}", nullptr, false},
      {kHkeyLocalMachine, currentVersion + "\\Explorer\\Browser Helper Objects\\{0}", nullptr,
       false},
      {kHkeyLocalMachine, "Software", nullptr, false},
      // Another user's keys as that user's HKEY_CURRENT_USER and classes; nothing else below
      // HKEY_USERS.
      {kHkeyUsers, "S-1-5-21-1-2-3-1001\\Software\\Brindlewick\\The Quazium", nullptr, true},
      {kHkeyUsers, "S-1-12-1-5-6\\AppEvents\\Schemes\\Apps\\Quazapp", nullptr, true},
      {kHkeyUsers, "S-1-5-21-1-2-3-1001_Classes\\.qzp", nullptr, true},
      {kHkeyUsers, "S-1-5-21-1-2-3-1001\\Software\\Microsoft\\Installer\\Products\\" + packed,
       nullptr, true},
      {kHkeyUsers, "S-1-5-21-1-2-3-1001\\" + currentVersion + "\\Run", &runValue, false},
      {kHkeyUsers, "S-1-5-21-1-2-3-1001_Classes\\.exe", nullptr, false},
      {kHkeyUsers, ".DEFAULT\\Software\\Brindlewick\\The Quazium", nullptr, false},
      {kHkeyUsers, "QZRemove S-1-5-21-1\\Software\\Brindlewick\\The Quazium", nullptr, false},
      {kHkeyUsers, "S-1-5-21-1-2-3-1001\\Software\\Brindlewick\\The Quazium", nullptr, true},
      {kHkeyUsers, "S-1-5-21-\\Software\\Brindlewick\\The Quazium", nullptr, false},
      // A per-user installation's uninstall entry, the user's own; never the key itself.
      {kHkeyCurrentUser, currentVersion + "\\Uninstall\\{" + code + "}", nullptr, true},
      {kHkeyUsers, "S-1-5-21-1-2-3-1001\\" + currentVersion + "\\Uninstall\\{" + code + "}", nullptr,
       true},
      {kHkeyCurrentUser, currentVersion + "\\Uninstall", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RegistryPathText(c.root, c.key) + (c.value ? " value " + *c.value : ""));
    EXPECT_EQ(IsRegistryRemovalPlace(c.root, c.key, c.value), c.allowed);
  }
}

// A forged backup that adds a start-up entry and a service: both are refused and nothing is
// written; the product's own key beside them comes back. A key that the cleanup of a shared tree
// emptied and removed comes back with the product's values only.
TEST(EngineRestore, ARegistryItemOnlyWhereARemovalTakes) {
  const std::string run = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string service = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Evil";
  const std::string reason = " (not a place a removal takes from)";
  const std::string components =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\"
      "S-1-5-18\\Components";
  const std::string upgrade = "HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\1234";
  CSavedGlobals saved;
  BuildKnownProductTable();
  const std::string packed = PackInstallerGuid("C0DE0042-0001-4000-8000-000000000001");
  RunRestoreCases(
      {{"keys emptied by the cleanup of a shared tree",
        [&](CMemoryPlatform&, CBackupBuilder& b) {
          b.Key(upgrade);
          b.Key(components + "\\ABCD", {Text(packed, "C:\\Apps\\Quazapp.exe")});
          b.Key(components + "\\EF01", {Text("Evil", "C:\\evil.exe")});
        },
        {"Restored registry key " + upgrade, "Restored registry key " + components + "\\ABCD",
         "Unable to restore registry key " + components + "\\EF01" + reason},
        nullptr},
       {"a start-up entry and a service",
        [&](CMemoryPlatform&, CBackupBuilder& b) {
          b.KeyValue(run, Text("Evil", "C:\\evil.exe"));
          b.Key(service, {Text("ImagePath", "C:\\evil.exe")});
          b.Key(kProduct, {Text("Owner", "Brindlewick")});
        },
        {"Unable to restore registry value " + run + "\\Evil" + reason,
         "Unable to restore registry key " + service + reason, "Restored registry key " + kProduct},
        [&](const CMemoryPlatform& p, const Lines&) {
          EXPECT_FALSE(p.KeyExists(kHkeyLocalMachine,
                                   "Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
          EXPECT_FALSE(p.KeyExists(kHkeyLocalMachine, "SYSTEM"));
        }}});
}

}  // namespace
