#include "engine/pass/known_products.h"

#include <cstddef>

#include "engine/pass/pass_state.h"

namespace {

struct BuiltInProduct {
  const char* displayName;
  const char* version;
  const char* productCode;
};

// Four editions in each of the versions 4.2 to 4.5, in the order the stages handle them.
const BuiltInProduct kBuiltInProducts[] = {
    {"The Quazium Sable Edition", "4.2", "C0DE0042-0001-4000-8000-000000000001"},
    {"The Quazium Sable Edition with Bulk Tools", "4.2", "C0DE0042-0002-4000-8000-000000000002"},
    {"The Quazium Onyx Edition", "4.2", "C0DE0042-0003-4000-8000-000000000003"},
    {"The Quazium Onyx Edition with Bulk Tools", "4.2", "C0DE0042-0004-4000-8000-000000000004"},
    {"The Quazium Sable Edition", "4.3", "C0DE0043-0001-4000-8000-000000000001"},
    {"The Quazium Sable Edition with Bulk Tools", "4.3", "C0DE0043-0002-4000-8000-000000000002"},
    {"The Quazium Onyx Edition", "4.3", "C0DE0043-0003-4000-8000-000000000003"},
    {"The Quazium Onyx Edition with Bulk Tools", "4.3", "C0DE0043-0004-4000-8000-000000000004"},
    {"The Quazium Sable Edition", "4.4", "C0DE0044-0001-4000-8000-000000000001"},
    {"The Quazium Sable Edition with Bulk Tools", "4.4", "C0DE0044-0002-4000-8000-000000000002"},
    {"The Quazium Onyx Edition", "4.4", "C0DE0044-0003-4000-8000-000000000003"},
    {"The Quazium Onyx Edition with Bulk Tools", "4.4", "C0DE0044-0004-4000-8000-000000000004"},
    {"The Quazium Sable Edition", "4.5", "C0DE0045-0001-4000-8000-000000000001"},
    {"The Quazium Sable Edition with Bulk Tools", "4.5", "C0DE0045-0002-4000-8000-000000000002"},
    {"The Quazium Onyx Edition", "4.5", "C0DE0045-0003-4000-8000-000000000003"},
    {"The Quazium Onyx Edition with Bulk Tools", "4.5", "C0DE0045-0004-4000-8000-000000000004"},
};

// Windows Installer takes only upper-case hexadecimal digits as digits of a product code.
bool IsPackDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Where each digit of the packed form comes from, by its index among the digits taken: the first
// group of eight reversed, the next two groups of four reversed, then each of the last eight pairs
// swapped.
const int kPackedOrder[32] = {7,  6,  5,  4,  3,  2,  1,  0,  11, 10, 9,  8,  15, 14, 13, 12,
                              17, 16, 19, 18, 21, 20, 23, 22, 25, 24, 27, 26, 29, 28, 31, 30};

}  // namespace

std::string PackInstallerGuid(const std::string& text) {
  // One digit more than a product code holds, so that a longer run is told from an exact one.
  char digits[33];
  std::size_t count = 0;
  for (char c : text) {
    if (count == sizeof digits) break;
    if (IsPackDigit(c)) digits[count++] = c;
  }
  if (count != 32) return std::string();
  std::string packed(32, '0');
  for (std::size_t i = 0; i < 32; ++i) packed[i] = digits[kPackedOrder[i]];
  return packed;
}

void AddKnownProduct(const std::string& displayName, const std::string& version,
                     const std::string& productCode) {
  g_run.knownProducts.push_back(
      KnownProduct{displayName, version, productCode, PackInstallerGuid(productCode)});
}

void BuildKnownProductTable() {
  g_run.knownProducts.clear();
  for (const BuiltInProduct& row : kBuiltInProducts) {
    AddKnownProduct(row.displayName, row.version, row.productCode);
  }
}
