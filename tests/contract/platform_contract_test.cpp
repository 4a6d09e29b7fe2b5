// What the tool relies on from the registry and the C runtime, checked the same way against the
// in-memory platform (natively) and the real one (under Wine). Where the two disagree, the
// in-memory platform is the one to mend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/registry/read_registry_path.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "tests/contract/contract_world.h"
#include "tests/support/saved_globals.h"

namespace {

using Strings = std::vector<std::string>;

Strings SortedNoCase(Strings names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return UpperAnsi(a) < UpperAnsi(b); });
  return names;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class PlatformContract : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = MakeContractWorld();
    p = world_->platform;
    g_platform = p;
  }
  void TearDown() override { world_.reset(); }

  // A key below the scratch key: "Product\Child" gives "<scratch>\Product\Child".
  std::string Scratch(const std::string& below = std::string()) const {
    return below.empty() ? world_->scratchKey : world_->scratchKey + "\\" + below;
  }
  std::string Folder(const std::string& below = std::string()) const {
    return below.empty() ? world_->scratchFolder : world_->scratchFolder + "\\" + below;
  }

  void CreateKey(RegKey root, const std::string& path) {
    CRegKey key;
    ASSERT_EQ(p->RegCreateKeyExA(root, path, kKeyAllAccess, key.Put()), 0) << path;
  }
  void SetValue(RegKey root, const std::string& path, const std::string& name,
                std::uint32_t type, const std::string& bytes) {
    CRegKey key;
    ASSERT_EQ(p->RegCreateKeyExA(root, path, kKeyAllAccess, key.Put()), 0) << path;
    ASSERT_EQ(p->RegSetValueExA(key.Get(), name, type,
                                reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                static_cast<std::uint32_t>(bytes.size())),
              0)
        << name;
  }
  void SetString(const std::string& path, const std::string& name, const std::string& value,
                 std::uint32_t type = kRegSz) {
    SetValue(kHkeyCurrentUser, path, name, type, value + '\0');
  }

  // HKCU\<scratch>
  //   Product         "" = "default", "DisplayName" = "The Quazium 5",
  //                   "InstallDir" = "%QZ_CONTRACT_DIR%\App" (REG_EXPAND_SZ), "Count" = 5 (DWORD)
  //     Child
  //       Grandchild
  //     beta
  //     Alpha
  //   VeryLongSubkeyName
  void BuildRegistryTree() {
    CreateKey(kHkeyCurrentUser, Scratch("Product\\Child\\Grandchild"));
    CreateKey(kHkeyCurrentUser, Scratch("Product\\beta"));
    CreateKey(kHkeyCurrentUser, Scratch("Product\\Alpha"));
    CreateKey(kHkeyCurrentUser, Scratch("VeryLongSubkeyName"));
    SetString(Scratch("Product"), "", "default");
    SetString(Scratch("Product"), "DisplayName", "The Quazium 5");
    SetString(Scratch("Product"), "InstallDir", "%QZ_CONTRACT_DIR%\\App", kRegExpandSz);
    SetValue(kHkeyCurrentUser, Scratch("Product"), "Count", kRegDword,
             std::string("\x05\x00\x00\x00", 4));
  }

  // The value's data as text through the two-call protocol, or the failing status.
  std::string QueryText(RegKey key, const std::string& name, long* status) {
    std::uint32_t type = 0, size = 0;
    *status = p->RegQueryValueExA(key, name, &type, nullptr, &size);
    if (*status != 0) return {};
    std::vector<std::uint8_t> data(size + 1, 0);
    *status = p->RegQueryValueExA(key, name, &type, data.data(), &size);
    if (*status != 0) return {};
    return std::string(reinterpret_cast<const char*>(data.data()));
  }

  // F\Data\a.txt ("abc"), F\Data\The Quazium 5.lnk, F\Data\QUAZIUM.ini, F\Data\readme.txt,
  // F\Data\Sub\inner.txt, F\Empty\       (F is the scratch folder)
  void BuildFileTree() {
    world_->MakeFolder(Folder("Data\\Sub"));
    world_->MakeFolder(Folder("Empty"));
    world_->MakeFile(Folder("Data\\a.txt"), "abc");
    world_->MakeFile(Folder("Data\\The Quazium 5.lnk"), "L");
    world_->MakeFile(Folder("Data\\QUAZIUM.ini"), "");
    world_->MakeFile(Folder("Data\\readme.txt"), "");
    world_->MakeFile(Folder("Data\\Sub\\inner.txt"), "");
  }

  // Names that _findfirst lists for searchPath, or the errno of _findfirst.
  Strings CrtList(const std::string& searchPath, int* status, Strings* folders = nullptr) {
    Strings names;
    FindEntry entry;
    CCrtFind find;
    *status = p->CrtFindFirst(searchPath, &entry, find.Put());
    if (*status != 0) return names;
    do {
      names.push_back(entry.name);
      if (folders && (entry.attrib & kAttrSubdir) != 0) folders->push_back(entry.name);
    } while (p->CrtFindNext(find.Get(), &entry) == 0);
    return SortedNoCase(names);
  }
  Strings Win32List(const std::string& searchPath, bool* found, Strings* folders = nullptr) {
    Strings names;
    FindEntry entry;
    CWin32Find find;
    *found = p->FindFirstFileA(searchPath, &entry, find.Put());
    if (!*found) return names;
    do {
      names.push_back(entry.name);
      if (folders && (entry.attrib & kAttrSubdir) != 0) folders->push_back(entry.name);
    } while (p->FindNextFileA(find.Get(), &entry));
    return SortedNoCase(names);
  }

  std::string ReadAll(const std::string& path) {
    CFileStream stream;
    if (p->CrtFopen(path, "rb", stream.Put()) != 0) return "<missing>";
    std::string bytes(4096, '\0');
    bytes.resize(p->CrtFread(&bytes[0], bytes.size(), stream.Get()));
    return bytes;
  }

  CSavedGlobals saved_;
  std::unique_ptr<CContractWorld> world_;
  IPlatform* p = nullptr;
};

// ---- Registry ----

TEST_F(PlatformContract, OpenAcceptsEveryPathFormTheToolPasses) {
  BuildRegistryTree();
  const std::string product = Scratch("Product");
  struct Case {
    const char* label;
    RegKey root;
    std::string path;
    long expected;
  } cases[] = {
      {"plain", kHkeyCurrentUser, product, 0},
      {"leading backslash", kHkeyCurrentUser, "\\" + product, 0},
      {"trailing backslash", kHkeyCurrentUser, product + "\\", 0},
      {"doubled backslashes", kHkeyCurrentUser, Replace(product, "\\", "\\\\"), 0},
      {"other letter case", kHkeyCurrentUser, UpperAnsi(product), 0},
      {"missing key", kHkeyCurrentUser, Scratch("Missing"), kErrorFileNotFound},
      {"missing parent", kHkeyCurrentUser, Scratch("Missing\\Product"), kErrorFileNotFound},
      {"leading backslash under HKLM", kHkeyLocalMachine, "\\Software", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CRegKey key;
    EXPECT_EQ(p->RegOpenKeyExA(c.root, c.path, 0, kKeyRead, key.Put()), c.expected);
    if (c.expected == 0 && c.root == kHkeyCurrentUser) {
      long status = 0;
      EXPECT_EQ(QueryText(key.Get(), "DisplayName", &status), "The Quazium 5");
    }
  }
}

// The ANSI calls refuse a subkey path of more than 260 characters with 234, whether or not the key
// exists; the same key opens relative to its parent. (Deep trees are walked that way.)
TEST_F(PlatformContract, LongSubkeyPathsAreRefusedButRelativeOpensReachAnyDepth) {
  const int depth = 60;  // "Level\" 60 times: 360 characters below the scratch key
  std::string deep;
  {
    CRegKey parent;
    ASSERT_EQ(p->RegCreateKeyExA(kHkeyCurrentUser, Scratch(), kKeyAllAccess, parent.Put()), 0);
    for (int i = 0; i < depth; ++i) {
      CRegKey child;
      ASSERT_EQ(p->RegCreateKeyExA(parent.Get(), "Level", kKeyAllAccess, child.Put()), 0) << i;
      parent = std::move(child);
      deep += (i == 0 ? "" : "\\") + std::string("Level");
    }
  }
  CRegKey key;
  EXPECT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch(deep), 0, kKeyRead, key.Put()),
            kErrorMoreData);
  EXPECT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch(deep + "\\Missing"), 0, kKeyRead,
                             key.Put()),
            kErrorMoreData);
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch(), 0, kKeyRead, key.Put()), 0);
  for (int i = 0; i < depth; ++i) {
    CRegKey child;
    ASSERT_EQ(p->RegOpenKeyExA(key.Get(), "Level", 0, kKeyRead, child.Put()), 0) << i;
    key = std::move(child);
  }
  std::uint32_t subkeys = 1;
  EXPECT_EQ(p->RegQueryInfoKeyA(key.Get(), &subkeys, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(subkeys, 0u);
}

TEST_F(PlatformContract, EmptySubkeyOpensTheKeyItself) {
  BuildRegistryTree();
  CRegKey product;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyRead, product.Put()), 0);
  CRegKey again;
  ASSERT_EQ(p->RegOpenKeyExA(product.Get(), "", 0, kKeyRead, again.Put()), 0);
  long status = 0;
  EXPECT_EQ(QueryText(again.Get(), "DisplayName", &status), "The Quazium 5");
  CRegKey root;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, "", 0, kKeyRead, root.Put()), 0);
  EXPECT_EQ(root.Get(), kHkeyCurrentUser);  // the predefined root itself, not a new handle
  CRegKey throughRoot;
  EXPECT_EQ(p->RegOpenKeyExA(root.Get(), Scratch("Product"), 0, kKeyRead, throughRoot.Put()), 0);
}

TEST_F(PlatformContract, CreateKeyMakesEveryMissingParent) {
  CRegKey created;
  ASSERT_EQ(p->RegCreateKeyExA(kHkeyCurrentUser, "\\" + Scratch("New\\Deeper"), kKeyAllAccess,
                               created.Put()),
            0);
  const std::uint8_t data[] = {'v', 0};
  ASSERT_EQ(p->RegSetValueExA(created.Get(), "Name", kRegSz, data, sizeof data), 0);
  EXPECT_EQ(ReadRegistryPath(kHkeyCurrentUser, Scratch("new\\DEEPER"), "name"), "v");
  CRegKey existing;  // creating an existing key opens it
  ASSERT_EQ(p->RegCreateKeyExA(kHkeyCurrentUser, Scratch("New"), kKeyAllAccess, existing.Put()), 0);
  std::uint32_t subKeys = 0;
  ASSERT_EQ(p->RegQueryInfoKeyA(existing.Get(), &subKeys, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(subKeys, 1u);
}

TEST_F(PlatformContract, DeleteKeyRefusesAKeyWithSubkeys) {
  BuildRegistryTree();
  CRegKey scratch;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch(), 0, kKeyAllAccess, scratch.Put()), 0);
  struct Case {
    const char* subKey;
    long expected;
  } steps[] = {
      {"Product", kErrorAccessDenied},
      {"Product\\Child", kErrorAccessDenied},
      {"Missing", kErrorFileNotFound},
      {"Product\\Child\\Grandchild", 0},
      {"Product\\Child\\Grandchild", kErrorFileNotFound},
      {"PRODUCT\\child", 0},
      {"Product\\Alpha", 0},
      {"Product\\beta", 0},
      {"Product", 0},
  };
  for (const Case& step : steps) {
    SCOPED_TRACE(step.subKey);
    EXPECT_EQ(p->RegDeleteKeyA(scratch.Get(), step.subKey), step.expected);
  }
  CRegKey gone;
  EXPECT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyRead, gone.Put()),
            kErrorFileNotFound);
  // A path with a leading backslash right below a root, as key-tree removal forms it.
  EXPECT_EQ(p->RegDeleteKeyA(kHkeyCurrentUser, "\\" + Scratch("VeryLongSubkeyName")), 0);
  EXPECT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("VeryLongSubkeyName"), 0, kKeyRead,
                             gone.Put()),
            kErrorFileNotFound);
}

TEST_F(PlatformContract, EnumerationOfSubkeysAndValues) {
  BuildRegistryTree();
  CRegKey product;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyRead, product.Put()), 0);

  Strings subkeys;
  char name[64];
  long status = 0;
  std::uint32_t index = 0;
  for (;; ++index) {
    std::uint32_t length = sizeof name;
    status = p->RegEnumKeyExA(product.Get(), index, name, &length);
    if (status != 0) break;
    EXPECT_EQ(length, std::strlen(name));
    subkeys.push_back(name);
  }
  EXPECT_EQ(status, kErrorNoMoreItems);
  EXPECT_EQ(subkeys, (Strings{"Alpha", "beta", "Child"}));  // case-blind name order

  std::uint32_t length = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(p->RegEnumKeyExA(product.Get(), 0, name, &length), kErrorMoreData);
  EXPECT_EQ(length, 5u);
  length = 6;
  EXPECT_EQ(p->RegEnumKeyExA(product.Get(), 0, name, &length), 0);
  EXPECT_EQ(length, 5u);

  Strings values;
  std::uint32_t displayIndex = 0;
  for (index = 0;; ++index) {
    std::uint32_t nameLength = sizeof name;
    std::uint32_t type = 0, size = 0;
    status = p->RegEnumValueA(product.Get(), index, name, &nameLength, &type, nullptr, &size);
    if (status != 0) break;
    values.push_back(name);
    if (std::string(name) == "DisplayName") displayIndex = index;
    if (std::string(name) == "Count") {
      EXPECT_EQ(type, kRegDword);
      EXPECT_EQ(size, 4u);
    }
  }
  EXPECT_EQ(status, kErrorNoMoreItems);
  // Value order differs (creation order on Windows, name order on Wine): compare as sets.
  EXPECT_EQ(SortedNoCase(values), (Strings{"", "Count", "DisplayName", "InstallDir"}));
  std::uint32_t small = 11;  // "DisplayName" needs 12 with its terminator
  EXPECT_EQ(p->RegEnumValueA(product.Get(), displayIndex, name, &small, nullptr, nullptr, nullptr),
            kErrorMoreData);
  EXPECT_EQ(small, 11u);

  // The name, type and data in one call; data that does not fit gives 234 and the size it needs.
  std::uint8_t data[64] = {};
  std::uint32_t nameLength = sizeof name;
  std::uint32_t type = 0;
  std::uint32_t size = sizeof data;
  ASSERT_EQ(p->RegEnumValueA(product.Get(), displayIndex, name, &nameLength, &type, data, &size), 0);
  EXPECT_EQ(std::string(name, nameLength), "DisplayName");
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 14u);  // "The Quazium 5" and its terminator
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), "The Quazium 5");
  nameLength = sizeof name;
  size = 13;
  EXPECT_EQ(p->RegEnumValueA(product.Get(), displayIndex, name, &nameLength, &type, data, &size),
            kErrorMoreData);
  EXPECT_EQ(size, 14u);
}

TEST_F(PlatformContract, QueryInfoGivesCountsAndLongestNames) {
  BuildRegistryTree();
  CRegKey product;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyRead, product.Put()), 0);
  std::uint32_t subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(p->RegQueryInfoKeyA(product.Get(), &subKeys, &maxSub, &values, &maxName, &maxData), 0);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(maxSub, 5u);    // "Alpha", "Child"
  EXPECT_EQ(values, 4u);
  EXPECT_EQ(maxName, 11u);  // "DisplayName"
  EXPECT_GE(maxData, std::strlen("%QZ_CONTRACT_DIR%\\App") + 1);  // Wine counts UTF-16 bytes

  CRegKey scratch;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch(), 0, kKeyRead, scratch.Put()), 0);
  ASSERT_EQ(p->RegQueryInfoKeyA(scratch.Get(), &subKeys, &maxSub, &values, nullptr, nullptr), 0);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSub, 18u);  // "VeryLongSubkeyName"
  EXPECT_EQ(values, 0u);
}

TEST_F(PlatformContract, QueryValueSizesAndShortBuffers) {
  BuildRegistryTree();
  CRegKey product;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyRead, product.Put()), 0);
  const std::string expected = "The Quazium 5";
  std::uint32_t type = 0, size = 0;
  ASSERT_EQ(p->RegQueryValueExA(product.Get(), "displayname", &type, nullptr, &size), 0);
  EXPECT_EQ(type, kRegSz);
  EXPECT_GE(size, expected.size() + 1);

  std::uint8_t buffer[64];
  std::uint32_t tooSmall = 5;
  EXPECT_EQ(p->RegQueryValueExA(product.Get(), "DisplayName", &type, buffer, &tooSmall),
            kErrorMoreData);
  EXPECT_GE(tooSmall, expected.size() + 1);  // the needed size

  std::uint32_t enough = sizeof buffer;
  ASSERT_EQ(p->RegQueryValueExA(product.Get(), "DisplayName", &type, buffer, &enough), 0);
  EXPECT_EQ(enough, expected.size() + 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), enough), expected + '\0');

  enough = sizeof buffer;
  ASSERT_EQ(p->RegQueryValueExA(product.Get(), "Count", &type, buffer, &enough), 0);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(enough, 4u);
  EXPECT_EQ(buffer[0], 5);

  long status = 0;
  EXPECT_EQ(QueryText(product.Get(), "", &status), "default");
  EXPECT_EQ(p->RegQueryValueExA(product.Get(), "Missing", &type, nullptr, &size),
            kErrorFileNotFound);
}

TEST_F(PlatformContract, DeleteValue) {
  BuildRegistryTree();
  CRegKey product;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyAllAccess, product.Put()),
            0);
  struct Case {
    const char* name;
    long expected;
  } steps[] = {{"Missing", kErrorFileNotFound}, {"COUNT", 0}, {"Count", kErrorFileNotFound},
               {"", 0}, {"", kErrorFileNotFound}};
  for (const Case& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(p->RegDeleteValueA(product.Get(), step.name), step.expected);
  }
  std::uint32_t values = 0;
  ASSERT_EQ(p->RegQueryInfoKeyA(product.Get(), nullptr, nullptr, &values, nullptr, nullptr), 0);
  EXPECT_EQ(values, 2u);
}

// A handle keeps the access it was opened with: a read handle neither sets nor deletes a value,
// a handle for values alone does not list subkeys.
TEST_F(PlatformContract, HandleAllowsOnlyWhatItWasOpenedFor) {
  BuildRegistryTree();
  CRegKey readOnly;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyRead, readOnly.Put()), 0);
  const std::uint8_t byte = 1;
  EXPECT_EQ(p->RegSetValueExA(readOnly.Get(), "Written", kRegBinary, &byte, 1), kErrorAccessDenied);
  EXPECT_EQ(p->RegDeleteValueA(readOnly.Get(), "DisplayName"), kErrorAccessDenied);
  long status = -1;
  EXPECT_EQ(QueryText(readOnly.Get(), "DisplayName", &status), "The Quazium 5");
  EXPECT_EQ(status, 0);
  QueryText(readOnly.Get(), "Written", &status);
  EXPECT_EQ(status, kErrorFileNotFound);

  CRegKey valuesOnly;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Product"), 0, kKeyQueryValue,
                             valuesOnly.Put()),
            0);
  char name[64];
  std::uint32_t length = sizeof name;
  EXPECT_EQ(p->RegEnumKeyExA(valuesOnly.Get(), 0, name, &length), kErrorAccessDenied);
}

// A handle to a key that was deleted answers 1018 (ERROR_KEY_DELETED), even when a new key of the
// same name has been made meanwhile: that is another key. The handle still closes, once.
TEST_F(PlatformContract, HandleToADeletedKeyAnswersKeyDeleted) {
  SetString(Scratch("Vendor\\Gone"), "Left", "x");
  RegKey gone = 0;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Vendor\\Gone"), 0, kKeyAllAccess, &gone),
            0);
  {
    CRegKey parent;
    ASSERT_EQ(
        p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Vendor"), 0, kKeyAllAccess, parent.Put()), 0);
    ASSERT_EQ(p->RegDeleteKeyA(parent.Get(), "Gone"), 0);
  }
  CreateKey(kHkeyCurrentUser, Scratch("Vendor\\Gone"));
  std::uint32_t type = 0, size = 0;
  EXPECT_EQ(p->RegQueryValueExA(gone, "Left", &type, nullptr, &size), 1018);
  EXPECT_EQ(p->RegQueryInfoKeyA(gone, nullptr, nullptr, nullptr, nullptr, nullptr), 1018);
  CRegKey again;
  ASSERT_EQ(
      p->RegOpenKeyExA(kHkeyCurrentUser, Scratch("Vendor\\Gone"), 0, kKeyRead, again.Put()), 0);
  long status = -1;
  QueryText(again.Get(), "Left", &status);
  EXPECT_EQ(status, kErrorFileNotFound);
  EXPECT_EQ(p->RegCloseKey(gone), 0);
  EXPECT_EQ(p->RegCloseKey(gone), kErrorInvalidHandle);
}

TEST_F(PlatformContract, ClassesRootWritesLandUnderMachineClasses) {
  const std::string cls = world_->scratchClass;
  SetValue(kHkeyClassesRoot, cls + "\\shell", "", kRegSz, std::string("open\0", 5));
  CRegKey machine;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyLocalMachine, "Software\\Classes\\" + cls + "\\shell", 0,
                             kKeyRead, machine.Put()),
            0);
  long status = 0;
  EXPECT_EQ(QueryText(machine.Get(), "", &status), "open");
  machine.Reset();
  ASSERT_EQ(p->RegDeleteKeyA(kHkeyClassesRoot, cls + "\\shell"), 0);
  ASSERT_EQ(p->RegDeleteKeyA(kHkeyClassesRoot, "\\" + cls), 0);
  EXPECT_EQ(p->RegOpenKeyExA(kHkeyLocalMachine, "Software\\Classes\\" + cls, 0, kKeyRead,
                             machine.Put()),
            kErrorFileNotFound);
}

TEST_F(PlatformContract, ReadRegistryPathReadsStringsAndExpandsThem) {
  BuildRegistryTree();
  world_->SetEnvironment("QZ_CONTRACT_DIR", "C:\\Program Files\\Quazium Corp");
  struct Case {
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"Product", "DisplayName", "The Quazium 5"},
      {"Product", "InstallDir", "C:\\Program Files\\Quazium Corp\\App"},
      {"Product", "", "default"},
      {"Product", "Count", ""},  // not a string
      {"Product", "Missing", ""},
      {"Missing", "DisplayName", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(ReadRegistryPath(kHkeyCurrentUser, Scratch(c.key), c.value), c.expected);
  }
}

TEST_F(PlatformContract, ExpandEnvironmentStrings) {
  struct Case {
    const char* source;
    const char* expected;  // compared without regard to letter case
  } cases[] = {
      {"%SystemRoot%\\Installer", "C:\\windows\\Installer"},
      {"%QZ_CONTRACT_UNSET%\\x", "%QZ_CONTRACT_UNSET%\\x"},
      {"%QZ_CONTRACT_UNSET%SystemRoot%", "%QZ_CONTRACT_UNSET%SystemRoot%"},
      {"%QZ_CONTRACT_UNSET%%SystemRoot%", "%QZ_CONTRACT_UNSET%C:\\windows"},
      {"no references", "no references"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::uint32_t needed = p->ExpandEnvironmentStringsA(c.source, nullptr, 0);
    ASSERT_GE(needed, std::strlen(c.expected) + 1);
    std::vector<char> buffer(needed + 1, 'X');
    const std::uint32_t written = p->ExpandEnvironmentStringsA(c.source, buffer.data(), needed);
    EXPECT_EQ(written, needed);
    EXPECT_TRUE(EqualNoCaseAnsi(buffer.data(), c.expected)) << buffer.data();
  }
}

// ---- Files ----

TEST_F(PlatformContract, RemoveRmdirAndMkdirStatuses) {
  BuildFileTree();
  world_->MakeFolder(Folder("ReadOnly"));
  ASSERT_EQ(p->CrtChmod(Folder("ReadOnly"), 0x100), 0);  // _S_IREAD
  world_->MakeFolder(Folder("Trailing"));
  struct Case {
    const char* call;
    const char* path;
    int expected;
  } steps[] = {
      {"remove", "missing.txt", kEnoent},
      {"remove", "Nowhere\\missing.txt", kEnoent},
      {"remove", "Data\\Sub", kEacces},
      {"rmdir", "Data", kEnotempty},
      {"rmdir", "Missing", kEnoent},
      {"rmdir", "Data\\a.txt", kEinval},
      {"rmdir", "Empty", 0},
      {"rmdir", "Empty", kEnoent},
      {"rmdir", "ReadOnly", 0},  // the read-only attribute does not hold a folder
      {"rmdir", "TRAILING\\", 0},
      {"remove", "DATA\\README.TXT", 0},
      {"remove", "Data\\readme.txt", kEnoent},
      {"mkdir", "New", 0},
      {"mkdir", "NEW", kEexist},
      {"mkdir", "New\\Inner\\", 0},  // a trailing backslash
      {"mkdir", "Data", kEexist},
      {"mkdir", "Data\\a.txt", kEexist},  // a file has the name
      {"mkdir", "Data\\a.txt\\Below", kEnoent},
      {"mkdir", "Nowhere\\Deep", kEnoent},  // one level at a time
      {"rmdir", "New\\Inner", 0},
  };
  for (const Case& step : steps) {
    SCOPED_TRACE(std::string(step.call) + " " + step.path);
    const std::string path = Folder(step.path);
    const std::string call = step.call;
    const int status = call == "remove"  ? p->CrtRemove(path)
                       : call == "rmdir" ? p->CrtRmdir(path)
                                         : p->CrtMkdir(path);
    EXPECT_EQ(status, step.expected);
  }
  // A drive's root always exists.
  EXPECT_EQ(p->CrtMkdir(Folder().substr(0, 3)), kEexist);
}

TEST_F(PlatformContract, ReadOnlyFileIsRemovedOnlyAfterChmod) {
  world_->MakeFile(Folder("ro.txt"), "x");
  const std::string path = Folder("ro.txt");
  ASSERT_EQ(p->CrtChmod(path, 0x100), 0);  // _S_IREAD: read-only
  std::uint32_t attributes = 0;
  ASSERT_TRUE(p->GetFileAttributesA(path, &attributes));
  EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(p->CrtAccess(path, 2), kEacces);
  EXPECT_EQ(p->CrtRemove(path), kEacces);
  ASSERT_EQ(p->CrtChmod(path, kModeReadWrite), 0);
  EXPECT_EQ(p->CrtRemove(path), 0);
  EXPECT_EQ(p->CrtAccess(path, 0), kEnoent);
  EXPECT_EQ(p->CrtChmod(path, kModeReadWrite), kEnoent);
}

TEST_F(PlatformContract, FileSearchesMatchCaseBlindWildcards) {
  BuildFileTree();
  struct Case {
    const char* searchPath;
    Strings expected;  // sorted without regard to letter case
  } cases[] = {
      {"Data\\*", {".", "..", "a.txt", "QUAZIUM.ini", "readme.txt", "Sub", "The Quazium 5.lnk"}},
      {"Data\\*quazium*", {"QUAZIUM.ini", "The Quazium 5.lnk"}},
      {"data\\*QUAZIUM*", {"QUAZIUM.ini", "The Quazium 5.lnk"}},
      {"Data\\*.LNK", {"The Quazium 5.lnk"}},
      {"Data\\quazium*", {"QUAZIUM.ini"}},
      {"Data\\*.*", {".", "..", "a.txt", "QUAZIUM.ini", "readme.txt", "Sub", "The Quazium 5.lnk"}},
      {"Data\\README.TXT", {"readme.txt"}},
      {"Data\\readme.txt", {"readme.txt"}},
      {"Data\\*nothing*", {}},
      {"Missing\\*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.searchPath);
    int status = -1;
    Strings crtFolders;
    EXPECT_EQ(CrtList(Folder(c.searchPath), &status, &crtFolders), c.expected);
    EXPECT_EQ(status, c.expected.empty() ? kEnoent : 0);
    bool found = false;
    Strings win32Folders;
    EXPECT_EQ(Win32List(Folder(c.searchPath), &found, &win32Folders), c.expected);
    EXPECT_EQ(found, !c.expected.empty());
    if (std::string(c.searchPath) == "Data\\*") {
      EXPECT_EQ(SortedNoCase(crtFolders), (Strings{".", "..", "Sub"}));
      EXPECT_EQ(SortedNoCase(win32Folders), (Strings{".", "..", "Sub"}));
    }
  }
  // A file where the folder should be: EINVAL, yet still "none" for the callers.
  int status = 0;
  EXPECT_EQ(CrtList(Folder("Data\\a.txt\\*"), &status), Strings{});
  EXPECT_EQ(status, kEinval);
  bool found = true;
  EXPECT_EQ(Win32List(Folder("Data\\a.txt\\*"), &found), Strings{});
  EXPECT_FALSE(found);
}

TEST_F(PlatformContract, AccessStatAndAttributes) {
  BuildFileTree();
  struct Case {
    const char* path;
    int status;
    bool isFolder;
  } cases[] = {
      {"Data", 0, true},
      {"Data\\a.txt", 0, false},
      {"data\\A.TXT", 0, false},
      {"Data\\missing.txt", kEnoent, false},
      {"Missing\\a.txt", kEnoent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string path = Folder(c.path);
    EXPECT_EQ(p->CrtAccess(path, 0), c.status);
    StatInfo info;
    EXPECT_EQ(p->CrtStat(path, &info), c.status);
    std::uint32_t attributes = 0;
    EXPECT_EQ(p->GetFileAttributesA(path, &attributes), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(info.isFolder, c.isFolder);
      EXPECT_EQ((attributes & kAttrSubdir) != 0, c.isFolder);
      EXPECT_EQ(attributes & kAttrReparsePoint, 0u);
      if (!c.isFolder) {
        EXPECT_EQ(info.size, 3u);
      }
    }
  }
}

TEST_F(PlatformContract, StreamsAppendInTextModeAndReadBackBinary) {
  const std::string log = Folder("QZRemove.txt");
  for (const char* line : {"first\n", "second\n"}) {
    CFileStream stream;
    ASSERT_EQ(p->CrtFopen(log, "at", stream.Put()), 0);
    EXPECT_EQ(p->CrtFputs(line, stream.Get()), 0);
  }
  EXPECT_EQ(ReadAll(log), "first\r\nsecond\r\n");

  CFileStream in;
  ASSERT_EQ(p->CrtFopen(log, "rb", in.Put()), 0);
  ASSERT_EQ(p->CrtFseek(in.Get(), 0, kSeekEnd), 0);
  EXPECT_EQ(p->CrtFtell(in.Get()), 15);
  ASSERT_EQ(p->CrtFseek(in.Get(), 0, kSeekSet), 0);
  char head[5];
  EXPECT_EQ(p->CrtFread(head, sizeof head, in.Get()), 5u);
  EXPECT_EQ(std::string(head, 5), "first");
  in.Reset();

  struct Case {
    const char* mode;
    const char* stored;
  } writes[] = {{"wt", "a\r\nb"}, {"w", "a\r\nb"}, {"wb", "a\nb"}};
  for (const Case& c : writes) {
    SCOPED_TRACE(c.mode);
    CFileStream out;
    ASSERT_EQ(p->CrtFopen(log, c.mode, out.Put()), 0);
    EXPECT_EQ(p->CrtFputs("a\nb", out.Get()), 0);
    out.Reset();
    EXPECT_EQ(ReadAll(log), c.stored);
  }

  FileStream missing = 0;
  EXPECT_EQ(p->CrtFopen(Folder("missing.txt"), "rb", &missing), kEnoent);
  EXPECT_EQ(p->CrtFopen(Folder("Missing\\new.txt"), "at", &missing), kEnoent);
}

TEST_F(PlatformContract, FileHeldOpenElsewhereCannotBeRemovedOrRenamed) {
  world_->MakeFile(Folder("held.txt"), "x");
  world_->HoldOpen(Folder("held.txt"));
  EXPECT_EQ(p->CrtRemove(Folder("held.txt")), kEacces);
  EXPECT_EQ(p->CrtRename(Folder("held.txt"), Folder("moved.txt")), kEacces);
  EXPECT_EQ(p->CrtAccess(Folder("held.txt"), 0), 0);

  // The tool's own open stream holds a file the same way.
  world_->MakeFile(Folder("log.txt"), "x");
  CFileStream stream;
  ASSERT_EQ(p->CrtFopen(Folder("log.txt"), "rb", stream.Put()), 0);
  EXPECT_EQ(p->CrtRemove(Folder("log.txt")), kEacces);
  stream.Reset();
  EXPECT_EQ(p->CrtRemove(Folder("log.txt")), 0);
}

// Why a file cannot be removed: one that another handle holds without delete sharing is a sharing
// violation; one that is free may be deleted; one that is missing is not found.
TEST_F(PlatformContract, ProbeDeleteAccessTellsAHeldFileFromAFreeOne) {
  world_->MakeFile(Folder("held.txt"), "x");
  world_->MakeFile(Folder("free.txt"), "x");
  world_->HoldOpen(Folder("held.txt"));
  EXPECT_EQ(p->ProbeDeleteAccessA(Folder("held.txt")), kErrorSharingViolation);
  EXPECT_EQ(p->ProbeDeleteAccessA(Folder("free.txt")), kErrorSuccess);
  EXPECT_EQ(p->ProbeDeleteAccessA(Folder("missing.txt")), kErrorFileNotFound);
  // The probe itself holds nothing: both can still go.
  EXPECT_EQ(p->CrtRemove(Folder("free.txt")), 0);
  EXPECT_EQ(p->CrtAccess(Folder("held.txt"), 0), 0);
}

TEST_F(PlatformContract, RenameTheLogToItsBackup) {
  world_->MakeFile(Folder("QZRemove.txt"), "new");
  world_->MakeFile(Folder("QZRemove.bak"), "old");
  EXPECT_EQ(p->CrtRename(Folder("QZRemove.txt"), Folder("QZRemove.bak")), kEexist);
  EXPECT_EQ(ReadAll(Folder("QZRemove.bak")), "old");
  ASSERT_EQ(p->CrtRemove(Folder("QZRemove.bak")), 0);
  EXPECT_EQ(p->CrtRename(Folder("qzremove.TXT"), Folder("QZRemove.bak")), 0);
  EXPECT_EQ(ReadAll(Folder("QZRemove.bak")), "new");
  EXPECT_EQ(p->CrtAccess(Folder("QZRemove.txt"), 0), kEnoent);
  EXPECT_EQ(p->CrtRename(Folder("missing"), Folder("other")), kEnoent);
  world_->MakeFolder(Folder("Outer\\Inner"));
  EXPECT_EQ(p->CrtRename(Folder("Outer"), Folder("Outer\\Inner\\Outer")), kEinval);
  FileStream folderStream = 0;
  EXPECT_EQ(p->CrtFopen(Folder("Outer"), "rb", &folderStream), kEacces);
}

// The tool's own files: written only where no link leads, whether the link is at the file's name
// or at a folder on the way, and replaced in one call that replaces a link instead of following
// it. Every linked-to file stays exactly as it was.
TEST_F(PlatformContract, OwnFilesAreNeverWrittenThroughALink) {
  world_->MakeFile(Folder("Elsewhere\\precious.txt"), "precious");
  world_->MakeFile(Folder("Elsewhere\\QZRemove.txt"), "other log");
  const std::string own = Folder("Own");
  ASSERT_EQ(p->MakeOwnFolder(own), 0);
  EXPECT_EQ(p->MakeOwnFolder(own), kEexist);
  EXPECT_EQ(p->MakeOwnFolder(Folder("Missing\\Own")), kEnoent);
  ASSERT_TRUE(world_->MakeLink(own + "\\QZRemove.txt", Folder("Elsewhere\\precious.txt")));
  ASSERT_TRUE(world_->MakeLink(own + "\\QZRemove.bak", Folder("Elsewhere\\precious.txt")));
  ASSERT_TRUE(world_->MakeLink(Folder("Linked"), Folder("Elsewhere")));

  // A link at the last name: neither appended to nor created over.
  FileStream stream = 0;
  EXPECT_NE(p->OpenFileForWriting(own, "QZRemove.txt", WriteOpening::kAppend, &stream), 0);
  EXPECT_NE(p->OpenFileForWriting(own, "QZRemove.txt", WriteOpening::kCreateNew, &stream), 0);
  // A folder link on the way: the file would land elsewhere, so nothing is written there.
  EXPECT_EQ(p->OpenFileForWriting(Folder("Linked"), "QZRemove.txt", WriteOpening::kAppend,
                                  &stream),
            kEacces);
  EXPECT_EQ(p->OpenFileForWriting(Folder("Linked"), "new.txt", WriteOpening::kCreateNew, &stream),
            kEacces);
  EXPECT_EQ(p->CrtAccess(Folder("Elsewhere\\new.txt"), 0), kEnoent);
  // A replacement whose source is a link, or reached through one, is refused.
  EXPECT_EQ(p->ReplaceFileInFolder(own, "QZRemove.txt", "moved.txt"), kEacces);
  EXPECT_EQ(p->ReplaceFileInFolder(Folder("Linked"), "QZRemove.txt", "moved.txt"), kEacces);
  EXPECT_EQ(p->ReplaceFileInFolder(own, "missing.txt", "moved.txt"), kEnoent);

  // A file of its own: created only if new, binary; appended to in text mode.
  CFileStream made;
  ASSERT_EQ(p->OpenFileForWriting(own, "report.tmp", WriteOpening::kCreateNew, made.Put()), 0);
  ASSERT_EQ(p->CrtFputs("{}\n", made.Get()), 0);
  ASSERT_EQ(p->CrtFclose(made.Release()), 0);
  EXPECT_EQ(p->OpenFileForWriting(own, "report.tmp", WriteOpening::kCreateNew, &stream), kEexist);
  CFileStream appended;
  ASSERT_EQ(p->OpenFileForWriting(own, "report.tmp", WriteOpening::kAppend, appended.Put()), 0);
  ASSERT_EQ(p->CrtFputs("more\n", appended.Get()), 0);
  ASSERT_EQ(p->CrtFclose(appended.Release()), 0);
  EXPECT_EQ(ReadAll(own + "\\report.tmp"), "{}\nmore\r\n");

  // Replacing the link at QZRemove.bak replaces the link itself.
  ASSERT_EQ(p->ReplaceFileInFolder(own, "report.tmp", "QZRemove.bak"), 0);
  EXPECT_EQ(ReadAll(own + "\\QZRemove.bak"), "{}\nmore\r\n");
  EXPECT_EQ(p->CrtAccess(own + "\\report.tmp", 0), kEnoent);

  EXPECT_EQ(ReadAll(Folder("Elsewhere\\precious.txt")), "precious");
  EXPECT_EQ(ReadAll(Folder("Elsewhere\\QZRemove.txt")), "other log");

  // A folder link is seen as one; a folder of the tool's own is not.
  PathTrust trust;
  ASSERT_EQ(p->ReadPathTrust(Folder("Linked"), &trust), 0);
  EXPECT_TRUE(trust.isReparsePoint);
  ASSERT_EQ(p->ReadPathTrust(own, &trust), 0);
  EXPECT_FALSE(trust.isReparsePoint);
  EXPECT_EQ(p->ReadPathTrust(Folder("Missing"), &trust), kEnoent);
  EXPECT_GE(p->UnguessableName().size(), 16u);
  EXPECT_NE(p->UnguessableName(), p->UnguessableName());
}

}  // namespace

namespace {

// A binary stream takes every byte, NUL included, and the copy of a file keeps its bytes and its
// read-only attribute; a copy that must not overwrite refuses an existing name.
TEST_F(PlatformContract, BinaryWritesAndCopies) {
  const std::string source = Folder("source.bin");
  const std::string bytes("\xFF\xFE[\0K\0]\0\r\0\n\0", 12);
  {
    CFileStream stream;
    ASSERT_EQ(p->CrtFopen(source, "wb", stream.Put()), 0);
    EXPECT_EQ(p->CrtFwrite(bytes.substr(0, 5), stream.Get()), 0);
    EXPECT_EQ(p->CrtFflush(stream.Get()), 0);
    EXPECT_EQ(p->CrtFwrite(bytes.substr(5), stream.Get()), 0);
  }
  EXPECT_EQ(ReadAll(source), bytes);

  ASSERT_EQ(p->CrtChmod(source, 0x100), 0);  // read-only
  const std::string copy = Folder("copy.bin");
  EXPECT_EQ(p->CopyFileA(source, copy, true), 0);
  EXPECT_EQ(ReadAll(copy), bytes);
  std::uint32_t attributes = 0;
  ASSERT_TRUE(p->GetFileAttributesA(copy, &attributes));
  EXPECT_EQ(attributes & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(p->CopyFileA(source, copy, true), 80);  // ERROR_FILE_EXISTS
  EXPECT_EQ(p->CopyFileA(Folder("missing.bin"), Folder("other.bin"), true), 2);
  for (const std::string& path : {source, copy}) {
    p->CrtChmod(path, kModeReadWrite);
    p->CrtRemove(path);
  }
}

// Names and string data that the process's code page may not hold, made through the wide calls:
// in the UTF-8 code page (the manifest's) they read back exactly; in another (1252: a program
// without the manifest, or Windows before 1903) each comes back in its lossy form, '?' for each
// character the code page cannot hold, with 1113 or the entry's flag, never as a plain name.
TEST_F(PlatformContract, NamesOutsideTheCodePageAreReadWholeOrSaidToBeLossy) {
  const std::string cjk = "\xE5\x90\x8D\xE5\x89\x8D";  // two CJK characters
  const std::string cyrillic = "\xD0\x98\xD0\xBC\xD1\x8F";  // three Cyrillic letters
  world_->MakeUtf8Names(Scratch(), Folder(), cjk, cyrillic, "D:\\" + cjk);
  const bool lossy = p->NamesMayNotConvert();
  // A run that is meant to be in a given code page says so (QZ_EXPECT_ACP): UTF-8 converts all.
  if (const char* page = std::getenv("QZ_EXPECT_ACP")) {
    EXPECT_EQ(lossy, std::string(page) != "65001") << "code page " << page;
  }
  const long expected = lossy ? kErrorNoUnicodeTranslation : kErrorSuccess;
  const std::string keyName = lossy ? "??" : cjk;
  const std::string valueName = lossy ? "???" : cyrillic;
  const std::string data = lossy ? "D:\\??" : "D:\\" + cjk;

  CRegKey scratch;
  ASSERT_EQ(p->RegOpenKeyExA(kHkeyCurrentUser, Scratch(), 0, kKeyRead, scratch.Put()), 0);
  char name[64];
  std::uint32_t length = sizeof name;
  EXPECT_EQ(p->RegEnumKeyExA(scratch.Get(), 0, name, &length), expected);
  EXPECT_EQ(std::string(name, length), keyName);

  if (!lossy) {  // only names that converted are the key's and the value's own
    CRegKey key;
    EXPECT_EQ(p->RegOpenKeyExA(scratch.Get(), cjk, 0, kKeyRead, key.Put()), 0);
    std::uint32_t size = 0;
    EXPECT_EQ(p->RegQueryValueExA(scratch.Get(), cyrillic, nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, data.size() + 1);
  }
  char valueData[64] = {};
  std::uint32_t size = sizeof valueData;
  length = sizeof name;
  std::uint32_t type = 0;
  EXPECT_EQ(p->RegEnumValueA(scratch.Get(), 0, name, &length, &type,
                             reinterpret_cast<std::uint8_t*>(valueData), &size),
            expected);
  EXPECT_EQ(std::string(name, length), valueName);
  EXPECT_EQ(std::string(valueData), data);
  EXPECT_EQ(type, kRegSz);

  CCrtFind find;
  FindEntry entry;
  ASSERT_EQ(p->CrtFindFirst(Folder("*"), &entry, find.Put()), 0);
  Strings entries;
  do {
    if (entry.name != "." && entry.name != "..")
      entries.push_back(entry.name + (entry.nameNotInCodePage ? " lossy" : ""));
  } while (p->CrtFindNext(find.Get(), &entry) == 0);
  EXPECT_EQ(entries, Strings{lossy ? "?? lossy" : cjk});
  CWin32Find search;
  ASSERT_TRUE(p->FindFirstFileA(Folder("*"), &entry, search.Put()));
  while (entry.name == "." || entry.name == "..")
    ASSERT_TRUE(p->FindNextFileA(search.Get(), &entry));
  EXPECT_EQ(entry.name, lossy ? "??" : cjk);
  EXPECT_EQ(entry.nameNotInCodePage, lossy);
}

// ---- Other users' registries ----

// A hive written from HKCU\<scratch>\Hive (Software\Brindlewick\The Quazium, "Edition" = "Pro")
// and loaded under HKEY_USERS: the statuses the profile visits rely on. The hive's name is the
// case's scratch class name, so a failed case leaves nothing that another case could meet.
TEST_F(PlatformContract, UserHivesLoadAndUnloadWithTheirStatuses) {
  EXPECT_EQ(p->RunningAccountSid().compare(0, 4, "S-1-"), 0) << p->RunningAccountSid();
  EXPECT_FALSE(p->RunsAsLocalSystem());  // under Wine programs never run as the system account
  SetString(Scratch("Hive\\Software\\Brindlewick\\The Quazium"), "Edition", "Pro");
  const std::string file = Folder("NTUSER.DAT");
  ASSERT_TRUE(world_->SaveHive(Scratch("Hive"), file));
  ASSERT_EQ(p->EnableHivePrivileges(), 0);
  const std::string name = world_->scratchClass;

  EXPECT_EQ(p->RegLoadUserHiveA(name, Folder("missing.dat")), kErrorFileNotFound);
  world_->MakeFile(Folder("held.dat"), "");
  world_->HoldOpen(Folder("held.dat"));
  EXPECT_EQ(p->RegLoadUserHiveA(name + ".held", Folder("held.dat")), kErrorSharingViolation);

  ASSERT_EQ(p->RegLoadUserHiveA(name, file), 0);
  {
    CRegKey key;
    ASSERT_EQ(p->RegOpenKeyExA(kHkeyUsers, name + "\\Software\\Brindlewick\\The Quazium", 0,
                               kKeyRead, key.Put()),
              0);
    long status = 0;
    EXPECT_EQ(QueryText(key.Get(), "Edition", &status), "Pro");
  }
  EXPECT_EQ(p->RegLoadUserHiveA(name, file), kErrorAlreadyExists);
  {
    CRegKey root;
    ASSERT_EQ(p->RegOpenKeyExA(kHkeyUsers, name, 0, kKeyRead, root.Put()), 0);
    EXPECT_EQ(p->RegUnLoadUserHiveA(name), kErrorAccessDenied);  // a handle on the hive's root
  }
  EXPECT_EQ(p->RegUnLoadUserHiveA(name), 0);
  CRegKey gone;
  EXPECT_EQ(p->RegOpenKeyExA(kHkeyUsers, name, 0, kKeyRead, gone.Put()), kErrorFileNotFound);
}

}  // namespace
