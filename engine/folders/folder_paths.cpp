/*
 * Finds path separators, trims trailing ones, expands environment references and names or makes
 * folders, all through the platform layer in g_platform. MakeFolderWithParents trims the path
 * first, then on ENOENT splits it at LastSeparator and recurses upward until it reaches a folder
 * that exists, making each level on the way back down.
 */
#include "engine/folders/folder_paths.h"

#include <cstdint>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/platform.h"

std::size_t LastSeparator(const std::string& path) {
  const std::size_t backslash = FindLastCharAnsi(path, '\\');
  const std::size_t slash = FindLastCharAnsi(path, '/');
  if (backslash == std::string::npos) return slash;
  if (slash == std::string::npos) return backslash;
  // A path may mix both separators, so the later one wins: "C:\a/b" gives 4, the '/'.
  return backslash > slash ? backslash : slash;
}

bool IsFolder(const std::string& path) {
  StatInfo info;
  return g_platform->CrtStat(path, &info) == 0 && info.isFolder;
}


std::string WithoutTrailingSeparators(std::string path) {
  for (;;) {
    const std::size_t cut = LastSeparator(path);
    // Stops at a lone character or when the last character is no separator, so "C:\a\\" loses both
    // trailing ones while "\" stays.
    if (path.size() <= 1 || cut == std::string::npos || cut + 1 != path.size()) return path;
    path.pop_back();
  }
}

std::string ExpandedEnvironmentText(const std::string& text) {
  // Called first with no buffer, the expansion returns only the size it needs.
  const std::uint32_t needed = g_platform->ExpandEnvironmentStringsA(text, nullptr, 0);
  if (needed == 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(needed) + 1, '\0');
  const std::uint32_t written = g_platform->ExpandEnvironmentStringsA(text, buffer.data(), needed);
  // A count beyond the buffer that was given is treated as a failure.
  if (written == 0 || written > needed) return std::string();
  const std::string expanded(buffer.data());
  return expanded.find('%') == std::string::npos ? expanded : std::string();
}

std::string ToolDataFolder() {
  const std::string programData = ExpandedEnvironmentText("%ProgramData%");
  if (programData.empty()) return std::string();
  return WithoutTrailingSeparators(programData) + "\\QZRemove";
}

std::string ParentFolderOf(const std::string& path) {
  const std::size_t cut = FindLastCharAnsi(path, '\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

int MakeFolderWithParents(const std::string& folder) {
  // The C runtime's _stat does not find a folder named with a trailing separator.
  const std::string path = WithoutTrailingSeparators(folder);
  if (IsFolder(path)) return 0;
  int status = g_platform->CrtMkdir(path);
  if (status == kEnoent) {
    const std::size_t cut = LastSeparator(path);
    // With no separator, or only a leading one, there is no parent to make, so ENOENT stands.
    if (cut == std::string::npos || cut == 0) return status;
    if (const int parentStatus = MakeFolderWithParents(path.substr(0, cut))) return parentStatus;
    // Retried once the parents exist.
    status = g_platform->CrtMkdir(path);
  }
  // EEXIST counts as success only when a folder, not a file, holds the name.
  if (status == kEexist) return IsFolder(path) ? 0 : kEexist;
  return status;
}

std::string FolderOfFile(const std::string& path) {
  const std::size_t cut = LastSeparator(path);
  if (cut == std::string::npos) return std::string();
  // "C:\run.json": the folder is the drive's root, with its separator.
  if (cut == 2 && path[1] == ':') return path.substr(0, 3);
  // "\run.json" gives "\".
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}
