// RemoveKeyPreserving: only values and subkeys that name a known product code go; a key the
// cleanup empties goes only below a listed parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "tests/support/recording_ui.h"

namespace {

// The first built-in row (4.2 Sable Edition) and row 15 (4.5 Onyx Edition).
#define FIRST_PACKED "2400ED0C100000040800000000000010"
#define FIRST_CODE "C0DE0042-0001-4000-8000-000000000001"
#define ONYX_PACKED "5400ED0C300000040800000000000030"
#define ONYX_CODE "C0DE0045-0003-4000-8000-000000000003"
// UPGRADE_KEY is built from UPGRADE_CODES by joining string literals, so the key's parent text is
// exactly UPGRADE_CODES, which is what the parent list entries must match.
#define UPGRADE_CODES "Software\\Classes\\Installer\\UpgradeCodes"
#define UPGRADE_KEY UPGRADE_CODES "\\9F8E7D6C5B4A39281706F5E4D3C2B1A0"
// The root prefix appears in the expected report lines and in parent and skip list entries, which
// name keys by their full path.
#define HKLM "HKEY_LOCAL_MACHINE\\"

// Besides what CPassFixture sets up, this builds the known product table, so that the packed codes
// and braced codes used below match table rows.
struct CleanupFixture : CPassFixture {
  CleanupFixture() { BuildKnownProductTable(); }
};

// HKLM\Software\Classes\Installer\UpgradeCodes\9F8E...   <Onyx packed> = ""   {<first code>} = ""
TEST(RemoveKeyPreserving, EmptiedKeyGoesOnlyBelowAListedParent) {
  // listed puts the key's parent in the parent list; failures is the expected g_pass.failedCount;
  // keyLeft and valuesLeft describe the registry after the call.
  struct Case {
    bool listed;
    PassMode passMode;
    std::vector<std::string> lines;
    int failures;
    bool keyLeft;
    std::size_t valuesLeft;
  };
  // In search mode the two values are still reported and the key still counts as emptied, so
  // emptiness depends on what the cleanup would remove, not on what it actually removed. When the
  // parent is not listed, the emptied key is reported as preserved and counted as one failure in
  // both modes.
  const Case cases[] = {
      {true,
       PassMode::kRemove,
       {"Removed registry value " HKLM UPGRADE_KEY "\\" ONYX_PACKED,
        "Removed registry value " HKLM UPGRADE_KEY "\\{" FIRST_CODE "}",
        "Removed registry key " HKLM UPGRADE_KEY},
       0,
       false,
       0},
      {true,
       PassMode::kSearch,
       {"Registry value " HKLM UPGRADE_KEY "\\" ONYX_PACKED,
        "Registry value " HKLM UPGRADE_KEY "\\{" FIRST_CODE "}", "Registry key " HKLM UPGRADE_KEY},
       0,
       true,
       2},
      {false,
       PassMode::kRemove,
       {"Removed registry value " HKLM UPGRADE_KEY "\\" ONYX_PACKED,
        "Removed registry value " HKLM UPGRADE_KEY "\\{" FIRST_CODE "}",
        "Unable to remove registry key " HKLM UPGRADE_KEY " (preserved empty key)"},
       1,
       true,
       0},
      {false,
       PassMode::kSearch,
       {"Registry value " HKLM UPGRADE_KEY "\\" ONYX_PACKED,
        "Registry value " HKLM UPGRADE_KEY "\\{" FIRST_CODE "}",
        "Unable to open registry key " HKLM UPGRADE_KEY " (preserved empty key)"},
       1,
       true,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listed ? "listed" : "not listed") +
                 (c.passMode == PassMode::kRemove ? ", remove" : ", search"));
    // The fixture is built inside the loop, so each case starts with fresh pass state, a zero
    // failure count and its own in-memory registry.
    CleanupFixture fixture;
    fixture.ui.options.passMode = c.passMode;
    // One value is named by the Onyx packed code and the other by the first row's braced code, so
    // both names match known rows and both values go.
    fixture.platform.SetString(kHkeyLocalMachine, UPGRADE_KEY, ONYX_PACKED, "");
    fixture.platform.SetString(kHkeyLocalMachine, UPGRADE_KEY, "{" FIRST_CODE "}", "");
    std::vector<std::string> parents;
    // The list entry is the parent's full path with the root prefix, not the path passed as the
    // second argument.
    if (c.listed) parents.push_back(HKLM UPGRADE_CODES);

    RemoveKeyPreserving(kHkeyLocalMachine, UPGRADE_CODES, "9F8E7D6C5B4A39281706F5E4D3C2B1A0",
                        parents);
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(g_pass.failedCount, c.failures);
    EXPECT_EQ(fixture.platform.KeyExists(kHkeyLocalMachine, UPGRADE_KEY), c.keyLeft);
    EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, UPGRADE_KEY).size(), c.valuesLeft);
    // Only the named key can go; its parent stays in every case.
    EXPECT_TRUE(fixture.platform.KeyExists(kHkeyLocalMachine, UPGRADE_CODES));
    // Every handle opened during the walk must be closed, including when the emptied key is
    // preserved.
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}

// HKLM\Software\Shared\Mixed
//   <Onyx packed>            ""                   name names a product
//   Other                    "C:\Other"
//   FirstRowPacked           "x <first packed> y"   data names the first row
//   FirstRowCode             "{<first code>}"       data names the first row
//   OnyxData                 "<Onyx packed>"        another row: data is not tried for it
//   Expand (REG_EXPAND_SZ), Multi (REG_MULTI_SZ)  "<first packed>"
//   Cache <Onyx packed, lower case>  ""           names are compared as given
//   Count (REG_DWORD)
//   {<Onyx code>}\Sub        Keep                 subkey named by a code: goes whole
//   Plain                    <Onyx packed>, Keep  walked into: only the product value goes
TEST(RemoveKeyPreserving, RemovesOnlyWhatNamesAKnownCode) {
  CleanupFixture fixture;
  const std::string mixed = "Software\\Shared\\Mixed";
  fixture.platform.SetString(kHkeyLocalMachine, mixed, ONYX_PACKED, "");
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "Other", "C:\\Other");
  // The packed code sits inside longer data ("x ... y"), so data is matched on containment, not
  // equality, and the value goes.
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "FirstRowPacked", "x " FIRST_PACKED " y");
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "FirstRowCode", "{" FIRST_CODE "}");
  // Data holding another row's packed code is kept, because data is only tried against the first
  // row.
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "OnyxData", ONYX_PACKED);
  // REG_EXPAND_SZ and REG_MULTI_SZ values holding the first packed code stay, so only plain string
  // data is examined.
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "Expand", FIRST_PACKED, kRegExpandSz);
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "Multi", FIRST_PACKED, kRegMultiSz);
  // This name holds the Onyx packed code in lower case and stays, because names are compared as
  // given.
  fixture.platform.SetString(kHkeyLocalMachine, mixed, "Cache 5400ed0c300000040800000000000030",
                             "");
  fixture.platform.SetDword(kHkeyLocalMachine, mixed, "Count", 3);
  // A subkey named by a braced code goes whole, including the Keep value below it that names no
  // product.
  fixture.platform.SetString(kHkeyLocalMachine, mixed + "\\{" ONYX_CODE "}\\Sub", "Keep", "1");
  fixture.platform.SetString(kHkeyLocalMachine, mixed + "\\Plain", ONYX_PACKED, "");
  // Keep holds Plain open, so after its product value goes Plain is not emptied and is neither
  // removed nor reported.
  fixture.platform.SetString(kHkeyLocalMachine, mixed + "\\Plain", "Keep", "1");
  // The parent of Mixed is listed, but Mixed keeps six values, so it is not emptied and gets no
  // key line.
  RemoveKeyPreserving(kHkeyLocalMachine, "Software\\Shared", "Mixed", {HKLM "Software\\Shared"});
  // Values are reported in stored order before any subkey; a subkey removed whole is reported from
  // the bottom up, Sub before the key named by the code.
  EXPECT_EQ(fixture.ui.lines,
            (std::vector<std::string>{
                "Removed registry value " HKLM "Software\\Shared\\Mixed\\" ONYX_PACKED,
                "Removed registry value " HKLM "Software\\Shared\\Mixed\\FirstRowPacked",
                "Removed registry value " HKLM "Software\\Shared\\Mixed\\FirstRowCode",
                "Removed registry key " HKLM "Software\\Shared\\Mixed\\{" ONYX_CODE "}\\Sub",
                "Removed registry key " HKLM "Software\\Shared\\Mixed\\{" ONYX_CODE "}",
                "Removed registry value " HKLM "Software\\Shared\\Mixed\\Plain\\" ONYX_PACKED,
            }));
  // The in-memory platform keeps values in insertion order, so the survivors are listed in the
  // order they were set.
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, mixed),
            (std::vector<std::string>{"Other", "OnyxData", "Expand", "Multi",
                                      "Cache 5400ed0c300000040800000000000030", "Count"}));
  EXPECT_EQ(fixture.platform.SubkeyNames(kHkeyLocalMachine, mixed),
            std::vector<std::string>{"Plain"});
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, mixed + "\\Plain"),
            std::vector<std::string>{"Keep"});
  EXPECT_EQ(g_pass.failedCount, 0);
}

// HKLM\Software\Classes\Installer\UpgradeCodes\9F8E...   <Onyx packed> (refuses deletion),
// {<first code>}; the parent is listed.
TEST(RemoveKeyPreserving, FailedValueDeletionKeepsTheKeyFromCountingAsEmptied) {
  CleanupFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine, UPGRADE_KEY, ONYX_PACKED, "");
  fixture.platform.SetString(kHkeyLocalMachine, UPGRADE_KEY, "{" FIRST_CODE "}", "");
  // The injected error code 5 shows up in the report line as the RegDeleteValue return value.
  fixture.platform.InjectFault("RegDeleteValueA", HKLM UPGRADE_KEY "\\" ONYX_PACKED, 5);
  // The parent is listed, but the key still holds one value after the failure, so no line about
  // the key is written.
  RemoveKeyPreserving(kHkeyLocalMachine, UPGRADE_CODES, "9F8E7D6C5B4A39281706F5E4D3C2B1A0",
                      {HKLM UPGRADE_CODES});
  EXPECT_EQ(fixture.ui.lines, (std::vector<std::string>{
                                  "Unable to remove registry value " HKLM UPGRADE_KEY
                                  "\\" ONYX_PACKED " (RegDeleteValue returned 5)",
                                  "Removed registry value " HKLM UPGRADE_KEY "\\{" FIRST_CODE "}",
                              }));
  // The failed deletion counts once, and the walk goes on to remove the second value.
  EXPECT_EQ(g_pass.failedCount, 1);
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, UPGRADE_KEY),
            std::vector<std::string>{ONYX_PACKED});
}

// The table holds one row whose code has lower-case letters, so its packed code is empty.
// HKLM\Software\Shared\K   Plain = "data"   {c0de0050-...} = ""   Sub\Keep
TEST(RemoveKeyPreserving, AnEmptyPackedCodeMatchesNothing) {
  CleanupFixture fixture;
  g_run.knownProducts.clear();
  // Clearing the table first leaves this lower-case row as the only known product.
  AddKnownProduct("", "", "c0de0050-0001-4000-8000-000000000001");
  // The empty packed code is a precondition of this test; an empty text is contained in every
  // string, so any match by packed code would hit every name and every piece of data.
  ASSERT_EQ(g_run.knownProducts.front().packedProductCode, "");
  // Its data would contain an empty packed code if that were tried, yet the value stays.
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\K", "Plain", "data");
  // This value is named by the row's braced code, which is matched as given in lower case, so it
  // is the only thing removed.
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\K",
                             "{c0de0050-0001-4000-8000-000000000001}", "");
  // Sub names no product and keeps K from being emptied; K is not listed anyway, so it would be
  // preserved.
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\K\\Sub", "Keep", "1");

  RemoveKeyPreserving(kHkeyLocalMachine, "Software\\Shared", "K", {});
  EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{
                                  "Removed registry value " HKLM
                                  "Software\\Shared\\K\\{c0de0050-0001-4000-8000-000000000001}"});
  EXPECT_EQ(fixture.platform.ValueNames(kHkeyLocalMachine, "Software\\Shared\\K"),
            std::vector<std::string>{"Plain"});
  EXPECT_TRUE(fixture.platform.KeyExists(kHkeyLocalMachine, "Software\\Shared\\K\\Sub"));
}

// Software\Shared\K, cleaned as itself (an empty name, as stage 4 calls it) or by name.
TEST(RemoveKeyPreserving, EmptinessOfAKeyCleanedAsItselfOrByName) {
  // path and name are passed straight through; an empty name makes the call clean the key at path
  // itself.
  struct Case {
    const char* label;
    const char* path;
    const char* name;
    bool productValue;
    bool productSubkey;
    std::vector<std::string> lines;
  };
  // In the first case the parent list holds the key's parent, not the key's own text, so the
  // emptied key is preserved and counted as failed. The second case removes the product subkey,
  // which empties K under a listed parent, so K goes too. The third case removes nothing, so K
  // never counts as emptied and nothing is reported.
  const Case cases[] = {
      // An empty name looks up the key's own text among the parents; the line ends in "\".
      {"only a product value, cleaned as itself",
       "Software\\Shared\\K",
       "",
       true,
       false,
       {"Removed registry value " HKLM "Software\\Shared\\K\\" FIRST_PACKED,
        "Unable to remove registry key " HKLM "Software\\Shared\\K\\ (preserved empty key)"}},
      {"only a product subkey, listed parent",
       "Software\\Shared",
       "K",
       false,
       true,
       {"Removed registry key " HKLM "Software\\Shared\\K\\" FIRST_PACKED,
        "Removed registry key " HKLM "Software\\Shared\\K"}},
      {"empty from the start, listed parent", "Software\\Shared", "K", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CleanupFixture fixture;
    // AddKey creates K even in the case where nothing is stored in it.
    fixture.platform.AddKey(kHkeyLocalMachine, "Software\\Shared\\K");
    if (c.productValue) {
      fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\K", FIRST_PACKED, "");
    }
    if (c.productSubkey) {
      // Setting a value at this deeper path creates a subkey of K named by the first packed code.
      fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\K\\" FIRST_PACKED, "x", "");
    }
    RemoveKeyPreserving(kHkeyLocalMachine, c.path, c.name, {HKLM "Software\\Shared"});
    EXPECT_EQ(fixture.ui.lines, c.lines);
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}

// HKLM\Software\Shared\A\<Onyx packed> = "", HKLM\Software\Shared\B\<Onyx packed> = "";
// A is skipped (named with other letter case), with everything below it.
TEST(RemoveKeyPreserving, LeavesOutTheSkippedKeys) {
  CleanupFixture fixture;
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\A", ONYX_PACKED, "");
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\A\\Below", ONYX_PACKED, "");
  fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\B", ONYX_PACKED, "");
  // The fifth argument is the skip list; its entry is in lower case yet still skips A and
  // everything below it, so skipped keys are matched ignoring letter case.
  RemoveKeyPreserving(kHkeyLocalMachine, "Software", "Shared", {HKLM "Software\\Shared"},
                      {"hkey_local_machine\\software\\shared\\a"});
  // B is emptied and its parent Software\Shared is listed, so B is removed. Shared itself still
  // holds A and is not emptied, so it gets no line.
  EXPECT_EQ(fixture.ui.lines,
            (std::vector<std::string>{
                "Removed registry value " HKLM "Software\\Shared\\B\\" ONYX_PACKED,
                "Removed registry key " HKLM "Software\\Shared\\B",
            }));
  EXPECT_TRUE(fixture.platform.ValueExists(kHkeyLocalMachine, "Software\\Shared\\A", ONYX_PACKED));
  EXPECT_TRUE(
      fixture.platform.ValueExists(kHkeyLocalMachine, "Software\\Shared\\A\\Below", ONYX_PACKED));
}

}  // namespace

// HKLM\Software\Shared\Locked\<Onyx packed> = ""   the key refuses full access or its counts
// HKLM\Software\Shared\Open\<Onyx packed> = ""      an ordinary neighbour
TEST(RemoveKeyPreserving, PassesSilentlyOverKeysItCannotOpenOrCount) {
  // A case either restricts Locked to read access or makes the key's info query fail, so the key
  // cannot be opened for full access or its value and subkey counts cannot be read.
  struct Case {
    const char* label;
    bool restrictAccess;
    const char* faultCall;
  };
  const Case cases[] = {
      {"full access refused", true, nullptr},
      {"counts cannot be read", false, "RegQueryInfoKeyA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CleanupFixture fixture;
    fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\Locked", ONYX_PACKED, "");
    fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\Open", ONYX_PACKED, "");
    fixture.platform.SetString(kHkeyLocalMachine, "Software\\Shared\\Open", "Keep", "1");
    if (c.restrictAccess) {
      fixture.platform.RestrictAccess(kHkeyLocalMachine, "Software\\Shared\\Locked", kKeyRead);
    }
    if (c.faultCall) {
      // The injected call is the one that reads a key's value and subkey counts.
      fixture.platform.InjectFault(c.faultCall, HKLM "Software\\Shared\\Locked", 5);
    }

    // With no parents listed, Open cannot go anyway; it keeps Keep, so only its product value is
    // removed.
    RemoveKeyPreserving(kHkeyLocalMachine, "Software", "Shared", {});
    // Locked produces no report line and no failure: a key that cannot be opened or counted is
    // passed over silently.
    EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{"Removed registry value " HKLM
                                                         "Software\\Shared\\Open\\" ONYX_PACKED});
    EXPECT_EQ(g_pass.failedCount, 0);
    EXPECT_TRUE(
        fixture.platform.ValueExists(kHkeyLocalMachine, "Software\\Shared\\Locked", ONYX_PACKED));
    // The handles opened on the way to Locked are closed even when it is refused.
    EXPECT_EQ(fixture.platform.OpenHandleCount(), 0);
  }
}
