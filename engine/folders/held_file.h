// Whether a file that the C runtime refused to remove (EACCES) may wait for the next restart.
#pragma once

#include <string>

#include "platform/platform.h"

// True when the file is held by another program (a sharing or lock violation, or something else
// that keeps it although the account may delete it, such as a running program's image): its
// removal at the next restart is what the account could do now. False when the account may not
// delete it at all: the restart, which runs with every right, must not do it in its stead.
inline bool HeldByAnotherProgram(const std::string& path) {
  const long status = g_platform->ProbeDeleteAccessA(path);
  return status == kErrorSuccess || status == kErrorSharingViolation ||
         status == kErrorLockViolation;
}
