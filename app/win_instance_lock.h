// The lock that lets one instance of the tool run at a time, across sessions and accounts, and
// that a standard user cannot take first.
//
// The tool runs elevated or as the local system account; any user can create a named object in the
// global namespace, so a mutex there could be made by a user before the tool runs, and every run
// would then end as "already running". Instead the lock lives in a private namespace whose boundary
// holds the Administrators group: only a process whose token holds that group can create the
// namespace, and one made by anyone else with the same name is another namespace.
//
// Where the system offers no private namespaces (Wine 8 returns no boundary descriptor and does not
// implement adding a SID to one), the lock is a mutex in the global namespace made with
// Administrators as its owner, and a mutex of that name that another owner made, or that this
// process may not open, is a squatted name: it does not stop the run.
#pragma once

#include <windows.h>

class CInstanceLock {
 public:
  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // Takes the lock, held until this object ends; false when another instance of the tool holds it.
  // When the lock cannot be made for any other reason the tool runs unguarded rather than not at
  // all.
  bool Take();

 private:
  bool TakeInPrivateNamespace(bool* decided);
  bool TakeGlobalMutex();

  HANDLE namespace_ = nullptr;
  HANDLE mutex_ = nullptr;
};

// The name of the global-namespace mutex of systems without private namespaces. A test makes a
// mutex of this name as a squatter would.
constexpr wchar_t kGlobalInstanceLockName[] = L"Global\\Brindlewick.QZRemove.OneInstance";
