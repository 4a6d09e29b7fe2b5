// CWin32Platform's file calls: the C runtime's file functions, the Win32 file search, a path's
// identity, moves and copies, why a file cannot be removed, and what reaches the disk.
#include <windows.h>

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/win_platform.h"
#include "platform/win_platform_internal.h"

namespace win32 {

// The errno that a Win32 error of a file call stands for.
int ErrnoOfWin32(DWORD error) {
  // Only the not-found, already-exists and bad-name families get their own errno. Every other
  // Win32 error falls to EACCES, including ones that are not about rights, such as a sharing
  // violation.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EACCES;
  }
}

std::string FolderAndName(const std::string& folder, const std::string& name) {
  // Adds a backslash only when the folder does not already end in one, so "C:\" and "a" give
  // "C:\a", and "C:\x" and "a" give "C:\x\a". An empty folder gives "\a".
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// The path as the file system spells it: full, long names, with no trailing separator (but a
// drive root's). Names the file system does not know yet keep their spelling.
std::string PlainFullPath(const std::string& path) {
  // The buffer holds 1040 characters.
  std::string full(MAX_PATH * 4, '\0');
  DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), &full[0],
                                    nullptr);
  // When the buffer is too small, GetFullPathNameA returns the size it needs, terminator included,
  // so any length of at least the buffer's size means no full path was written. The input then
  // comes back unchanged.
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  std::string longer(MAX_PATH * 4, '\0');
  // GetLongPathNameA fails for a path that does not exist yet, and the full path is then kept as
  // it is.
  length = ::GetLongPathNameA(full.c_str(), &longer[0], static_cast<DWORD>(longer.size()));
  if (length != 0 && length < longer.size()) {
    longer.resize(length);
    full = longer;
  }
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
}

// The opened handle's final path without its "\\?\" prefix; empty when it cannot be read.
std::string FinalPathOf(HANDLE handle) {
  // 32768 characters is room for the longest extended-length path.
  std::string finalPath(32768, '\0');
  const DWORD length =
      ::GetFinalPathNameByHandleA(handle, &finalPath[0], static_cast<DWORD>(finalPath.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // A too-small buffer returns the size it needs, so a length of at least the buffer's size is
  // treated like a failure.
  if (length == 0 || length >= finalPath.size()) return std::string();
  finalPath.resize(length);
  // The UNC form is checked first because it also begins with "\\?\". "\\?\UNC\srv\share\f"
  // becomes "\\srv\share\f", and "\\?\C:\f" becomes "C:\f".
  if (finalPath.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + finalPath.substr(8);
  if (finalPath.compare(0, 4, "\\\\?\\") == 0) return finalPath.substr(4);
  return finalPath;
}

bool SamePathText(const std::string& a, const std::string& b) {
  // Passes both lengths, so whole strings are compared, embedded nulls included. Only an exact
  // case-insensitive match under the invariant locale counts as the same.
  return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                          b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// 0 when the opened handle is no reparse point and its final path is folder\name as the file
// system spells the folder (so no link at any step led elsewhere); else EACCES.
int CheckOpenedFile(HANDLE handle, const std::string& folder, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION information{};
  // Any failure to read the handle's information or final path counts as untrusted, never as a
  // pass.
  if (!::GetFileInformationByHandle(handle, &information)) return EACCES;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EACCES;
  const std::string finalPath = FinalPathOf(handle);
  // The final path has every link resolved, while PlainFullPath only expands short names. A
  // junction anywhere in the folder therefore makes the two texts differ.
  const std::string wanted = FolderAndName(PlainFullPath(folder), name);
  return !finalPath.empty() && SamePathText(finalPath, wanted) ? 0 : EACCES;
}

// Marks a file this process has just made for removal when its handle closes.
void DiscardNewFile(HANDLE handle) {
  // The file goes only when its last handle closes, and setting the disposition needs a handle
  // opened with DELETE access. The call's result is not checked.
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace win32

namespace {

using win32::NarrowExactly;
using win32::WideNames;
using win32::WideOf;

// Undoes the cast that CrtFopen and OpenFileForWriting make from FILE* to FileStream.
FILE* ToFile(FileStream stream) { return reinterpret_cast<FILE*>(stream); }

// Every caller clears errno before the runtime call. A failure that leaves errno at 0 is still
// reported as EINVAL, never as 0, which would mean success.
int LastErrno() { return errno != 0 ? errno : EINVAL; }

FindEntry FromFindData(const _finddata_t& data) {
  FindEntry entry;
  // The narrow runtime search gives the name as the code page already holds it, so
  // nameNotInCodePage stays as FindEntry makes it.
  entry.name = data.name;
  entry.attrib = data.attrib;
  entry.size = static_cast<std::uint64_t>(data.size);
  return entry;
}

FindEntry FromFindData(const WIN32_FIND_DATAA& data) {
  FindEntry entry;
  entry.name = data.cFileName;
  entry.attrib = data.dwFileAttributes;
  // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

FindEntry FromWideFindData(const _wfinddata_t& data) {
  FindEntry entry;
  // When NarrowExactly reports a loss, the name holds '?' for each unit the code page lacks, and
  // nameNotInCodePage marks it.
  entry.nameNotInCodePage = !NarrowExactly(data.name, std::wcslen(data.name), &entry.name);
  entry.attrib = data.attrib;
  entry.size = static_cast<std::uint64_t>(data.size);
  return entry;
}

FindEntry FromWideFindData(const WIN32_FIND_DATAW& data) {
  FindEntry entry;
  entry.nameNotInCodePage =
      !NarrowExactly(data.cFileName, std::wcslen(data.cFileName), &entry.name);
  entry.attrib = data.dwFileAttributes;
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

}  // namespace

// ---- C runtime files ----

int CWin32Platform::CrtAccess(const std::string& path, int mode) {
  // errno is reset so that LastErrno reads only this call's error.
  errno = 0;
  return _access(path.c_str(), mode) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtChmod(const std::string& path, int mode) {
  errno = 0;
  return _chmod(path.c_str(), mode) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtRemove(const std::string& path) {
  errno = 0;
  return remove(path.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtRmdir(const std::string& path) {
  errno = 0;
  return _rmdir(path.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtMkdir(const std::string& path) {
  errno = 0;
  return _mkdir(path.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtRename(const std::string& from, const std::string& to) {
  errno = 0;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtStat(const std::string& path, StatInfo* info) {
  struct _stat data;
  errno = 0;
  if (_stat(path.c_str(), &data) != 0) return LastErrno();
  if (info != nullptr) {
    // With a null info the call only reports whether the path can be stat'ed.
    info->isFolder = (data.st_mode & _S_IFDIR) != 0;
    info->size = static_cast<std::uint64_t>(data.st_size);
  }
  return 0;
}

int CWin32Platform::CrtFindFirst(const std::string& searchPath, FindEntry* entry,
                                 FindHandle* handle) {
  // Where WideNames holds, the search runs on UTF-16 names so that unconvertible names are flagged
  // instead of altered.
  if (WideNames()) {
    _wfinddata_t wide;
    errno = 0;
    const intptr_t found = _wfindfirst(WideOf(searchPath).c_str(), &wide);
    // A search with no match fails here too, usually with ENOENT.
    if (found == -1) return LastErrno();
    if (entry != nullptr) *entry = FromWideFindData(wide);
    // With no handle wanted, the search is closed at once and only the first entry, or the fact of
    // a match, is returned.
    if (handle != nullptr) {
      *handle = found;
    } else {
      _findclose(found);
    }
    return 0;
  }
  _finddata_t data;
  errno = 0;
  const intptr_t found = _findfirst(searchPath.c_str(), &data);
  if (found == -1) return LastErrno();
  if (entry != nullptr) *entry = FromFindData(data);
  if (handle != nullptr) {
    *handle = found;
  } else {
    _findclose(found);
  }
  return 0;
}

int CWin32Platform::CrtFindNext(FindHandle handle, FindEntry* entry) {
  // -1 is the value a failed _findfirst returns, so it is refused here rather than passed to the
  // runtime.
  if (handle == -1) return EINVAL;
  if (WideNames()) {
    _wfinddata_t wide;
    errno = 0;
    if (_wfindnext(handle, &wide) != 0) return LastErrno();
    if (entry != nullptr) *entry = FromWideFindData(wide);
    return 0;
  }
  _finddata_t data;
  errno = 0;
  if (_findnext(handle, &data) != 0) return LastErrno();
  if (entry != nullptr) *entry = FromFindData(data);
  return 0;
}

int CWin32Platform::CrtFindClose(FindHandle handle) {
  if (handle == -1) return EINVAL;
  errno = 0;
  return _findclose(handle) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtFopen(const std::string& path, const std::string& mode,
                             FileStream* stream) {
  errno = 0;
  FILE* file = fopen(path.c_str(), mode.c_str());
  if (file == nullptr) return LastErrno();
  // With a null stream the file is opened and closed at once, which still creates or truncates it
  // for modes such as "w".
  if (stream != nullptr) {
    *stream = reinterpret_cast<FileStream>(file);
  } else {
    fclose(file);
  }
  return 0;
}

int CWin32Platform::CrtFseek(FileStream stream, long offset, int origin) {
  // 0 stands for no stream.
  if (stream == 0) return EINVAL;
  errno = 0;
  return fseek(ToFile(stream), offset, origin) == 0 ? 0 : LastErrno();
}

long CWin32Platform::CrtFtell(FileStream stream) {
  // Returns -1 for a null stream, the same value ftell gives on failure, without setting errno.
  if (stream == 0) return -1;
  return ftell(ToFile(stream));
}

std::size_t CWin32Platform::CrtFread(void* buffer, std::size_t size, FileStream stream) {
  if (stream == 0 || buffer == nullptr) return 0;
  // Reads size single bytes and returns how many arrived. 0 cannot tell a null stream or buffer
  // from end of file or a read error.
  return fread(buffer, 1, size, ToFile(stream));
}

int CWin32Platform::CrtFputs(const std::string& text, FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fputs(text.c_str(), ToFile(stream)) >= 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtFwrite(const std::string& bytes, FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  // An empty write succeeds without touching the stream, but only after the null check, so a null
  // stream is still EINVAL.
  if (bytes.empty()) return 0;
  // fwrite counts whole items of one byte, so any short write is a failure.
  return fwrite(bytes.data(), 1, bytes.size(), ToFile(stream)) == bytes.size() ? 0 : LastErrno();
}

int CWin32Platform::CrtFflush(FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fflush(ToFile(stream)) == 0 ? 0 : LastErrno();
}

int CWin32Platform::CrtFclose(FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  return fclose(ToFile(stream)) == 0 ? 0 : LastErrno();
}

// ---- Win32 file search ----

bool CWin32Platform::FindFirstFileA(const std::string& searchPath, FindEntry* entry,
                                    FindHandle* handle) {
  if (WideNames()) {
    WIN32_FIND_DATAW wide;
    // INVALID_HANDLE_VALUE is -1 as an integer. The FindHandle this returns thus matches the -1
    // checks in FindNextFileA and FindClose.
    HANDLE found = ::FindFirstFileW(WideOf(searchPath).c_str(), &wide);
    // Reports failure only as false. No match, a bad path and a refusal all look alike here.
    if (found == INVALID_HANDLE_VALUE) return false;
    if (entry != nullptr) *entry = FromWideFindData(wide);
    if (handle != nullptr) {
      *handle = reinterpret_cast<FindHandle>(found);
    } else {
      ::FindClose(found);
    }
    return true;
  }
  WIN32_FIND_DATAA data;
  HANDLE found = ::FindFirstFileA(searchPath.c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  if (entry != nullptr) *entry = FromFindData(data);
  if (handle != nullptr) {
    *handle = reinterpret_cast<FindHandle>(found);
  } else {
    ::FindClose(found);
  }
  return true;
}

bool CWin32Platform::FindNextFileA(FindHandle handle, FindEntry* entry) {
  // A -1 handle is INVALID_HANDLE_VALUE and is refused without calling Windows.
  if (handle == -1) return false;
  if (WideNames()) {
    WIN32_FIND_DATAW wide;
    if (!::FindNextFileW(reinterpret_cast<HANDLE>(handle), &wide)) return false;
    if (entry != nullptr) *entry = FromWideFindData(wide);
    return true;
  }
  WIN32_FIND_DATAA data;
  if (!::FindNextFileA(reinterpret_cast<HANDLE>(handle), &data)) return false;
  if (entry != nullptr) *entry = FromFindData(data);
  return true;
}

bool CWin32Platform::FindClose(FindHandle handle) {
  if (handle == -1) return false;
  return ::FindClose(reinterpret_cast<HANDLE>(handle)) != 0;
}

bool CWin32Platform::GetFileIdentityA(const std::string& path, FileIdentity* identity) {
  // No access to the data is asked, so files held open by others open too; FILE_FLAG_BACKUP_
  // SEMANTICS opens folders.
  HANDLE handle = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  std::string finalPath(32768, '\0');
  // Both the information and the final path are read before the handle closes.
  const BOOL haveInformation = ::GetFileInformationByHandle(handle, &information);
  const DWORD length =
      ::GetFinalPathNameByHandleA(handle, &finalPath[0], static_cast<DWORD>(finalPath.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  ::CloseHandle(handle);
  // Any failure in opening, reading the information or reading the final path gives false, and
  // identity is left unwritten.
  if (!haveInformation || length == 0 || length >= finalPath.size()) return false;
  finalPath.resize(length);
  // Same prefix removal as FinalPathOf, so both calls give the same spelling.
  if (finalPath.compare(0, 8, "\\\\?\\UNC\\") == 0) {
    finalPath = "\\\\" + finalPath.substr(8);
  } else if (finalPath.compare(0, 4, "\\\\?\\") == 0) {
    finalPath = finalPath.substr(4);
  }
  if (identity != nullptr) {
    identity->volumeSerial = information.dwVolumeSerialNumber;
    // Volume serial and file index together name one file whatever path reached it, so two
    // spellings of one file compare equal here.
    identity->fileIndex =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity->finalPath = finalPath;
  }
  return true;
}

long CWin32Platform::MoveFileExA(const std::string& existing, const std::string& newName,
                                 std::uint32_t flags) {
  // An empty new name becomes a null one, which MoveFileExA takes as a deletion and allows only
  // with MOVEFILE_DELAY_UNTIL_REBOOT.
  if (::MoveFileExA(existing.c_str(), newName.empty() ? nullptr : newName.c_str(), flags)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = ::GetLastError();
  // A failure that leaves the last error at 0 becomes ERROR_GEN_FAILURE, so a failed move never
  // returns ERROR_SUCCESS.
  return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
}

long CWin32Platform::CopyFileA(const std::string& existing, const std::string& newName,
                               bool failIfExists) {
  // With failIfExists, an existing target makes the copy fail instead of being overwritten.
  if (::CopyFileA(existing.c_str(), newName.c_str(), failIfExists ? TRUE : FALSE)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
}

bool CWin32Platform::GetFileAttributesA(const std::string& path, std::uint32_t* attributes) {
  const DWORD found = ::GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes != nullptr) *attributes = found;
  return true;
}

// ---- Why a file cannot be removed ----

long CWin32Platform::ProbeDeleteAccessA(const std::string& path) {
  // Asks only for DELETE with full sharing. Nothing is removed, but the open fails for the same
  // reasons a removal would: for example ERROR_ACCESS_DENIED, or ERROR_SHARING_VIOLATION when
  // another holder does not share deletion. FILE_FLAG_OPEN_REPARSE_POINT probes a link itself, and
  // FILE_FLAG_BACKUP_SEMANTICS lets folders open.
  HANDLE handle = ::CreateFileA(path.c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
  }
  ::CloseHandle(handle);
  return ERROR_SUCCESS;
}

// ---- Durability ----

int CWin32Platform::CrtCommit(FileStream stream) {
  if (stream == 0) return EINVAL;
  errno = 0;
  FILE* const file = ToFile(stream);
  // fflush hands the runtime's buffer to the system first. Without it, bytes still in the FILE
  // buffer would miss the commit.
  if (fflush(file) != 0) return LastErrno();
  errno = 0;
  // _commit then asks the system to write the descriptor's data to the disk.
  return _commit(_fileno(file)) == 0 ? 0 : LastErrno();
}

long CWin32Platform::CommitFileA(const std::string& path) {
  // FlushFileBuffers needs a handle with write access, which a read-only file refuses: its
  // attribute is lifted for the flush and put back after it.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<long>(::GetLastError());
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Only a read-only file is changed. If lifting the attribute fails, nothing else is tried.
  if (readOnly && !::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
    return static_cast<long>(::GetLastError());
  long result = ERROR_SUCCESS;
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result = static_cast<long>(::GetLastError());
  } else {
    if (!::FlushFileBuffers(file)) result = static_cast<long>(::GetLastError());
    ::CloseHandle(file);
  }
  // The attribute is put back whether or not the flush worked. A failure to put it back is not
  // reported.
  if (readOnly) ::SetFileAttributesA(path.c_str(), attributes);
  // The open or flush result is returned as it stands in every case.
  return result != ERROR_SUCCESS || !readOnly ? result : ERROR_SUCCESS;
}
