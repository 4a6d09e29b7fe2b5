// Removal of one named value from one registry key; the key itself and its other contents stay.
#include "engine/backup.h"
#include "engine/pass_state.h"
#include "engine/removal.h"
#include "engine/status_detail.h"
#include "platform/handles.h"

void RemoveRegistryValue(RegKey root, const std::string& keyPath, const std::string& valueName,
                         bool reportOpenFailures) {
  const std::string valueText = RegistryPathText(root, keyPath + "\\" + valueName);
  if (g_handledValues.Contains(valueText)) return;
  // Entered before any registry access: a missing value or a failed attempt is not tried again.
  g_handledValues.Add(valueText);
  const std::string item = "registry value " + valueText;

  // The line is reported with the key closed: reporting runs the pump, which may hold a paused
  // pass for as long as the user likes, and the tool keeps no key open meanwhile.
  std::string detail;
  {
    std::uint32_t type = 0;  // the existence test asks for the type alone
    // Full access in both modes, so a value that cannot be deleted is not reported as found.
    CRegKey key;
    const long openStatus = g_platform->RegOpenKeyExA(root, keyPath, 0, kKeyAllAccess, key.Put());
    if (openStatus != kErrorSuccess) {
      if (!reportOpenFailures) return;
      detail = StatusDetail("RegOpenKeyEx", openStatus);
    } else if (const long queryStatus = g_platform->RegQueryValueExA(key.Get(), valueName, &type,
                                                                      nullptr, nullptr);
               queryStatus != kErrorSuccess) {
      if (!reportOpenFailures) return;
      detail = StatusDetail("RegQueryValueEx", queryStatus);
    } else if (CurrentOptions().reallyRemove != 0) {
      if (BackupsKept() && !BackUpValue(key.Get(), RegistryPathText(root, keyPath), valueName)) {
        detail = kBackupFailed;  // the value stays
      } else if (const long deleteStatus = g_platform->RegDeleteValueA(key.Get(), valueName);
                 deleteStatus != kErrorSuccess) {
        detail = StatusDetail("RegDeleteValue", deleteStatus);
      }
    }
  }
  ReportItem(item, detail);
}
