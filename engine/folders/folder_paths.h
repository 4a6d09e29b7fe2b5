// Folder paths that the tool names and makes itself: the log's and the backup's folders, a
// restore's folders, a report's folder. Separators are found character by character, so a trail
// byte 0x5C of a double-byte character is never taken for a backslash.
#pragma once

#include <cstddef>
#include <string>

// The text with its environment references expanded; empty when the expansion fails or a
// reference is unknown (it stays as written and names no folder).
std::string ExpandedEnvironmentText(const std::string& text);

// "%ProgramData%\QZRemove": the tool's folder for runs without a documents folder to write to;
// empty when the variable is not set.
std::string ToolDataFolder();

// The position of the last separator ('\' or '/') of path, or std::string::npos.
std::size_t LastSeparator(const std::string& path);

// Whether path names a folder that exists (_stat).
bool IsFolder(const std::string& path);

// path without the separators ('\' or '/') at its end; a lone separator stays.
std::string WithoutTrailingSeparators(std::string path);

// The folder that holds path ("C:\A\b" gives "C:\A"), or the empty text when path has no
// backslash.
std::string ParentFolderOf(const std::string& path);

// Makes folder and every missing folder above it ("C:\Logs\QZ\1" makes "C:\Logs" first). Either
// separator counts; trailing ones are ignored. Returns 0 when the folder exists afterwards, else
// the C runtime errno of the step that failed (EEXIST when a file has the name of the folder or of
// a folder above it, ENOENT when a drive or share is missing).
int MakeFolderWithParents(const std::string& folder);

// The folder of a file's path ("C:\Logs\run.json" gives "C:\Logs", "C:\run.json" gives "C:\"), or
// the empty text when the path names no folder ("run.json", "C:run.json"). Either separator counts.
std::string FolderOfFile(const std::string& path);
