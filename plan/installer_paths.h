// Registry locations of the product's uninstall entries and of the Windows Installer's per-product
// and per-folder registrations, shared by the stages that visit them.
#pragma once

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kInstallerProductsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products";
constexpr char kInstallerFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
