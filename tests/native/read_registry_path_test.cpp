#include "engine/registry/read_registry_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

// Registry:
//   HKLM\Software\Paths
//     Sz            REG_SZ         "C:\Program Files\The Quazium"
//     Expand        REG_EXPAND_SZ  "%SystemRoot%\Installer"
//     ExpandPlain   REG_EXPAND_SZ  "C:\Plain"              (nothing to expand)
//     Dword         REG_DWORD      7
//     Multi         REG_MULTI_SZ   "C:\A\0C:\B\0\0"
//     Empty         REG_SZ         size 0
//     EmptyString   REG_SZ         "" (the terminator alone)
//     Unterminated  REG_SZ         "C:\Apps\Q" without its terminator
//     Long          REG_SZ         300 characters (more than the buffers' first growth)
// Environment: SystemRoot = C:\windows
TEST(ReadRegistryPath, ReadsStringsAndExpandsReferences) {
  CSavedGlobals saved;
  CMemoryPlatform platform;
  g_platform = &platform;
  const char kKey[] = "Software\\Paths";
  const std::string longText = "C:\\" + std::string(297, 'x');
  platform.SetEnvironment("SystemRoot", "C:\\windows");
  platform.SetString(kHkeyLocalMachine, kKey, "Sz", "C:\\Program Files\\The Quazium");
  platform.SetString(kHkeyLocalMachine, kKey, "Expand", "%SystemRoot%\\Installer", kRegExpandSz);
  platform.SetString(kHkeyLocalMachine, kKey, "ExpandPlain", "C:\\Plain", kRegExpandSz);
  platform.SetDword(kHkeyLocalMachine, kKey, "Dword", 7);
  platform.SetBinary(kHkeyLocalMachine, kKey, "Multi", std::string("C:\\A\0C:\\B\0\0", 11),
                     kRegMultiSz);
  platform.SetBinary(kHkeyLocalMachine, kKey, "Empty", "", kRegSz);
  platform.SetBinary(kHkeyLocalMachine, kKey, "EmptyString", std::string(1, '\0'), kRegSz);
  platform.SetBinary(kHkeyLocalMachine, kKey, "Unterminated", "C:\\Apps\\Q", kRegSz);
  platform.SetString(kHkeyLocalMachine, kKey, "Long", longText);
  platform.InjectFault("RegQueryValueExA", "HKEY_LOCAL_MACHINE\\Software\\Paths\\Sz2", 5);
  platform.SetString(kHkeyLocalMachine, kKey, "Sz2", "C:\\Denied");

  struct Case {
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {kKey, "Sz", "C:\\Program Files\\The Quazium"},
      {kKey, "sz", "C:\\Program Files\\The Quazium"},  // names ignore letter case
      {kKey, "Expand", "C:\\windows\\Installer"},
      {kKey, "ExpandPlain", "C:\\Plain"},
      {kKey, "Long", longText},
      {kKey, "Sz", "C:\\Program Files\\The Quazium"},  // after the buffers grew
      {kKey, "Unterminated", "C:\\Apps\\Q"},
      {kKey, "Dword", ""},
      {kKey, "Multi", ""},
      {kKey, "Empty", ""},
      {kKey, "EmptyString", ""},
      {kKey, "Missing", ""},
      {kKey, "Sz2", ""},  // the value cannot be read
      {"Software\\Missing", "Sz", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(ReadRegistryPath(kHkeyLocalMachine, c.key, c.value), c.expected);
    EXPECT_EQ(platform.OpenHandleCount(), 0);
  }
}

}  // namespace
