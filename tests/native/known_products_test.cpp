#include "engine/pass/known_products.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/pass/pass_state.h"

namespace {

const char kExamplePacked[] = "76543210BA98FEDC1032547698BADCFE";

}  // namespace

TEST(PackInstallerGuid, PacksOnlyExactlyThirtyTwoUpperCaseDigits) {
  struct Case {
    const char* text;
    const char* packed;
  } cases[] = {
      {"01234567-89AB-CDEF-0123-456789ABCDEF", kExamplePacked},
      {"{01234567-89AB-CDEF-0123-456789ABCDEF}", kExamplePacked},
      {"0123456789ABCDEF0123456789ABCDEF", kExamplePacked},  // no separators at all
      // Letters beyond F and other characters neither count nor stop the walk.
      {"{0123 4567-89AB-GCDEF-0123-4567Z89ABCDEF}xyz", kExamplePacked},
      {"", ""},
      // Lower-case letters are skipped, leaving fewer than 32 digits.
      {"0123abcd-89AB-CDEF-0123-456789ABCDEF", ""},
      {"{01234567-89AB-CDEF-0123-456789ABCDE}", ""},                             // 31 digits
      {"{01234567-89AB-CDEF-0123-456789ABCDEF0}", ""},                           // 33 digits
      {"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", ""},  // 64 digits
      {"{C0DE0042-0001-4000-8000-000000000001}", "2400ED0C100000040800000000000010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PackInstallerGuid(c.text), c.packed);
  }
}

// The built-in table: four editions in each of the versions 4.2 to 4.5, every code packable and
// no two rows sharing a code in either form (a row that repeated another's would hide an edition).
TEST(KnownProductTable, BuiltInRowsPackAndAreDistinct) {
  BuildKnownProductTable();
  ASSERT_EQ(g_run.knownProducts.size(), 16u);
  std::set<std::string> codes;
  std::set<std::string> packedCodes;
  std::set<std::string> editionsOfAVersion;
  for (std::size_t i = 0; i < g_run.knownProducts.size(); ++i) {
    const KnownProduct& row = g_run.knownProducts[i];
    SCOPED_TRACE(row.productCode);
    EXPECT_EQ(row.version, "4." + std::to_string(2 + i / 4));
    EXPECT_EQ(row.packedProductCode, PackInstallerGuid(row.productCode));
    EXPECT_EQ(row.packedProductCode.size(), 32u);
    EXPECT_TRUE(codes.insert(row.productCode).second);
    EXPECT_TRUE(packedCodes.insert(row.packedProductCode).second);
    if (i % 4 == 0) editionsOfAVersion.clear();
    EXPECT_TRUE(editionsOfAVersion.insert(row.displayName).second);
  }
}

TEST(KnownProductTable, AddAppendsAndRebuildDropsLearnedRows) {
  BuildKnownProductTable();
  AddKnownProduct("The Quazium Onyx Edition", "5.0", "C0DE0050-0003-4000-8000-000000000003");
  AddKnownProduct("", "", "c0de0050-0003-4000-8000-000000000003");  // does not pack
  ASSERT_EQ(g_run.knownProducts.size(), 18u);
  EXPECT_EQ(g_run.knownProducts[16].displayName, "The Quazium Onyx Edition");
  EXPECT_EQ(g_run.knownProducts[16].version, "5.0");
  EXPECT_EQ(g_run.knownProducts[16].packedProductCode, "0500ED0C300000040800000000000030");
  EXPECT_EQ(g_run.knownProducts[17].productCode, "c0de0050-0003-4000-8000-000000000003");
  EXPECT_EQ(g_run.knownProducts[17].packedProductCode, "");

  // The next pass starts again from the built-in rows alone.
  BuildKnownProductTable();
  ASSERT_EQ(g_run.knownProducts.size(), 16u);
  EXPECT_EQ(g_run.knownProducts.back().productCode, "C0DE0045-0004-4000-8000-000000000004");
}
