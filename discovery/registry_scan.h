// Walking a registry tree for traces of the product: learning further installed editions from
// the uninstall entries (stage 0) and the deep scan of four whole roots (stage 9).
#pragma once

#include <string>

#include "platform/platform.h"

// True when the upper-cased text contains the packed or the plain product code of any row of
// g_run.knownProducts (rows with an empty code take no part).
bool MentionsKnownCode(const std::string& text);

// True when the upper-cased text contains "QUAZIUM", "QUAZAPP.EXE", ".QZP" or ".QZI", or is
// exactly "QZI" or "QZP".
bool MentionsProduct(const std::string& text);

// -1 when name fits "{00000000-0000-0000-0000-000000000000}" position by position ("0" a
// hexadecimal digit of either case, every other character itself); otherwise the position of the
// first character that does not fit (the length when name is shorter, 38 when it is longer).
int ProductCodeNameMismatch(const std::string& name);

// What a walk of the registry looks for.
enum class ScanPurpose {
  // The deep scan: shows "Found registry key ..." and "Found registry value ..." for what names
  // the product or a known product code, except what the pass already handled.
  kReportMatches,
  // Learning further editions: adds a known-product row for each key named by a product code in
  // braces whose string data names the product, and shows "<key name> bad at <n>" for a
  // 38-character key name out of that form.
  kLearnProductCodes,
};

// Walks the key at path under root (the empty path is the root itself) and everything below it,
// for purpose. Keys that cannot be opened or queried are skipped silently; nothing counts as a
// failure.
void ScanRegistryForProduct(RegKey root, const std::string& path, ScanPurpose purpose);
