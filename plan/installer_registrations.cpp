// Stage 3: for every known product code, its Windows Installer uninstall entry, its per-product
// installer registration (each in both registry views), the cached packages they name, and its
// installer cache folder.
#include <string>

#include "engine/pass/known_products.h"
#include "engine/pass/pass_state.h"
#include "engine/registry/read_registry_path.h"
#include "engine/registry/registry_names.h"
#include "engine/removal/removal.h"
#include "plan/installer_paths.h"
#include "plan/other_users.h"
#include "plan/registry_views.h"
#include "plan/stages.h"

namespace {

// Removes the key keyName under parentPath after reading the cached package path that
// packageKeyPath records in "LocalPackage", then the package file itself.
void RemoveRegistrationAndPackage(const std::string& parentPath, const std::string& keyName,
                                  const std::string& packageKeyPath) {
  const std::string package = ReadRegistryPath(kHkeyLocalMachine, packageKeyPath, "LocalPackage");
  RemoveRegistryKeyTree(kHkeyLocalMachine, parentPath, keyName, OpenFailures::kQuiet);
  if (!package.empty()) RemoveFile(package, FileKind::kInstallerOrShortcut);
  YieldToUi();
}

// A per-user installation's registrations, for every user the installer has seen (each a SID
// below UserData; the system's own, S-1-5-18, is kInstallerProductsKey): the user's product key
// with its cached package, and the product key of a managed (advertised) installation.
void RemoveUsersRegistrations(const std::string& packedCode) {
  for (const std::string& installer : PathsInViews(kHkeyLocalMachine, kInstallerKey)) {
    for (const std::string& sid : SubkeyNamesOf(kHkeyLocalMachine, installer + "\\UserData")) {
      if (sid == "S-1-5-18") continue;
      const std::string products = installer + "\\UserData\\" + sid + "\\Products";
      RemoveRegistrationAndPackage(products, packedCode,
                                   products + "\\" + packedCode + "\\InstallProperties");
    }
    for (const std::string& sid : SubkeyNamesOf(kHkeyLocalMachine, installer + "\\Managed")) {
      RemoveRegistryKeyTree(kHkeyLocalMachine,
                            installer + "\\Managed\\" + sid + "\\Installer\\Products", packedCode,
                            OpenFailures::kQuiet);
    }
  }
}

// Another user's per-user installations: their uninstall entries in the user's hive, and their
// icon folders in the user's application data.
void RemoveUsersInstallations(const CUserVisit& user) {
  for (const KnownProduct& row : g_run.knownProducts)
    RemoveRegistryKeyTree(kHkeyUsers, user.UserPath(kUninstallKey), "{" + row.productCode + "}",
                          OpenFailures::kQuiet);
  const std::string appData = UserShellFolder(user, "AppData");
  if (appData.empty()) return;
  for (const KnownProduct& row : g_run.knownProducts)
    RemoveFolderTree(appData + "\\Microsoft\\Installer\\{" + row.productCode + "}",
                     FileKind::kInstallerOrShortcut);
}

}  // namespace

void RunStage3InstallerRegistrations() {
  for (const KnownProduct& row : g_run.knownProducts) {
    const std::string bracedCode = "{" + row.productCode + "}";

    for (const std::string& uninstallKey :
         PathsInViews(kHkeyLocalMachine, kUninstallKey, bracedCode)) {
      RemoveRegistrationAndPackage(uninstallKey, bracedCode, uninstallKey + "\\" + bracedCode);
    }

    // A code that does not pack has no installer product key; an empty key name would name the
    // whole Products tree.
    if (!row.packedProductCode.empty()) {
      for (const std::string& productsKey :
           PathsInViews(kHkeyLocalMachine, kInstallerProductsKey, row.packedProductCode)) {
        RemoveRegistrationAndPackage(
            productsKey, row.packedProductCode,
            productsKey + "\\" + row.packedProductCode + "\\InstallProperties");
      }
    }

    if (!row.packedProductCode.empty()) RemoveUsersRegistrations(row.packedProductCode);
    // A per-user installation's uninstall entry is the user's own.
    RemoveRegistryKeyTree(kHkeyCurrentUser, kUninstallKey, bracedCode, OpenFailures::kQuiet);

    RemoveFolderTree(g_run.startupFacts.systemRootFolder + "\\Installer\\" + bracedCode,
                     FileKind::kInstallerOrShortcut);
    // A per-user installation keeps its icons in the user's own installer folder.
    if (!g_run.startupFacts.appDataFolder.empty())
      RemoveFolderTree(g_run.startupFacts.appDataFolder + "\\Microsoft\\Installer\\" + bracedCode,
                       FileKind::kInstallerOrShortcut);
  }
  ForEachOtherUser(RemoveUsersInstallations);
  YieldToUi();
}
