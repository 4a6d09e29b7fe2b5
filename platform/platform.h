// The registry and file-system operations the tool uses, one method per platform call.
//
// Every caller in engine/, plan/, discovery/ and app/ reaches the registry and the file system only
// through IPlatform. Two implementations exist: CWin32Platform (the real Win32 ANSI registry calls
// and the C runtime, only in the Windows build) and CMemoryPlatform (an in-memory registry and file
// tree for native tests, with fault injection; tests/support/memory_platform.h, never in a Windows
// program).
//
// Conventions shared by both implementations:
// - Registry calls return the Win32 status code (0 is success) and leave their out-parameters
//   untouched on failure unless noted.
// - C runtime calls return 0 on success or the Windows C runtime's errno value (ENOENT 2,
//   EACCES 13, ENOTEMPTY 41, ...) on failure; the value is carried, never left in a global.
// - A registry subkey path that begins with a backslash is resolved as the same path without it
//   (the real registry refuses such a path with 161 under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER,
//   yet key-tree removal forms one for every key that lies directly under a root).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using RegKey = std::uintptr_t;  // an open key or a predefined root; 0 is no key
using FileStream = std::uintptr_t;  // an open C runtime stream; 0 is none
using FindHandle = std::intptr_t;  // an open file search; -1 is none

// Predefined roots, by their 32-bit predefined values.
constexpr RegKey kHkeyClassesRoot = 0x80000000u;
constexpr RegKey kHkeyCurrentUser = 0x80000001u;
constexpr RegKey kHkeyLocalMachine = 0x80000002u;
constexpr RegKey kHkeyUsers = 0x80000003u;
constexpr RegKey kHkeyCurrentConfig = 0x80000005u;

// Registry status codes that callers and tests name.
constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorSharingViolation = 32;
constexpr long kErrorLockViolation = 33;
constexpr long kErrorBadPathname = 161;
constexpr long kErrorMoreData = 234;
constexpr long kErrorNoMoreItems = 259;
constexpr long kErrorAlreadyExists = 183;
constexpr long kErrorPrivilegeNotHeld = 1314;

// Access masks.
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr std::uint32_t kKeyRead = 0x20019;
constexpr std::uint32_t kKeyAllAccess = 0xF003F;

// Value types.
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;
constexpr std::uint32_t kRegQword = 11;

// The Windows C runtime's errno values.
constexpr int kEnoent = 2;
constexpr int kEacces = 13;
constexpr int kEexist = 17;
constexpr int kEinval = 22;
constexpr int kEnotempty = 41;

// File attributes as _findfirst and FindFirstFileA report them.
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrHidden = 0x02;
constexpr std::uint32_t kAttrSubdir = 0x10;  // _A_SUBDIR and FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t kAttrReparsePoint = 0x400;

// MoveFileExA flags.
constexpr std::uint32_t kMoveFileReplaceExisting = 0x1;
constexpr std::uint32_t kMoveFileDelayUntilReboot = 0x4;

// _chmod mode _S_IREAD | _S_IWRITE.
constexpr int kModeReadWrite = 0x180;

// fseek origins.
constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;

// One entry of a file search (_finddata_t or WIN32_FIND_DATAA, reduced to what the tool reads).
struct FindEntry {
  std::string name;
  std::uint32_t attrib = 0;
  std::uint64_t size = 0;
  // The name holds a character the process's code page cannot hold: name is its lossy form
  // (each such character a '?'), for the lines alone (see "Names the code page cannot hold").
  bool nameNotInCodePage = false;
};

// What identifies a file or folder whatever spelling reached it (a drive letter that stands for a
// folder, a link above it, a share of the machine's own drive, short names): the volume serial
// number and file index of an opened handle, and the final path the file system resolves it to.
struct FileIdentity {
  std::uint32_t volumeSerial = 0;
  std::uint64_t fileIndex = 0;
  std::string finalPath;  // "C:\Users\x" or "\\server\share\x", without the "\\?\" prefix
};

// What decides whether the tool may write into an existing folder, or trust a file it reads back
// (ReadPathTrust): read from the path's own entry, a link at its last name not followed.
struct PathTrust {
  bool isReparsePoint = false;  // a link, junction or mount point at the last name
  // The owner is SYSTEM, Administrators or TrustedInstaller.
  bool ownerIsAdministrative = false;
  // An account other than SYSTEM, Administrators and TrustedInstaller may write to it, add to it,
  // delete in it or change its permissions or owner (a missing DACL counts as everyone).
  bool othersMayWrite = false;
  // The owner is the account the process runs as (the user's own documents folder, or a folder an
  // elevated run of that user made without a descriptor of its own).
  bool ownerIsRunningAccount = false;
  // As othersMayWrite, with the account the process runs as counted beside SYSTEM, Administrators
  // and TrustedInstaller.
  bool othersThanRunningAccountMayWrite = false;
  // False where the file system keeps no owners of its own: under Wine every file reads back as
  // owned by the user who runs it, with a DACL made from the host's permission bits, whatever
  // descriptor it was made with. Then only isReparsePoint says anything.
  bool ownersKept = true;
};

// How OpenFileForWriting opens a file.
enum class WriteOpening {
  kCreateNew,  // only a new file: an existing name (a file or a link) fails with EEXIST
  kAppend,     // a new file, or the existing one to append to (text mode)
};

// What _stat reports that the tool reads.
struct StatInfo {
  bool isFolder = false;
  std::uint64_t size = 0;
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  // ---- Registry (ANSI forms) ----
  // Opens subKey below key; an empty subKey opens key itself again.
  virtual long RegOpenKeyExA(RegKey key, const std::string& subKey, std::uint32_t options,
                             std::uint32_t samDesired, RegKey* result) = 0;
  // Opens or creates subKey with every missing parent. The tool creates keys only to restore a
  // backup (one name at a time, engine/backup/restore.h); tests, fixtures and the demo use it too.
  virtual long RegCreateKeyExA(RegKey key, const std::string& subKey, std::uint32_t samDesired,
                               RegKey* result) = 0;
  virtual long RegCloseKey(RegKey key) = 0;
  // Any out-parameter may be null. Lengths are in characters without the terminator; maxValueLen
  // is the largest data size in bytes.
  virtual long RegQueryInfoKeyA(RegKey key, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLen,
                                std::uint32_t* values, std::uint32_t* maxValueNameLen,
                                std::uint32_t* maxValueLen) = 0;
  // name receives at most *nameLen characters including the terminator; on success *nameLen is
  // the length without it. A buffer too small gives 234 with *nameLen unchanged.
  virtual long RegEnumKeyExA(RegKey key, std::uint32_t index, char* name,
                             std::uint32_t* nameLen) = 0;
  // As RegEnumKeyExA for value names; type and dataSize (may be null) receive the value's type
  // and data size in bytes. data null: no data is read. data given: *dataSize is its capacity,
  // and a value whose data does not fit gives 234 with the needed size in *dataSize (the name is
  // then not to be relied on).
  virtual long RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameLen,
                             std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* dataSize) = 0;
  // data null: only type and size. data given: *dataSize is its capacity; too small gives 234
  // with the needed size in *dataSize. Any out-parameter may be null.
  virtual long RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* type,
                                std::uint8_t* data, std::uint32_t* dataSize) = 0;
  virtual long RegSetValueExA(RegKey key, const std::string& valueName, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t dataSize) = 0;
  virtual long RegDeleteValueA(RegKey key, const std::string& valueName) = 0;
  // Deletes subKey of key; a key that still has a subkey is refused with 5, as Windows does.
  virtual long RegDeleteKeyA(RegKey key, const std::string& subKey) = 0;

  // Returns the characters needed including the terminator (0 on failure). Writes at most size
  // bytes to dst when dst is not null.
  virtual std::uint32_t ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                                  std::uint32_t size) = 0;

  // ---- C runtime files ----
  virtual int CrtAccess(const std::string& path, int mode) = 0;
  virtual int CrtChmod(const std::string& path, int mode) = 0;
  virtual int CrtRemove(const std::string& path) = 0;
  virtual int CrtRmdir(const std::string& path) = 0;
  // _mkdir: EEXIST when anything (a folder or a file) has the name, a drive's root included;
  // ENOENT when the folder above is missing or is a file.
  virtual int CrtMkdir(const std::string& path) = 0;
  virtual int CrtRename(const std::string& from, const std::string& to) = 0;
  virtual int CrtStat(const std::string& path, StatInfo* info) = 0;
  // _findfirst on searchPath (a folder, a backslash and a pattern): the first entry and an open
  // handle,
  // or ENOENT (no match, missing folder). _findnext gives ENOENT at the end of the list.
  virtual int CrtFindFirst(const std::string& searchPath, FindEntry* entry, FindHandle* handle) = 0;
  virtual int CrtFindNext(FindHandle handle, FindEntry* entry) = 0;
  virtual int CrtFindClose(FindHandle handle) = 0;
  // fopen and companions. CrtFopen gives errno or 0 with *stream set.
  virtual int CrtFopen(const std::string& path, const std::string& mode, FileStream* stream) = 0;
  virtual int CrtFseek(FileStream stream, long offset, int origin) = 0;
  virtual long CrtFtell(FileStream stream) = 0;
  virtual std::size_t CrtFread(void* buffer, std::size_t size, FileStream stream) = 0;
  // fputs: text mode streams store "\n" as "\r\n".
  virtual int CrtFputs(const std::string& text, FileStream stream) = 0;
  // fwrite of every byte (NUL bytes included); a short write is a failure (errno).
  virtual int CrtFwrite(const std::string& bytes, FileStream stream) = 0;
  // fflush: what the stream holds is handed to the system.
  virtual int CrtFflush(FileStream stream) = 0;
  virtual int CrtFclose(FileStream stream) = 0;

  // ---- Win32 file search ----
  // FindFirstFileA: true with the first entry and an open handle, false when nothing matches.
  virtual bool FindFirstFileA(const std::string& searchPath, FindEntry* entry,
                              FindHandle* handle) = 0;
  virtual bool FindNextFileA(FindHandle handle, FindEntry* entry) = 0;
  virtual bool FindClose(FindHandle handle) = 0;

  // Attributes of a path (GetFileAttributesA), or false when it does not exist. Used to tell a
  // folder that is a reparse point (junction, directory link) from a real one.
  virtual bool GetFileAttributesA(const std::string& path, std::uint32_t* attributes) = 0;

  // Opens path (links on the way and at its end followed, as the file system follows them) with
  // no access to its data, and reads its identity: GetFileInformationByHandle's volume serial
  // number and file index, GetFinalPathNameByHandleA's normalised DOS path. False when it cannot
  // be opened or read: its identity cannot be established.
  virtual bool GetFileIdentityA(const std::string& path, FileIdentity* identity) = 0;

  // MoveFileExA: moves existing to newName, or removes it when newName is empty; with
  // kMoveFileDelayUntilReboot the operation is recorded and done at the next restart. 0, or the
  // Win32 error code.
  virtual long MoveFileExA(const std::string& existing, const std::string& newName,
                           std::uint32_t flags) = 0;

  // CopyFileA: a copy of existing at newName with its attributes and modification time (a
  // failIfExists copy onto an existing name fails with 80). 0, or the Win32 error code.
  virtual long CopyFileA(const std::string& existing, const std::string& newName,
                         bool failIfExists) = 0;

  // ---- The tool's own folders and files: written so that no link redirects them ----
  // True when the process runs elevated or as the local system account: then folders that other
  // accounts can change are not trusted.
  virtual bool IsElevated() = 0;
  // Makes one folder (its parent must exist) with a protected security descriptor of its own, so
  // that nothing is inherited from the folder above: owner Administrators with full control for
  // SYSTEM and Administrators, or, when the process is not elevated, owner the user who runs it
  // with full control for that user, SYSTEM and Administrators. 0, EEXIST when anything has the
  // name (a link included), ENOENT when the parent is missing, or another errno.
  virtual int MakeOwnFolder(const std::string& path) = 0;
  // Reads path's trust (see PathTrust). 0, or ENOENT when it does not exist, or another errno when
  // it cannot be read (which the caller treats as untrusted).
  virtual int ReadPathTrust(const std::string& path, PathTrust* trust) = 0;
  // Opens folder\name for writing as a stream that the C runtime calls above take: a link at the
  // last name is refused (EACCES) without being followed, and the opened file's final path must be
  // the folder's own final path and name (else EACCES: a link on the way led elsewhere), checked
  // before anything is written. kCreateNew opens binary, kAppend text; see WriteOpening.
  virtual int OpenFileForWriting(const std::string& folder, const std::string& name,
                                 WriteOpening how, FileStream* stream) = 0;
  // Replaces folder\to by folder\from in one system call on from's checked handle (from is not
  // a link and resolves inside folder, as for OpenFileForWriting; a link at to is replaced, never
  // followed): there is no moment when to is missing. 0, ENOENT when from is missing, or errno.
  virtual int ReplaceFileInFolder(const std::string& folder, const std::string& from,
                                  const std::string& to) = 0;
  // A file name part that no one can guess beforehand (hexadecimal digits from the system's
  // random source).
  virtual std::string UnguessableName() = 0;

  // ---- Why a file cannot be removed ----
  // Opens path for deletion (DELETE access, every kind of sharing allowed, a link at its end not
  // followed) and closes it again at once: 0 when the account may delete it (whatever keeps it,
  // such as a running program's image, is not a lack of rights), 32 or 33 when another program
  // holds it open in a way that forbids its deletion, 5 when the account may not delete it, 2 or
  // 3 when it is not there, or another Win32 error code. The C runtime gives EACCES for all of
  // the first three; only a file that is held is left for the next restart.
  virtual long ProbeDeleteAccessA(const std::string& path) = 0;

  // ---- Durability: what reaches the disk before a removal ----
  // fflush and _commit of the stream: its bytes are handed to the system and the system writes
  // them, with the file's size, to the disk (FlushFileBuffers) before it returns. 0, or errno.
  virtual int CrtCommit(FileStream stream) = 0;
  // The file at path (a copy just made) written to the disk (FlushFileBuffers through a handle
  // opened for writing; a read-only file keeps its attribute). 0, or the Win32 error code.
  virtual long CommitFileA(const std::string& path) = 0;

  // ---- Names the code page cannot hold ----
  // Where the process's ANSI code page is not UTF-8 (Windows before 1903 ignores the manifest's
  // request for it), a name may hold characters that the code page has no exact form for. The
  // plain ANSI calls would hand such a name on with a '?' (or a look-alike letter) in place of
  // each, and a '?' is a wildcard to a file search. So the platform reads names and string data
  // whole (the wide calls) and converts them exactly, and where that cannot be done it hands on a
  // lossy form (each such character a '?') that is only fit to name the item in a line:
  // - RegEnumKeyExA, RegEnumValueA: 1113 with the lossy name written and *nameLen set;
  // - RegEnumValueA (data given) and RegQueryValueExA: string data (REG_SZ, REG_EXPAND_SZ,
  //   REG_MULTI_SZ) that does not convert gives 1113 with the lossy data written when it fits (else
  //   234 with its size); a size query (data null) succeeds with the lossy form's size;
  // - the file searches: FindEntry::nameNotInCodePage;
  // - ExpandEnvironmentStringsA: a result that does not convert gives 0 (ExpandEnvironmentTextA
  //   below tells why).
  // In the UTF-8 code page every name converts and the calls are the plain ANSI ones.
  // True when some name may not convert: the code page is not UTF-8.
  virtual bool NamesMayNotConvert() = 0;
  // The text with its environment references expanded: 0, 1113 with the lossy form in *expanded
  // when it does not convert exactly, or another Win32 error code (*expanded untouched).
  virtual long ExpandEnvironmentTextA(const std::string& src, std::string* expanded) = 0;
  // ---- Other users' registries ----
  // The account the process runs as, as a SID text ("S-1-5-21-...-1001"), or empty when it
  // cannot be read.
  virtual std::string RunningAccountSid() = 0;
  // True when the process runs as the local system account (S-1-5-18): its HKEY_CURRENT_USER is
  // the system's own hive, not a user's.
  virtual bool RunsAsLocalSystem() = 0;
  // Enables SeBackupPrivilege and SeRestorePrivilege in the process's token, which RegLoadKeyA and
  // RegUnLoadKeyA need. 0 when both are enabled; 1314 when the account does not hold them (the
  // token call itself succeeds then, so its last error is what tells); else the Win32 error code.
  virtual long EnableHivePrivileges() = 0;
  // RegLoadKeyA under HKEY_USERS: the hive file at path loaded as HKEY_USERS\name. 0; 1314 without
  // the privileges; 2 for a missing file; 32 for a file another program holds (a user who is
  // logged on holds his own hive); 183 when name is loaded already; else the Win32 error code.
  virtual long RegLoadUserHiveA(const std::string& name, const std::string& path) = 0;
  // RegUnLoadKeyA under HKEY_USERS: the hive loaded as name written back to its file and taken
  // away. 5 while a handle is open on it. Only for a name this process loaded: unloading a name
  // that is no hive deletes that key on Wine.
  virtual long RegUnLoadUserHiveA(const std::string& name) = 0;
};

// A name or string that the process's code page cannot hold (ERROR_NO_UNICODE_TRANSLATION).
constexpr long kErrorNoUnicodeTranslation = 1113;

// The process-wide platform. app/ installs the real one at start-up; tests install their own.
extern IPlatform* g_platform;
