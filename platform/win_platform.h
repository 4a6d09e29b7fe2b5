// The real platform: the Win32 ANSI registry calls, ExpandEnvironmentStringsA, the Win32 file
// search and the C runtime's file functions, each passed straight through. Windows build only.
//
// What it adds to the plain calls:
// - The predefined roots (kHkeyLocalMachine, ...) stand for HKEY_LOCAL_MACHINE and the others,
//   and a key handle that is a predefined root comes back as the same constant.
// - A subkey path's leading backslashes are dropped before RegOpenKeyExA, RegCreateKeyExA and
//   RegDeleteKeyA: the registry refuses such a path with 161 under HKEY_LOCAL_MACHINE and
//   HKEY_CURRENT_USER, and the platform's callers are promised the path without it.
// - Out-parameters are written only as IPlatform documents (a name length not at all when the
//   buffer was too small).
// - C runtime failures come back as the errno value; a null stream or a -1 search handle is
//   refused with EINVAL instead of being passed to the runtime.
// The x64 build sees the 64-bit registry view and the x86 build the 32-bit one; no WOW64 flags
// are added.
//
// The implementation is split by idea, one file each: win_platform_registry.cpp (the registry),
// win_platform_files.cpp (files, searches, identities, moves and copies, durability),
// win_platform_own_folders.cpp (the tool's own folders and files, and their trust),
// win_platform_users.cpp (the running account, privileges and users' hives) and
// win_platform_text.cpp (names the code page cannot hold); win_platform_internal.h holds what
// they share.
#pragma once

#include "platform/platform.h"

class CWin32Platform : public IPlatform {
 public:
  long RegOpenKeyExA(RegKey key, const std::string& subKey, std::uint32_t options,
                     std::uint32_t samDesired, RegKey* result) override;
  long RegCreateKeyExA(RegKey key, const std::string& subKey, std::uint32_t samDesired,
                       RegKey* result) override;
  long RegCloseKey(RegKey key) override;
  long RegQueryInfoKeyA(RegKey key, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLen,
                        std::uint32_t* values, std::uint32_t* maxValueNameLen,
                        std::uint32_t* maxValueLen) override;
  long RegEnumKeyExA(RegKey key, std::uint32_t index, char* name,
                     std::uint32_t* nameLen) override;
  long RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameLen,
                     std::uint32_t* type, std::uint8_t* data,
                     std::uint32_t* dataSize) override;
  long RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* type,
                        std::uint8_t* data, std::uint32_t* dataSize) override;
  long RegSetValueExA(RegKey key, const std::string& valueName, std::uint32_t type,
                      const std::uint8_t* data, std::uint32_t dataSize) override;
  long RegDeleteValueA(RegKey key, const std::string& valueName) override;
  long RegDeleteKeyA(RegKey key, const std::string& subKey) override;
  std::uint32_t ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                          std::uint32_t size) override;
  int CrtAccess(const std::string& path, int mode) override;
  int CrtChmod(const std::string& path, int mode) override;
  int CrtRemove(const std::string& path) override;
  int CrtRmdir(const std::string& path) override;
  int CrtMkdir(const std::string& path) override;
  int CrtRename(const std::string& from, const std::string& to) override;
  int CrtStat(const std::string& path, StatInfo* info) override;
  int CrtFindFirst(const std::string& searchPath, FindEntry* entry, FindHandle* handle) override;
  int CrtFindNext(FindHandle handle, FindEntry* entry) override;
  int CrtFindClose(FindHandle handle) override;
  int CrtFopen(const std::string& path, const std::string& mode, FileStream* stream) override;
  int CrtFseek(FileStream stream, long offset, int origin) override;
  long CrtFtell(FileStream stream) override;
  std::size_t CrtFread(void* buffer, std::size_t size, FileStream stream) override;
  int CrtFputs(const std::string& text, FileStream stream) override;
  int CrtFwrite(const std::string& bytes, FileStream stream) override;
  int CrtFflush(FileStream stream) override;
  int CrtFclose(FileStream stream) override;
  bool FindFirstFileA(const std::string& searchPath, FindEntry* entry, FindHandle* handle) override;
  bool FindNextFileA(FindHandle handle, FindEntry* entry) override;
  bool FindClose(FindHandle handle) override;
  bool GetFileAttributesA(const std::string& path, std::uint32_t* attributes) override;
  bool GetFileIdentityA(const std::string& path, FileIdentity* identity) override;
  long MoveFileExA(const std::string& existing, const std::string& newName,
                   std::uint32_t flags) override;
  long CopyFileA(const std::string& existing, const std::string& newName,
                 bool failIfExists) override;

  // ---- The tool's own folders and files ----
  bool IsElevated() override;
  int MakeOwnFolder(const std::string& path) override;
  int ReadPathTrust(const std::string& path, PathTrust* trust) override;
  int OpenFileForWriting(const std::string& folder, const std::string& name, WriteOpening how,
                         FileStream* stream) override;
  int ReplaceFileInFolder(const std::string& folder, const std::string& from,
                          const std::string& to) override;
  std::string UnguessableName() override;

  // ---- Why a file cannot be removed ----
  long ProbeDeleteAccessA(const std::string& path) override;

  // ---- Durability ----
  int CrtCommit(FileStream stream) override;
  long CommitFileA(const std::string& path) override;

  // ---- Names the code page cannot hold ----
  bool NamesMayNotConvert() override;
  long ExpandEnvironmentTextA(const std::string& src, std::string* expanded) override;
  // ---- Other users' registries ----
  std::string RunningAccountSid() override;
  bool RunsAsLocalSystem() override;
  long EnableHivePrivileges() override;
  long RegLoadUserHiveA(const std::string& name, const std::string& path) override;
  long RegUnLoadUserHiveA(const std::string& name) override;
};
