// Removal of one named value from one registry key; the key itself and its other contents stay.
// Every value the tool removes goes through here: RemoveRegistryValue for a value named by its
// path, and the preserving cleanup for the values it finds on its walk (RemoveValueOfOpenKey), so
// that each value is handled once per pass and a search lists exactly what a removal takes.
#include "engine/backup/backup.h"
#include "engine/lines/status_detail.h"
#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/handles.h"

namespace {

// The value's backup and its deletion through key (open for full access), in really-remove mode;
// the detail of its line: empty when it went (or, searching, when it is there to go).
std::string TakeValue(RegKey key, RegKey root, const std::string& keyPath,
                      const std::string& valueName) {
  if (!ReallyRemove()) return std::string();
  if (BackupsKept() && !BackUpValue(key, RegistryPathText(root, keyPath), valueName)) {
    return kBackupFailed;  // the value stays
  }
  const long status = g_platform->RegDeleteValueA(key, valueName);
  return status == kErrorSuccess ? std::string() : StatusDetail("RegDeleteValue", status);
}

}  // namespace

ValueTaken RemoveValueOfOpenKey(RegKey key, RegKey root, const std::string& keyPath,
                                const std::string& valueName) {
  const std::string valueText = RegistryPathText(root, keyPath + "\\" + valueName);
  if (g_pass.handledValues.Contains(valueText)) return ValueTaken::kHandledBefore;
  g_pass.handledValues.Add(valueText);
  const std::string detail = TakeValue(key, root, keyPath, valueName);
  ReportItem(ItemKind::kRegistryValue, valueText, detail);
  return detail.empty() ? ValueTaken::kTaken : ValueTaken::kFailed;
}

void RemoveRegistryValue(RegKey root, const std::string& keyPath, const std::string& valueName,
                         OpenFailures openFailures) {
  const std::string valueText = RegistryPathText(root, keyPath + "\\" + valueName);
  if (g_pass.handledValues.Contains(valueText)) return;
  // Entered before any registry access: a missing value or a failed attempt is not tried again.
  g_pass.handledValues.Add(valueText);

  // The line is reported with the key closed: reporting runs the pump, which may hold a paused
  // pass for as long as the user likes, and the tool keeps no key open meanwhile.
  std::string detail;
  {
    std::uint32_t type = 0;  // the existence test asks for the type alone
    // Full access in both modes, so a value that cannot be deleted is not reported as found.
    CRegKey key;
    const long openStatus = g_platform->RegOpenKeyExA(root, keyPath, 0, kKeyAllAccess, key.Put());
    if (openStatus != kErrorSuccess) {
      if (openFailures == OpenFailures::kQuiet) return;
      detail = StatusDetail("RegOpenKeyEx", openStatus);
    } else if (const long queryStatus = g_platform->RegQueryValueExA(key.Get(), valueName, &type,
                                                                      nullptr, nullptr);
               queryStatus != kErrorSuccess) {
      if (openFailures == OpenFailures::kQuiet) return;
      detail = StatusDetail("RegQueryValueEx", queryStatus);
    } else {
      detail = TakeValue(key.Get(), root, keyPath, valueName);
    }
  }
  ReportItem(ItemKind::kRegistryValue, valueText, detail);
}
