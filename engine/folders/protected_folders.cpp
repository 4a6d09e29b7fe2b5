// Which folders folder removal must leave alone; see protected_folders.h.
#include "engine/folders/protected_folders.h"

#include <cstddef>
#include <cstdint>

#include "engine/folders/folder_paths.h"
#include "engine/folders/shell_folders.h"
#include "engine/pass/pass_state.h"
#include "engine/pass/string_array.h"
#include "engine/registry/read_registry_path.h"
#include "engine/registry/registry_names.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kProfileListKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

const char* const kCurrentVersionFolderValues[] = {
    "ProgramFilesDir",     "ProgramFilesDir (x86)", "ProgramW6432Dir", "CommonFilesDir",
    "CommonFilesDir (x86)", "CommonW6432Dir",
};
const char* const kProfileListFolderValues[] = {"ProfilesDirectory", "ProgramData", "Default",
                                                 "Public"};
const char* const kFolderVariables[] = {
    "%SystemRoot%",         "%windir%",      "%ProgramFiles%",      "%ProgramFiles(x86)%",
    "%ProgramW6432%",       "%CommonProgramFiles%", "%CommonProgramFiles(x86)%",
    "%CommonProgramW6432%", "%ProgramData%", "%ALLUSERSPROFILE%",   "%PUBLIC%",
    "%USERPROFILE%",        "%APPDATA%",     "%LOCALAPPDATA%",
};

void AddIfNotEmpty(std::vector<std::string>& folders, const std::string& folder) {
  if (!folder.empty()) folders.push_back(folder);
}

bool IsNameEnd(char c) { return c == '.' || c == ' '; }

// Two identities of the same folder: the same final path, or the same file on the same volume.
bool SameFolder(const FileIdentity& a, const FileIdentity& b) {
  if (!a.finalPath.empty() && EqualNoCaseAnsi(a.finalPath, b.finalPath)) return true;
  // Under Wine, folders of other host mounts share the serial number 0 and the file index 1.
  return a.volumeSerial != 0 && a.volumeSerial == b.volumeSerial && a.fileIndex == b.fileIndex;
}

// A short name (PROGRA~1) stands for the same folder as its long name; a search for the exact
// path gives the long one back. Only names with a tilde can be short names that differ from the
// long ones, so only those are looked up.
void ResolveShortNames(std::vector<std::string>& parts) {
  std::string path = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string& name = parts[i];
    if (name.find('~') != std::string::npos && name.find_first_of("*?") == std::string::npos) {
      CWin32Find find;
      FindEntry entry;
      // A long name that the code page cannot hold stays short: its lossy form names nothing.
      if (g_platform->FindFirstFileA(path + "\\" + name, &entry, find.Put()) &&
          !entry.name.empty() && !entry.nameNotInCodePage)
        name = entry.name;
    }
    path += "\\" + name;
  }
}

// The path's root and folder names with short names made long, or false when it is not absolute.
bool FolderParts(const std::string& path, std::vector<std::string>* parts) {
  if (!SplitAbsolutePath(path, parts)) return false;
  ResolveShortNames(*parts);
  return true;
}

std::string JoinedParts(const std::vector<std::string>& parts, std::size_t count) {
  std::string path = parts[0];
  for (std::size_t i = 1; i < count; ++i) path += "\\" + parts[i];
  return count == 1 ? path + "\\" : path;
}

// Where path stands with regard to the Windows folder whose names are windows: kOutside, kInside
// (the folder itself or anything below it), or kInstaller (strictly below its Installer folder).
enum class WindowsPlace { kOutside, kInside, kInstaller };

WindowsPlace PlaceBySpelling(const std::vector<std::string>& path,
                             const std::vector<std::string>& windows) {
  if (path.size() < windows.size()) return WindowsPlace::kOutside;
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (!EqualNoCaseAnsi(path[i], windows[i])) return WindowsPlace::kOutside;
  const bool installer =
      path.size() > windows.size() + 1 && EqualNoCaseAnsi(path[windows.size()], "Installer");
  return installer ? WindowsPlace::kInstaller : WindowsPlace::kInside;
}

// The Windows folder as the start-up facts and the environment name it.
std::vector<std::string> WindowsFolderSpellings() {
  std::vector<std::string> folders;
  AddIfNotEmpty(folders, g_run.startupFacts.systemRootFolder);
  AddIfNotEmpty(folders, ExpandedEnvironmentText("%SystemRoot%"));
  AddIfNotEmpty(folders, ExpandedEnvironmentText("%windir%"));
  return folders;
}

// The path as the file system resolves it: the final path of the nearest part of it that exists
// (a link on the way followed), with the names below that part as written. False when no part
// of it exists.
bool ResolvedParts(const std::vector<std::string>& parts, std::vector<std::string>* resolved) {
  for (std::size_t count = parts.size(); count >= 1; --count) {
    FileIdentity identity;
    if (!g_platform->GetFileIdentityA(JoinedParts(parts, count), &identity)) continue;
    if (identity.finalPath.empty() || !SplitAbsolutePath(identity.finalPath, resolved))
      return false;
    resolved->insert(resolved->end(), parts.begin() + static_cast<std::ptrdiff_t>(count),
                     parts.end());
    return true;
  }
  return false;
}

}  // namespace

bool IsInsideWindowsFolder(const std::string& path) {
  std::vector<std::string> request;
  if (!FolderParts(path, &request)) return true;
  std::vector<std::string> resolved;
  const bool hasResolved = ResolvedParts(request, &resolved);

  std::vector<std::string> windows;
  std::vector<FileIdentity> windowsIdentities;
  std::vector<FileIdentity> installerIdentities;
  for (const std::string& folder : WindowsFolderSpellings()) {
    if (!FolderParts(folder, &windows)) continue;
    // As spelt: the request and what it resolves to must both stay out of the Windows folder, or
    // both lie below its Installer folder.
    WindowsPlace place = PlaceBySpelling(request, windows);
    if (place == WindowsPlace::kInside) return true;
    std::vector<std::string> windowsResolved;
    if (hasResolved) {
      const WindowsPlace resolvedPlace = PlaceBySpelling(resolved, windows);
      if (resolvedPlace == WindowsPlace::kInside) return true;
      if (ResolvedParts(windows, &windowsResolved) &&
          PlaceBySpelling(resolved, windowsResolved) == WindowsPlace::kInside)
        return true;
    }
    FileIdentity identity;
    if (g_platform->GetFileIdentityA(folder, &identity)) windowsIdentities.push_back(identity);
    if (g_platform->GetFileIdentityA(JoinedParts(windows, windows.size()) + "\\Installer",
                                     &identity))
      installerIdentities.push_back(identity);
  }
  if (!hasResolved) return false;

  // By identity: no folder above what the request resolves to is the Windows folder, however the
  // final path spells it (a share of the machine's own drive keeps the share's name), unless the
  // folder below that one is its Installer folder and the request lies below that. Names below
  // the part that exists cannot be links, so there the name itself is the answer.
  const auto sameAsAny = [](const FileIdentity& identity, const std::vector<FileIdentity>& list) {
    for (const FileIdentity& other : list)
      if (SameFolder(identity, other)) return true;
    return false;
  };
  for (std::size_t count = 1; count <= resolved.size(); ++count) {
    FileIdentity identity;
    if (!g_platform->GetFileIdentityA(JoinedParts(resolved, count), &identity)) break;
    if (!sameAsAny(identity, windowsIdentities)) continue;
    if (count + 1 >= resolved.size()) return true;
    FileIdentity below;
    if (g_platform->GetFileIdentityA(JoinedParts(resolved, count + 1), &below))
      return !sameAsAny(below, installerIdentities);
    return !EqualNoCaseAnsi(resolved[count], "Installer");
  }
  return false;
}

bool SplitAbsolutePath(const std::string& path, std::vector<std::string>* parts) {
  parts->clear();
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = '\\';

  std::string root;
  std::size_t rest = 0;
  const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  const bool driveLetter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  if (text.size() >= 2 && driveLetter && text[1] == ':') {
    if (text.size() > 2 && text[2] != '\\') return false;  // "C:x" is relative to C:'s folder
    root = text.substr(0, 2);
    rest = 2;
  } else if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
    if (text.size() >= 4 && (text[2] == '?' || text[2] == '.') && text[3] == '\\') return false;
    const std::size_t serverEnd = FindAnsi(text, "\\", 2);
    if (serverEnd == std::string::npos || serverEnd == 2) return false;
    std::size_t shareEnd = FindAnsi(text, "\\", serverEnd + 1);
    if (shareEnd == std::string::npos) shareEnd = text.size();
    if (shareEnd == serverEnd + 1) return false;
    root = text.substr(0, shareEnd);
    rest = shareEnd;
  } else {
    return false;
  }

  parts->push_back(root);
  std::size_t start = rest;
  while (start <= text.size()) {
    std::size_t end = FindAnsi(text, "\\", start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    start = end + 1;
    if (name == ".") continue;
    if (name == "..") {
      if (parts->size() > 1) parts->pop_back();
      continue;
    }
    while (!name.empty() && IsNameEnd(name.back())) name.pop_back();
    if (!name.empty()) parts->push_back(name);
  }
  return true;
}

std::vector<std::string> SystemFolders() {
  std::vector<std::string> folders;
  AddIfNotEmpty(folders, g_run.startupFacts.systemRootFolder);
  AddIfNotEmpty(folders, g_run.startupFacts.personalFolder);
  AddIfNotEmpty(folders, g_run.startupFacts.appDataFolder);
  for (const char* name : kCurrentVersionFolderValues)
    AddIfNotEmpty(folders, ReadRegistryPath(kHkeyLocalMachine, kCurrentVersionKey, name));
  for (const char* name : kProfileListFolderValues)
    AddIfNotEmpty(folders, ReadRegistryPath(kHkeyLocalMachine, kProfileListKey, name));
  for (const std::string& profile : SubkeyNamesOf(kHkeyLocalMachine, kProfileListKey)) {
    AddIfNotEmpty(folders, ReadRegistryPath(kHkeyLocalMachine,
                                            std::string(kProfileListKey) + "\\" + profile,
                                            "ProfileImagePath"));
  }
  for (const char* variable : kFolderVariables) AddIfNotEmpty(folders, ExpandedEnvironmentText(variable));
  for (RegKey root : {kHkeyCurrentUser, kHkeyLocalMachine}) {
    for (const char* key : {kShellFoldersKey, kUserShellFoldersKey}) {
      for (const std::string& name : ValueNamesOf(root, key))
        AddIfNotEmpty(folders, ReadRegistryPath(root, key, name));
    }
  }
  return folders;
}

namespace {

// True when the request (its parts) is, or holds, one of the system folders as both are written.
bool HoldsASystemFolderAsSpelt(const std::vector<std::string>& request,
                               const std::vector<std::string>& systemFolders) {
  std::vector<std::string> system;
  for (const std::string& folder : systemFolders) {
    if (!FolderParts(folder, &system) || request.size() > system.size()) continue;
    bool contains = true;
    for (std::size_t i = 0; i < request.size() && contains; ++i)
      contains = EqualNoCaseAnsi(request[i], system[i]);
    if (contains) return true;
  }
  return false;
}

}  // namespace

bool IsProtectedPlace(const std::string& path) {
  std::vector<std::string> request;
  if (!FolderParts(path, &request) || request.size() < 2) return true;
  if (IsInsideWindowsFolder(path)) return true;
  if (HoldsASystemFolderAsSpelt(request, SystemFolders())) return true;
  // What is there now is judged as a removal would judge it, by its identity too.
  return g_platform->CrtAccess(path, 0) != kEnoent && IsProtectedFolder(path);
}

bool IsProtectedFolder(const std::string& path) {
  std::vector<std::string> request;
  if (!FolderParts(path, &request) || request.size() < 2) return true;
  if (IsInsideWindowsFolder(path)) return true;
  const std::vector<std::string> systemFolders = SystemFolders();

  // By spelling: the request is, or holds, a system folder as both are written.
  if (HoldsASystemFolderAsSpelt(request, systemFolders)) return true;
  std::vector<std::string> system;

  // By identity: the request is the same folder as a system folder or as one of the folders above
  // it, however either is spelt (a drive letter that stands for a folder, a link above the
  // folder, a share of the machine's own drive). A request whose identity cannot be established
  // cannot be shown to be safe.
  FileIdentity requested;
  if (!g_platform->GetFileIdentityA(path, &requested)) return true;
  CStringArray looked;
  for (const std::string& folder : systemFolders) {
    if (!SplitAbsolutePath(folder, &system)) continue;
    std::string above = system[0];
    for (std::size_t i = 0; i < system.size(); ++i) {
      if (i > 0) above += "\\" + system[i];
      const std::string candidate = i == 0 ? above + "\\" : above;
      if (looked.Contains(candidate)) continue;
      looked.Add(candidate);
      FileIdentity identity;
      if (g_platform->GetFileIdentityA(candidate, &identity) && SameFolder(requested, identity))
        return true;
    }
  }
  return false;
}
