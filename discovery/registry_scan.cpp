#include "discovery/registry_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/lines/status_detail.h"
#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/growing_buffer.h"
#include "engine/registry/registry_names.h"
#include "engine/registry/string_data.h"
#include "engine/registry/value_bytes.h"
#include "engine/removal/removal.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"

namespace {

const char kProductCodeTemplate[] = "{00000000-0000-0000-0000-000000000000}";
constexpr std::size_t kProductCodeNameLength = sizeof kProductCodeTemplate - 1;

// The one-call value read of every level of the walk: a value's name and data; they only grow.
std::vector<char> g_scanNameBuffer;
std::vector<char> g_scanDataBuffer;

// A value's name, type and data come in one enumeration call when its data fits into the data
// buffer, which grows for this up to the key's longest data, but not beyond this limit: one round
// trip to the registry per value instead of up to three (name, then type and size, then data),
// which is most of a deep scan's time. A value that does not fit, or whose enumeration with data
// fails, is enumerated by name alone and read on its own.
constexpr std::uint32_t kEnumeratedDataLimit = 64 * 1024;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// A packed code is 32 hexadecimal digits and a product code begins with 8 of them, so an
// upper-cased text without a run of 8 such digits contains neither. The deep scan asks this of
// every key path, value name and string, nearly none of which has such a run: one pass over the
// text instead of a search for each code of the table.
constexpr std::size_t kCodeHexRun = 8;

bool HasUpperHexRun(const std::string& text) {
  std::size_t run = 0;
  for (const char c : text) {
    run = IsUpperHexDigit(c) ? run + 1 : 0;
    if (run == kCodeHexRun) return true;
  }
  return false;
}

// True when code is found in upper. hasHexRun: whether upper has a run of 8 hexadecimal digits;
// a code that does not begin with such a run (a row added with another form) is always searched.
bool UpperContainsCode(const std::string& upper, bool hasHexRun, const std::string& code) {
  if (code.empty()) return false;  // an empty code would be found in every text
  if (!hasHexRun && code.size() >= kCodeHexRun &&
      std::all_of(code.begin(), code.begin() + kCodeHexRun, IsUpperHexDigit)) {
    return false;
  }
  return FindAnsi(upper, code) != std::string::npos;
}

bool UpperMentionsKnownCode(const std::string& upper) {
  const bool hasHexRun = HasUpperHexRun(upper);
  for (const KnownProduct& row : g_run.knownProducts) {
    if (UpperContainsCode(upper, hasHexRun, row.packedProductCode) ||
        UpperContainsCode(upper, hasHexRun, row.productCode)) {
      return true;
    }
  }
  return false;
}

bool UpperMentionsProduct(const std::string& upper) {
  // Whole characters only: in a double-byte code page a trail byte may equal a letter, and a name
  // must not be found across a character's boundary.
  return FindAnsi(upper, "QUAZIUM") != std::string::npos ||
         FindAnsi(upper, "QUAZAPP.EXE") != std::string::npos ||
         FindAnsi(upper, ".QZP") != std::string::npos ||
         FindAnsi(upper, ".QZI") != std::string::npos ||
         upper == "QZI" || upper == "QZP";
}

bool UpperMentionsAny(const std::string& upper) {
  return UpperMentionsKnownCode(upper) || UpperMentionsProduct(upper);
}

// The text after the last backslash of path, or the whole path.
std::string KeyNameOf(const std::string& path) {
  const std::size_t slash = FindLastCharAnsi(path, '\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when valueText lies inside a key the pass handled, or is a value the pass handled.
bool IsHandledValue(const std::string& valueText) {
  for (const std::string& key : g_pass.handledKeys) {
    const std::string prefix = key + "\\";
    if (valueText.size() >= prefix.size() &&
        EqualNoCaseAnsi(valueText.substr(0, prefix.size()), prefix)) {
      return true;
    }
  }
  return g_pass.handledValues.Contains(valueText);
}

// What one examined key has learned so far.
struct CKeyState {
  std::string productCode;
  std::string displayName;
  std::string displayVersion;
};

// The REG_SZ data of a value: from the enumeration call when it brought the data, else read now.
bool StringDataOf(RegKey key, const std::string& valueName, const CValueBytes* enumerated,
                  std::string* data) {
  if (enumerated == nullptr) {
    return ReadStringData(key, valueName, g_scanDataBuffer, data);
  }
  if (enumerated->type != kRegSz || enumerated->size == 0) return false;
  *data = StringFromData(g_scanDataBuffer.data(), enumerated->size);
  return true;
}

// Examines one value of the key at path; learns into state and shows what matches. enumerated:
// the type and data that came with the name, or null when the data is still to be read.
void ExamineValue(RegKey root, const std::string& path, RegKey key, const std::string& valueName,
                  const CValueBytes* enumerated, ScanPurpose purpose, CKeyState* state) {
  const bool reportMatches = purpose == ScanPurpose::kReportMatches;
  const bool learnProductCodes = purpose == ScanPurpose::kLearnProductCodes;
  const std::string upperName = UpperAnsi(valueName);
  bool matched = reportMatches && UpperMentionsAny(upperName);
  std::string data;
  if ((!matched || learnProductCodes) && StringDataOf(key, valueName, enumerated, &data)) {
    if (upperName == "DISPLAYNAME") state->displayName = data;
    if (upperName == "DISPLAYVERSION") state->displayVersion = data;
    if (!matched) {
      const std::string upperData = UpperAnsi(data);
      if (reportMatches && UpperMentionsKnownCode(upperData)) {
        matched = true;
      } else if (UpperMentionsProduct(upperData)) {
        matched = reportMatches;
        const std::string keyName = KeyNameOf(path);
        if (learnProductCodes && keyName.size() == kProductCodeNameLength) {
          const int mismatch = ProductCodeNameMismatch(keyName);
          if (mismatch < 0) {
            // Upper-cased, so that its packed form exists and upper-cased texts contain it.
            state->productCode = UpperAnsi(keyName.substr(1, kProductCodeNameLength - 2));
          } else {
            AppendResult(keyName + " bad at " + std::to_string(mismatch));
          }
        }
      }
    }
  }
  if (!matched) return;
  const std::string valueText = RegistryPathText(root, path + "\\" + valueName);
  if (!IsHandledValue(valueText)) ReportFound(ItemKind::kRegistryValue, valueText);
}

// A name that the code page cannot hold (its lossy form) is neither opened nor read: when what it
// keeps of its letters names the product, the item gets its failure line; other such names are
// not the product's as far as the scan can tell, and are passed over.
void ReportLossyMatch(RegKey root, const std::string& path, ItemKind kind,
                      const std::string& lossyName, ScanPurpose purpose) {
  if (purpose != ScanPurpose::kReportMatches || !UpperMentionsAny(UpperAnsi(lossyName))) return;
  ReportItem(kind, RegistryPathText(root, path.empty() ? lossyName : path + "\\" + lossyName),
             kNameNotInCodePage);
}

// The scan of the key at path. parent is the open key above it and name its name there, or parent
// is 0 to open the key from the root. Each subkey is opened relative to its parent's open handle,
// so a tree of any depth is walked (the ANSI calls refuse a path of more than 260 characters).
void ScanKey(RegKey parent, const std::string& name, RegKey root, const std::string& path,
             ScanPurpose purpose) {
  const std::string keyText = RegistryPathText(root, path);
  if (g_pass.handledKeys.Contains(keyText)) return;
  if (purpose == ScanPurpose::kReportMatches && UpperMentionsAny(UpperAnsi(path))) {
    ReportFound(ItemKind::kRegistryKey, keyText);
    return;
  }

  CRegKey owner;
  const long status =
      parent == 0 ? g_platform->RegOpenKeyExA(root, path, 0, kKeyAllAccess, owner.Put())
                  : g_platform->RegOpenKeyExA(parent, name, 0, kKeyAllAccess, owner.Put());
  if (status != kErrorSuccess) return;
  const RegKey key = owner.Get();
  CKeyCounts counts;
  if (QueryKeyCounts(key, &counts) != kErrorSuccess) return;
  GrowForName(g_scanNameBuffer, counts.longestValueName);
  if (counts.values > 0) {
    GrowForData(g_scanDataBuffer, std::min(counts.longestData, kEnumeratedDataLimit));
  }

  CKeyState state;
  for (std::uint32_t index = 0; index < counts.values; ++index) {
    YieldToUi();
    // The name with its data, in one call; when that fails (data beyond the limit, or a value
    // that cannot be read), the name alone, and the data is read on its own if it is needed.
    std::uint32_t nameLen = 0;
    CValueBytes enumerated;
    const CValueBytes* withData = &enumerated;
    std::string valueName;
    if (ReadValueBytesAt(key, index, g_scanNameBuffer, &nameLen, g_scanDataBuffer,
                         kEnumeratedDataLimit, &enumerated) == kErrorSuccess) {
      valueName.assign(g_scanNameBuffer.data(), nameLen);
    } else {
      // The name alone; a name the code page cannot hold comes back in its lossy form (1113).
      const long status = EnumValueName(key, index, counts.longestValueName, &valueName);
      if (status == kErrorNoUnicodeTranslation) {
        ReportLossyMatch(root, path, ItemKind::kRegistryValue, valueName, purpose);
        continue;
      }
      if (status != kErrorSuccess) continue;
      withData = nullptr;
    }
    ExamineValue(root, path, key, valueName, withData, purpose, &state);
  }
  if (!state.productCode.empty()) {
    AddKnownProduct(state.displayName, state.displayVersion, state.productCode);
  }

  // Each subkey's subtree is scanned before the next name is read, and a name that cannot be read
  // is reported in its place among the lines.
  for (std::uint32_t index = 0; index < counts.subkeys; ++index) {
    YieldToUi();
    std::string name;
    const long status = EnumSubkeyName(key, index, counts.longestSubkeyName, &name);
    if (status == kErrorNoUnicodeTranslation) {
      ReportLossyMatch(root, path, ItemKind::kRegistryKey, name, purpose);
      continue;
    }
    if (status != kErrorSuccess) {
      AppendResult(StatusDetail("RegEnumKeyEx", status));
      continue;
    }
    ScanKey(key, name, root, path.empty() ? name : path + "\\" + name, purpose);
  }
}

}  // namespace

bool MentionsKnownCode(const std::string& text) { return UpperMentionsKnownCode(UpperAnsi(text)); }

bool MentionsProduct(const std::string& text) { return UpperMentionsProduct(UpperAnsi(text)); }

int ProductCodeNameMismatch(const std::string& name) {
  for (std::size_t i = 0; i < kProductCodeNameLength; ++i) {
    if (i >= name.size()) return static_cast<int>(i);
    const char expected = kProductCodeTemplate[i];
    const bool fits = expected == '0' ? IsHexDigit(name[i]) : name[i] == expected;
    if (!fits) return static_cast<int>(i);
  }
  return name.size() == kProductCodeNameLength ? -1 : static_cast<int>(kProductCodeNameLength);
}

void ScanRegistryForProduct(RegKey root, const std::string& path, ScanPurpose purpose) {
  ScanKey(0, std::string(), root, path, purpose);
}
