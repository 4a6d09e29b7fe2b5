#include "app/win_instance_lock.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

constexpr wchar_t kNamespaceName[] = L"Brindlewick.QZRemove";
constexpr wchar_t kNamespacedLockName[] = L"Brindlewick.QZRemove\\OneInstance";

// Owner Administrators; full access for the local system account and Administrators, nothing
// inherited. Without an owner for a process that may not name Administrators as owner.
constexpr wchar_t kOwnedDescriptor[] = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr wchar_t kUnownedDescriptor[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)";

// A security descriptor made from SDDL text, freed with the object.
class CDescriptor {
 public:
  explicit CDescriptor(const wchar_t* text) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor_,
                                                              nullptr)) {
      descriptor_ = nullptr;
    }
  }
  ~CDescriptor() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  SECURITY_ATTRIBUTES* Attributes() {
    attributes_ = {sizeof attributes_, descriptor_, FALSE};
    return descriptor_ != nullptr ? &attributes_ : nullptr;
  }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE known[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof known;
  return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

// Whether the process's token has sid as its user (a run that is not elevated owns what it makes).
bool IsTokenUser(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != FALSE;
  CloseHandle(token);
  return read && EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
}

// Whether an existing mutex was made by an instance of the tool: its owner is Administrators, the
// local system account, or the account this run is (an instance that was not elevated).
bool MadeByTheTool(HANDLE mutex) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool trusted = owner != nullptr &&
                       (IsWellKnown(owner, WinBuiltinAdministratorsSid) ||
                        IsWellKnown(owner, WinLocalSystemSid) || IsTokenUser(owner));
  LocalFree(descriptor);
  return trusted;
}

// CreateMutexW with the owned descriptor, or without an owner when the process may not name
// Administrators as one (ERROR_INVALID_OWNER: not elevated). *error receives GetLastError.
HANDLE CreateLockMutex(const wchar_t* name, DWORD* error) {
  CDescriptor owned(kOwnedDescriptor);
  HANDLE mutex = CreateMutexW(owned.Attributes(), FALSE, name);
  *error = GetLastError();
  if (mutex == nullptr && *error == ERROR_INVALID_OWNER) {
    CDescriptor unowned(kUnownedDescriptor);
    mutex = CreateMutexW(unowned.Attributes(), FALSE, name);
    *error = GetLastError();
  }
  return mutex;
}

}  // namespace

CInstanceLock::~CInstanceLock() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
  if (namespace_ != nullptr) ClosePrivateNamespace(namespace_, 0);
}

bool CInstanceLock::Take() {
  bool decided = false;
  const bool taken = TakeInPrivateNamespace(&decided);
  return decided ? taken : TakeGlobalMutex();
}

bool CInstanceLock::TakeInPrivateNamespace(bool* decided) {
  *decided = false;
  HANDLE boundary = CreateBoundaryDescriptorW(kNamespaceName, 0);
  if (boundary == nullptr) return false;  // no private namespaces here
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) ||
      !AddSIDToBoundaryDescriptor(&boundary, administrators)) {
    DeleteBoundaryDescriptor(boundary);
    return false;
  }
  CDescriptor owned(kOwnedDescriptor);
  HANDLE space = CreatePrivateNamespaceW(owned.Attributes(), boundary, kNamespaceName);
  if (space == nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    space = OpenPrivateNamespaceW(boundary, kNamespaceName);
  }
  DeleteBoundaryDescriptor(boundary);
  // A token without the Administrators group (a run that is not elevated) is outside the boundary:
  // the global mutex guards such a run.
  if (space == nullptr) return false;
  DWORD error = 0;
  HANDLE mutex = CreateLockMutex(kNamespacedLockName, &error);
  if (mutex == nullptr) {
    ClosePrivateNamespace(space, 0);
    return false;
  }
  *decided = true;
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    ClosePrivateNamespace(space, 0);
    return false;
  }
  namespace_ = space;
  mutex_ = mutex;
  return true;
}

bool CInstanceLock::TakeGlobalMutex() {
  DWORD error = 0;
  HANDLE mutex = CreateLockMutex(kGlobalInstanceLockName, &error);
  // A name this process may not open was not made by an instance of the tool (whose mutex grants
  // full access to the accounts it runs as): a squatted name, which stops nothing.
  if (mutex == nullptr) return true;
  if (error == ERROR_ALREADY_EXISTS) {
    const bool anotherInstance = MadeByTheTool(mutex);
    CloseHandle(mutex);
    return !anotherInstance;
  }
  mutex_ = mutex;
  return true;
}
