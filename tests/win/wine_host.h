// Host helpers for tests that run under Wine: whether the test runs under Wine, the host's path of
// a Windows path, host programs started from a test, and directory links (Wine 8 cannot make them
// itself, but shows a host symbolic link to a folder as a reparse-point folder).
#pragma once

#include <windows.h>

#include <string>

inline bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool IsLinkFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// The host's path of a Windows path under Wine, or the empty text.
inline std::string UnixPath(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  const std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  if (name == nullptr) return {};
  const std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Starts one of the host's programs under Wine (Z: is the host's root), then waits until done()
// holds, for at most ten seconds: Wine does not let a Windows program wait for a host process.
template <typename Done>
bool RunHostProgram(const char* program, std::string commandLine, Done done) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int tries = 0; tries < 200 && !done(); ++tries) Sleep(50);
  return done();
}

// Makes link a directory link to target. Windows makes one with CreateSymbolicLinkA (given the
// privilege); Wine 8 only pretends to, but shows a host symbolic link to a folder as a
// reparse-point folder, so there the link is made with the host's ln.
inline bool MakeFolderLink(const std::string& link, const std::string& target) {
  CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  if (IsLinkFolder(link)) return true;
  const std::string unixTarget = UnixPath(target);
  const std::string unixLink = UnixPath(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  return RunHostProgram("Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"",
                        [&] { return IsLinkFolder(link); });
}

// Removes a link made by MakeFolderLink, never its target.
inline void RemoveFolderLink(const std::string& link) {
  if (!IsLinkFolder(link)) return;
  const std::string unixLink = UnixPath(link);
  if (!unixLink.empty()) {
    RunHostProgram("Z:\\bin\\rm", "rm \"" + unixLink + "\"", [&] { return !PathExists(link); });
  } else {
    RemoveDirectoryA(link.c_str());
  }
}

// Makes link a symbolic link to the file target with the host's ln (Wine 8 cannot make one
// itself; it follows such a link when a file is opened, even with FILE_FLAG_OPEN_REPARSE_POINT).
inline bool MakeHostFileLink(const std::string& link, const std::string& target) {
  const std::string unixTarget = UnixPath(target);
  const std::string unixLink = UnixPath(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  return RunHostProgram("Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"",
                        [&] { return PathExists(link); });
}

// Removes a link made by MakeHostFileLink, never its target (Wine's DeleteFileA would reach the
// target through the link), with the host's rm.
inline void RemoveHostFileLink(const std::string& link) {
  const std::string unixLink = UnixPath(link);
  if (unixLink.empty()) return;
  RunHostProgram("Z:\\bin\\rm", "rm -f \"" + unixLink + "\"", [&] {
    return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES;
  });
}
