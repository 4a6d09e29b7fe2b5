// A small installation of The Quazium Onyx Edition 4.5 beside another installer-registered
// program ("Other Tool"), as the stage tests of both builds (native and Wine) lay it out.
//
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion
//   App Management\ARPCache\The Quazium V4                      SlowInfoCache (binary)
//   Installer\Folders           values named C:\Program Files\The Quazium\ (with the backslash),
//                               C:\Program Files\The Quazium\Data\ and C:\Program Files\Other
//                               Tool\ too
//   Installer\UpgradeCodes\<upgrade code>                       <packed code> = ""
//   Installer\UpgradeCodes\<other upgrade code>                 <other packed code> = ""
//   Installer\UserData\S-1-5-18\Components\<component 1>        <packed code>, <other packed code>
//   Installer\UserData\S-1-5-18\Components\<component 2>        <packed code>
//   Installer\UserData\S-1-5-18\Products\<packed code>\InstallProperties        LocalPackage
//   Installer\UserData\S-1-5-18\Products\<other packed code>\InstallProperties  LocalPackage
//   Uninstall\The Quazium V5                                    InstallLocation (trailing "\")
//   Uninstall\{<code>}                                          DisplayName, LocalPackage
//   Uninstall\{<other code>}                                    DisplayName, LocalPackage
// HKEY_LOCAL_MACHINE\Software\Classes (seen also as HKEY_CLASSES_ROOT)
//   .qzp                                                        (default) = Quazapp.Document
//   Applications\Quazapp.exe\shell\open\command                 (default)
//   Applications\other.exe                                      FriendlyAppName
//   Installer\Features\<packed code>, Installer\Features\<other packed code>
//   Installer\Products\<packed code>, Installer\Products\<other packed code>
//   Installer\UpgradeCodes\<upgrade code>                       <packed code> = ""
//   Installer\UpgradeCodes\<other upgrade code>                 <other packed code> = ""
// HKEY_LOCAL_MACHINE\Software\Brindlewick
//   The Quazium\5                                               package, productcode, version
//   Other Tool                                                  version
// HKEY_CURRENT_USER
//   AppEvents\Schemes\Apps\Quazapp\Open\.Current                (default)
//   AppEvents\Schemes\Apps\.Default\Open\.Current               (default)
//   Software\Brindlewick\The Quazium\5\Wizard                   Style
//   Software\Brindlewick\Other Tool                             Style
//
// Files, "<W>" standing for the Windows folder:
//   C:\Program Files\The Quazium\quazapp.exe, C:\Program Files\The Quazium\Data\sample.qzp
//   <W>\Installer\5a1b.msi (cached package), <W>\Installer\{<code>}\quazapp.ico
//   <W>\Installer\7c2d.msi, C:\Program Files\Other Tool\other.exe (Other Tool's)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plan/stages.h"
#include "platform/platform.h"

namespace plan_installation {

// The product's code is that of The Quazium Onyx Edition 4.5, row 15 of the built-in table:
// {C0DE0045-0003-4000-8000-000000000003}, packed 5400ED0C300000040800000000000030. Other Tool's
// is {A1B2C3D4-1111-2222-3333-444455556666}, packed 4D3C2B1A111122223333444455556666.
#define QZ_CV "Software\\Microsoft\\Windows\\CurrentVersion\\"
#define QZ_CLASSES "Software\\Classes\\"
#define QZ_PACKED "5400ED0C300000040800000000000030"
#define QZ_OTHER_PACKED "4D3C2B1A111122223333444455556666"

struct Value {
  RegKey root;
  const char* key;
  const char* name;
  const char* data;  // REG_SZ; nullptr for a binary value
  bool ours;         // the product's: gone after a complete really-remove pass
};

// Every key holds at least one value, so the table alone draws the tree. "<W>" in data stands
// for the Windows folder.
inline const Value kValues[] = {
    {kHkeyLocalMachine, QZ_CV "App Management\\ARPCache\\The Quazium V4", "SlowInfoCache", nullptr,
     true},
    {kHkeyLocalMachine, QZ_CV "Installer\\Folders", "C:\\Program Files\\The Quazium\\", "", true},
    {kHkeyLocalMachine, QZ_CV "Installer\\Folders", "C:\\Program Files\\The Quazium\\Data\\", "",
     true},
    {kHkeyLocalMachine, QZ_CV "Installer\\Folders", "C:\\Program Files\\Other Tool\\", "", false},
    {kHkeyLocalMachine, QZ_CV "Installer\\UpgradeCodes\\9F8E7D6C5B4A39281706F5E4D3C2B1A0",
     QZ_PACKED, "", true},
    {kHkeyLocalMachine, QZ_CV "Installer\\UpgradeCodes\\0A1B2C3D4E5F60718293A4B5C6D7E8F9",
     QZ_OTHER_PACKED, "", false},
    {kHkeyLocalMachine,
     QZ_CV "Installer\\UserData\\S-1-5-18\\Components\\2C9E5B1F0A3D4E6F8A7B9C0D1E2F3A4B", QZ_PACKED,
     "C:\\Program Files\\The Quazium\\quazapp.exe", true},
    {kHkeyLocalMachine,
     QZ_CV "Installer\\UserData\\S-1-5-18\\Components\\2C9E5B1F0A3D4E6F8A7B9C0D1E2F3A4B",
     QZ_OTHER_PACKED, "C:\\Program Files\\Other Tool\\other.exe", false},
    {kHkeyLocalMachine,
     QZ_CV "Installer\\UserData\\S-1-5-18\\Components\\7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4", QZ_PACKED,
     "C:\\Program Files\\The Quazium\\Data\\", true},
    {kHkeyLocalMachine,
     QZ_CV "Installer\\UserData\\S-1-5-18\\Products\\" QZ_PACKED "\\InstallProperties",
     "LocalPackage", "<W>\\Installer\\5a1b.msi", true},
    {kHkeyLocalMachine,
     QZ_CV "Installer\\UserData\\S-1-5-18\\Products\\" QZ_OTHER_PACKED "\\InstallProperties",
     "LocalPackage", "<W>\\Installer\\7c2d.msi", false},
    {kHkeyLocalMachine, QZ_CV "Uninstall\\The Quazium V5", "InstallLocation",
     "C:\\Program Files\\The Quazium\\", true},
    {kHkeyLocalMachine, QZ_CV "Uninstall\\{C0DE0045-0003-4000-8000-000000000003}", "DisplayName",
     "The Quazium Onyx Edition", true},
    {kHkeyLocalMachine, QZ_CV "Uninstall\\{C0DE0045-0003-4000-8000-000000000003}", "LocalPackage",
     "<W>\\Installer\\5a1b.msi", true},
    {kHkeyLocalMachine, QZ_CV "Uninstall\\{A1B2C3D4-1111-2222-3333-444455556666}", "DisplayName",
     "Other Tool", false},
    {kHkeyLocalMachine, QZ_CV "Uninstall\\{A1B2C3D4-1111-2222-3333-444455556666}", "LocalPackage",
     "<W>\\Installer\\7c2d.msi", false},
    {kHkeyLocalMachine, QZ_CLASSES ".qzp", "", "Quazapp.Document", true},
    {kHkeyLocalMachine, QZ_CLASSES "Applications\\Quazapp.exe\\shell\\open\\command", "",
     "\"C:\\Program Files\\The Quazium\\quazapp.exe\" \"%1\"", true},
    {kHkeyLocalMachine, QZ_CLASSES "Applications\\other.exe", "FriendlyAppName", "Other Tool",
     false},
    {kHkeyLocalMachine, QZ_CLASSES "Installer\\Features\\" QZ_PACKED, "Complete", "", true},
    {kHkeyLocalMachine, QZ_CLASSES "Installer\\Features\\" QZ_OTHER_PACKED, "Complete", "", false},
    {kHkeyLocalMachine, QZ_CLASSES "Installer\\Products\\" QZ_PACKED, "ProductName",
     "The Quazium Onyx Edition", true},
    {kHkeyLocalMachine, QZ_CLASSES "Installer\\Products\\" QZ_OTHER_PACKED, "ProductName",
     "Other Tool", false},
    {kHkeyLocalMachine, QZ_CLASSES "Installer\\UpgradeCodes\\9F8E7D6C5B4A39281706F5E4D3C2B1A0",
     QZ_PACKED, "", true},
    {kHkeyLocalMachine, QZ_CLASSES "Installer\\UpgradeCodes\\0A1B2C3D4E5F60718293A4B5C6D7E8F9",
     QZ_OTHER_PACKED, "", false},
    {kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium\\5", "package", "5a1b.msi", true},
    {kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium\\5", "productcode",
     "{C0DE0045-0003-4000-8000-000000000003}", true},
    {kHkeyLocalMachine, "Software\\Brindlewick\\The Quazium\\5", "version", "4.5", true},
    {kHkeyLocalMachine, "Software\\Brindlewick\\Other Tool", "version", "2.0", false},
    {kHkeyCurrentUser, "AppEvents\\Schemes\\Apps\\Quazapp\\Open\\.Current", "", "open.wav", true},
    {kHkeyCurrentUser, "AppEvents\\Schemes\\Apps\\.Default\\Open\\.Current", "", "open.wav", false},
    {kHkeyCurrentUser, "Software\\Brindlewick\\The Quazium\\5\\Wizard", "Style", "Classic", true},
    {kHkeyCurrentUser, "Software\\Brindlewick\\Other Tool", "Style", "Modern", false},
};

struct File {
  const char* path;  // "<W>" stands for the Windows folder
  bool ours;
};

inline const File kFiles[] = {
    {"C:\\Program Files\\The Quazium\\quazapp.exe", true},
    {"C:\\Program Files\\The Quazium\\Data\\sample.qzp", true},
    {"<W>\\Installer\\5a1b.msi", true},
    {"<W>\\Installer\\{C0DE0045-0003-4000-8000-000000000003}\\quazapp.ico", true},
    {"<W>\\Installer\\7c2d.msi", false},
    {"C:\\Program Files\\Other Tool\\other.exe", false},
};

// The text with every "<W>" replaced by the Windows folder.
inline std::string WithWindowsFolder(const char* text, const std::string& windowsFolder) {
  std::string result(text);
  for (std::string::size_type at = result.find("<W>"); at != std::string::npos;
       at = result.find("<W>", at + windowsFolder.size())) {
    result.replace(at, 3, windowsFolder);
  }
  return result;
}

#define QZ_HKLM_CV "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
#define QZ_COMPONENTS QZ_HKLM_CV "Installer\\UserData\\S-1-5-18\\Components\\"
#define QZ_CODE "{C0DE0045-0003-4000-8000-000000000003}"
#define QZ_UPGRADE "9F8E7D6C5B4A39281706F5E4D3C2B1A0"

// The lines of a complete removal of application files and registry entries over the
// installation, stages 1, 3, 4, 6, 7 and 8 in pass order.
inline std::vector<std::string> CompleteRemovalLines(const std::string& windowsFolder) {
  const char* const lines[] = {
      // Stage 1: the uninstall entry, then the install folder it names.
      "Removed registry key " QZ_HKLM_CV "Uninstall\\The Quazium V5",
      "Removed folder C:\\Program Files\\The Quazium\\Data",
      "Removed folder C:\\Program Files\\The Quazium",
      // Stage 3: the product code's uninstall entry and cached package, its installer product
      // key (whose package is already gone), its installer cache folder.
      "Removed registry key " QZ_HKLM_CV "Uninstall\\" QZ_CODE,
      "Removed file <W>\\Installer\\5a1b.msi",
      "Removed registry key " QZ_HKLM_CV "Installer\\UserData\\S-1-5-18\\Products\\" QZ_PACKED
      "\\InstallProperties",
      "Removed registry key " QZ_HKLM_CV "Installer\\UserData\\S-1-5-18\\Products\\" QZ_PACKED,
      "Removed folder <W>\\Installer\\" QZ_CODE,
      // Stage 4: the classes view first; HKEY_LOCAL_MACHINE\Software\Classes then holds nothing
      // more of the product.
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\Features\\" QZ_PACKED,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\Products\\" QZ_PACKED,
      "Removed registry value HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" QZ_UPGRADE
      "\\" QZ_PACKED,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" QZ_UPGRADE,
      "Removed registry value " QZ_HKLM_CV "Installer\\UpgradeCodes\\" QZ_UPGRADE "\\" QZ_PACKED,
      "Removed registry key " QZ_HKLM_CV "Installer\\UpgradeCodes\\" QZ_UPGRADE,
      "Removed registry value " QZ_COMPONENTS "2C9E5B1F0A3D4E6F8A7B9C0D1E2F3A4B\\" QZ_PACKED,
      "Removed registry value " QZ_COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4\\" QZ_PACKED,
      "Removed registry key " QZ_COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4",
      // Stage 6: the folders of stages 1 and 3; only the install folders are registered.
      "Removed registry value " QZ_HKLM_CV "Installer\\Folders\\C:\\Program Files\\The Quazium\\",
      "Removed registry value " QZ_HKLM_CV
      "Installer\\Folders\\C:\\Program Files\\The Quazium\\Data\\",
      // Stage 7.
      "Removed registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
      "App Management\\ARPCache\\The Quazium V4",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open\\command",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe",
      // Stage 8, complete removal.
      "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp\\Open\\.Current",
      "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp\\Open",
      "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp",
      "Removed registry key HKEY_CLASSES_ROOT\\.qzp",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\5\\Wizard",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\5",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium",
      "Removed registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5",
      "Removed registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium",
  };
  std::vector<std::string> result;
  for (const char* line : lines) result.push_back(WithWindowsFolder(line, windowsFolder));
  return result;
}

// Writes the registry part of an installation table through g_platform.
template <std::size_t N>
void WriteTableRegistry(const Value (&table)[N], const std::string& windowsFolder) {
  for (const Value& value : table) {
    RegKey key = 0;
    if (g_platform->RegCreateKeyExA(value.root, value.key, kKeyAllAccess, &key) != 0) continue;
    if (value.data == nullptr) {
      const std::uint8_t bytes[] = {0x51, 0x5A, 0x00, 0x01};
      g_platform->RegSetValueExA(key, value.name, kRegBinary, bytes, sizeof bytes);
    } else {
      const std::string data = WithWindowsFolder(value.data, windowsFolder);
      g_platform->RegSetValueExA(key, value.name, kRegSz,
                                 reinterpret_cast<const std::uint8_t*>(data.c_str()),
                                 static_cast<std::uint32_t>(data.size() + 1));
    }
    g_platform->RegCloseKey(key);
  }
}

// Writes the registry part of the installation through g_platform.
inline void WriteInstallationRegistry(const std::string& windowsFolder) {
  WriteTableRegistry(kValues, windowsFolder);
}

// The text of a table value: root name, key path, value name.
inline std::string ValueText(const Value& value) {
  const char* rootName = value.root == kHkeyCurrentUser ? "HKCU\\" : "HKLM\\";
  return std::string(rootName) + value.key + "\\" + value.name;
}

// The texts of a table's values that exist now, read through g_platform, in table order.
template <std::size_t N>
std::vector<std::string> ValuesPresent(const Value (&table)[N]) {
  std::vector<std::string> present;
  for (const Value& value : table) {
    RegKey key = 0;
    if (g_platform->RegOpenKeyExA(value.root, value.key, 0, kKeyRead, &key) != 0) continue;
    if (g_platform->RegQueryValueExA(key, value.name, nullptr, nullptr, nullptr) == 0) {
      present.push_back(ValueText(value));
    }
    g_platform->RegCloseKey(key);
  }
  return present;
}

inline std::vector<std::string> TableValuesPresent() { return ValuesPresent(kValues); }

// The texts of a table's values that keep passes true, in table order.
template <std::size_t N, typename Keep>
std::vector<std::string> ValuesWhere(const Value (&table)[N], Keep keep) {
  std::vector<std::string> texts;
  for (const Value& value : table) {
    if (keep(value)) texts.push_back(ValueText(value));
  }
  return texts;
}

template <typename Keep>
std::vector<std::string> TableValuesWhere(Keep keep) {
  return ValuesWhere(kValues, keep);
}

// ---- The product's 32-bit package on 64-bit Windows, beside the installation above ----
//
// What the 32-bit package and the 32-bit programs around it leave, mostly in the registry's 32-bit
// view (HKEY_LOCAL_MACHINE\Software\Wow6432Node and Software\Classes\Wow6432Node, plain paths),
// with another 32-bit program ("Other Tool 32"):
//
// HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion
//   App Management\ARPCache\The Quazium V4                     SlowInfoCache (binary)
//   Installer\Folders         C:\Program Files (x86)\The Quazium (no backslash), and Other Tool's
//   Installer\UpgradeCodes\<upgrade code>                      <packed code> = ""
//   Uninstall\The Quazium V5        InstallLocation = C:\Program Files (x86)\The Quazium\ (sic)
//   Uninstall\{<code>}              DisplayName, LocalPackage = <W>\Installer\3b36.msi
//   Uninstall\Other Tool 32         DisplayName
// HKEY_LOCAL_MACHINE\Software\Wow6432Node
//   Wise Solutions\Wise Installation System\Repair\The Quazium 4.5, ...\Other Tool   Application
//   Brindlewick\The Quazium\5      package, productcode, version;   Brindlewick\Other Tool
// HKEY_LOCAL_MACHINE\Software\Classes\Wow6432Node (seen also as HKEY_CLASSES_ROOT\Wow6432Node)
//   .qzp, Quazapp.Document\shell\open\command, Applications\Quazapp.exe\shell\open\command,
//   Applications\other.exe
// In the 64-bit view, as the installer service and shared keys have them:
//   ...\CurrentVersion\Installer\Folders              C:\Program Files (x86)\The Quazium\ (sic)
//   ...\CurrentVersion\App Paths\qzhelper.exe         (default), <packed code> = "": a key both
//                                                      views share, holding a value of the product
//
// Files: C:\Program Files (x86)\The Quazium\quazapp.exe and Templates\Default.qzt,
//   <W>\Installer\3b36.msi, C:\Program Files (x86)\Other Tool\other.exe (Other Tool's)
#define QZ_WOW "Software\\Wow6432Node\\"
#define QZ_WOW_CV QZ_WOW "Microsoft\\Windows\\CurrentVersion\\"
#define QZ_WOW_CLASSES "Software\\Classes\\Wow6432Node\\"
#define QZ_X86_EXE "C:\\Program Files (x86)\\The Quazium\\quazapp.exe"

inline const Value kValues32[] = {
    {kHkeyLocalMachine, QZ_WOW_CV "App Management\\ARPCache\\The Quazium V4", "SlowInfoCache",
     nullptr, true},
    {kHkeyLocalMachine, QZ_CV "Installer\\Folders", "C:\\Program Files (x86)\\The Quazium\\", "",
     true},
    {kHkeyLocalMachine, QZ_WOW_CV "Installer\\Folders", "C:\\Program Files (x86)\\The Quazium", "",
     true},
    {kHkeyLocalMachine, QZ_WOW_CV "Installer\\Folders", "C:\\Program Files (x86)\\Other Tool\\", "",
     false},
    {kHkeyLocalMachine, QZ_WOW_CV "Installer\\UpgradeCodes\\9F8E7D6C5B4A39281706F5E4D3C2B1A0",
     QZ_PACKED, "", true},
    {kHkeyLocalMachine, QZ_CV "App Paths\\qzhelper.exe", "", "C:\\Tools\\qzhelper.exe", false},
    {kHkeyLocalMachine, QZ_CV "App Paths\\qzhelper.exe", QZ_PACKED, "", true},
    {kHkeyLocalMachine, QZ_WOW_CV "Uninstall\\The Quazium V5", "InstallLocation",
     "C:\\Program Files (x86)\\The Quazium\\", true},
    {kHkeyLocalMachine, QZ_WOW_CV "Uninstall\\{C0DE0045-0003-4000-8000-000000000003}",
     "DisplayName", "The Quazium Onyx Edition", true},
    {kHkeyLocalMachine, QZ_WOW_CV "Uninstall\\{C0DE0045-0003-4000-8000-000000000003}",
     "LocalPackage", "<W>\\Installer\\3b36.msi", true},
    {kHkeyLocalMachine, QZ_WOW_CV "Uninstall\\Other Tool 32", "DisplayName", "Other Tool", false},
    {kHkeyLocalMachine, QZ_WOW "Wise Solutions\\Wise Installation System\\Repair\\The Quazium 4.5",
     "Application", "C:\\Program Files (x86)\\The Quazium\\Quazapp.exe", true},
    {kHkeyLocalMachine, QZ_WOW "Wise Solutions\\Wise Installation System\\Repair\\Other Tool",
     "Application", "C:\\Program Files (x86)\\Other Tool\\other.exe", false},
    {kHkeyLocalMachine, QZ_WOW_CLASSES ".qzp", "", "Quazapp.Document", true},
    {kHkeyLocalMachine, QZ_WOW_CLASSES "Quazapp.Document\\shell\\open\\command", "",
     "\"" QZ_X86_EXE "\" \"%1\"", true},
    {kHkeyLocalMachine, QZ_WOW_CLASSES "Applications\\Quazapp.exe\\shell\\open\\command", "",
     "\"" QZ_X86_EXE "\" \"%1\"", true},
    {kHkeyLocalMachine, QZ_WOW_CLASSES "Applications\\other.exe", "FriendlyAppName", "Other Tool",
     false},
    {kHkeyLocalMachine, QZ_WOW "Brindlewick\\The Quazium\\5", "package", "3b36.msi", true},
    {kHkeyLocalMachine, QZ_WOW "Brindlewick\\The Quazium\\5", "productcode",
     "{C0DE0045-0003-4000-8000-000000000003}", true},
    {kHkeyLocalMachine, QZ_WOW "Brindlewick\\The Quazium\\5", "version", "4.5", true},
    {kHkeyLocalMachine, QZ_WOW "Brindlewick\\Other Tool", "version", "2.0", false},
};

inline const File kFiles32[] = {
    {QZ_X86_EXE, true},
    {"C:\\Program Files (x86)\\The Quazium\\Templates\\Default.qzt", true},
    {"<W>\\Installer\\3b36.msi", true},
    {"C:\\Program Files (x86)\\Other Tool\\other.exe", false},
};

#define QZ_HKLM_WOW "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\"
#define QZ_HKLM_WOW_CV QZ_HKLM_WOW "Microsoft\\Windows\\CurrentVersion\\"

// The lines of a complete removal of application files and registry entries by the x64 program
// over both installations, stages 1, 2, 3, 4, 6, 7 and 8 in pass order: every location in the
// 64-bit view, then its copy in the 32-bit view, before the next location.
inline std::vector<std::string> CompleteRemovalLinesBothViews(const std::string& windowsFolder) {
  const char* const lines[] = {
      // Stage 1: each uninstall entry, then the install folder it names, in each view.
      "Removed registry key " QZ_HKLM_CV "Uninstall\\The Quazium V5",
      "Removed folder C:\\Program Files\\The Quazium\\Data",
      "Removed folder C:\\Program Files\\The Quazium",
      "Removed registry key " QZ_HKLM_WOW_CV "Uninstall\\The Quazium V5",
      "Removed folder C:\\Program Files (x86)\\The Quazium\\Templates",
      "Removed folder C:\\Program Files (x86)\\The Quazium",
      // Stage 2: the Wise entry of the 32-bit view; its folder is gone already.
      "Removed registry key " QZ_HKLM_WOW
      "Wise Solutions\\Wise Installation System\\Repair\\The Quazium 4.5",
      // Stage 3: the uninstall entry under the product code in each view, with its package.
      "Removed registry key " QZ_HKLM_CV "Uninstall\\" QZ_CODE,
      "Removed file <W>\\Installer\\5a1b.msi",
      "Removed registry key " QZ_HKLM_WOW_CV "Uninstall\\" QZ_CODE,
      "Removed file <W>\\Installer\\3b36.msi",
      "Removed registry key " QZ_HKLM_CV "Installer\\UserData\\S-1-5-18\\Products\\" QZ_PACKED
      "\\InstallProperties",
      "Removed registry key " QZ_HKLM_CV "Installer\\UserData\\S-1-5-18\\Products\\" QZ_PACKED,
      "Removed folder <W>\\Installer\\" QZ_CODE,
      // Stage 4: the shared key's value once, under its 64-bit name; then the 32-bit copy of
      // CurrentVersion, without the shared keys.
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\Features\\" QZ_PACKED,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\Products\\" QZ_PACKED,
      "Removed registry value HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" QZ_UPGRADE
      "\\" QZ_PACKED,
      "Removed registry key HKEY_CLASSES_ROOT\\Installer\\UpgradeCodes\\" QZ_UPGRADE,
      "Removed registry value " QZ_HKLM_CV "App Paths\\qzhelper.exe\\" QZ_PACKED,
      "Removed registry value " QZ_HKLM_CV "Installer\\UpgradeCodes\\" QZ_UPGRADE "\\" QZ_PACKED,
      "Removed registry key " QZ_HKLM_CV "Installer\\UpgradeCodes\\" QZ_UPGRADE,
      "Removed registry value " QZ_COMPONENTS "2C9E5B1F0A3D4E6F8A7B9C0D1E2F3A4B\\" QZ_PACKED,
      "Removed registry value " QZ_COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4\\" QZ_PACKED,
      "Removed registry key " QZ_COMPONENTS "7D1A0C3E5F2B4A6987C8D9E0F1A2B3C4",
      "Removed registry value " QZ_HKLM_WOW_CV "Installer\\UpgradeCodes\\" QZ_UPGRADE
      "\\" QZ_PACKED,
      "Removed registry key " QZ_HKLM_WOW_CV "Installer\\UpgradeCodes\\" QZ_UPGRADE,
      // Stage 6: each handled folder in the 64-bit view's Folders key, then the 32-bit one's.
      "Removed registry value " QZ_HKLM_CV "Installer\\Folders\\C:\\Program Files\\The Quazium\\",
      "Removed registry value " QZ_HKLM_CV
      "Installer\\Folders\\C:\\Program Files\\The Quazium\\Data\\",
      "Removed registry value " QZ_HKLM_CV
      "Installer\\Folders\\C:\\Program Files (x86)\\The Quazium\\",
      "Removed registry value " QZ_HKLM_WOW_CV
      "Installer\\Folders\\C:\\Program Files (x86)\\The Quazium",
      // Stage 7.
      "Removed registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
      "App Management\\ARPCache\\The Quazium V4",
      "Removed registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\"
      "CurrentVersion\\App Management\\ARPCache\\The Quazium V4",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open\\command",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell\\open",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe\\shell",
      "Removed registry key HKEY_CLASSES_ROOT\\Applications\\Quazapp.exe",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Applications\\Quazapp.exe\\shell\\open"
      "\\command",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Applications\\Quazapp.exe\\shell\\open",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Applications\\Quazapp.exe\\shell",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Applications\\Quazapp.exe",
      // Stage 8: the user's keys once (HKEY_CURRENT_USER is shared), the machine's in each view.
      "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp\\Open\\.Current",
      "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp\\Open",
      "Removed registry key HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Quazapp",
      "Removed registry key HKEY_CLASSES_ROOT\\.qzp",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\.qzp",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Quazapp.Document\\shell\\open\\command",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Quazapp.Document\\shell\\open",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Quazapp.Document\\shell",
      "Removed registry key HKEY_CLASSES_ROOT\\Wow6432Node\\Quazapp.Document",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\5\\Wizard",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium\\5",
      "Removed registry key HKEY_CURRENT_USER\\Software\\Brindlewick\\The Quazium",
      "Removed registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium\\5",
      "Removed registry key HKEY_LOCAL_MACHINE\\Software\\Brindlewick\\The Quazium",
      "Removed registry key " QZ_HKLM_WOW "Brindlewick\\The Quazium\\5",
      "Removed registry key " QZ_HKLM_WOW "Brindlewick\\The Quazium",
  };
  std::vector<std::string> result;
  for (const char* line : lines) result.push_back(WithWindowsFolder(line, windowsFolder));
  return result;
}

// The stages that handle this installation, in pass order: stage 0 (the known products are built
// by the callers), the shortcuts (5) and the deep scan (9) are not part of it; stage 2 finds no
// Wise entry in it.
inline void RunInstallationStages() {
  RunStage1UninstallEntries();
  RunStage2WiseRepairEntries();
  RunStage3InstallerRegistrations();
  RunStage4SharedInstallerTrees();
  RunStage6FolderRegistrations();
  RunStage7ProgramListCache();
  RunStage8Settings();
}

}  // namespace plan_installation
