// The known-product table: the product codes of the editions the tool knows, with their packed
// forms, as Windows Installer names its product keys.
#pragma once

#include <string>
#include <vector>

struct KnownProduct {
  std::string displayName;
  std::string version;
  std::string productCode;        // 36 characters, no braces, upper-case hexadecimal letters
  std::string packedProductCode;  // 32 characters, or empty when productCode does not pack
};

// The table itself lives in the run state (g_run.knownProducts, engine/pass/pass_state.h).
// Empties the table, then adds the sixteen built-in rows in order.
void BuildKnownProductTable();

void AddKnownProduct(const std::string& displayName, const std::string& version,
                     const std::string& productCode);

// The packed GUID form of the product code in text, or the empty text.
std::string PackInstallerGuid(const std::string& text);
