// The other users' profiles in a pass that covers every user (g_run.allUsers): each stage's
// per-user rows run once for each profile, the user's registry reached for that visit alone.
#pragma once

#include <string>

#include "engine/users/user_profiles.h"

// A user as a stage's visit sees it: the profile, and the user's registry below HKEY_USERS.
struct CUserVisit {
  CUserProfile profile;
  std::string userKey;     // "S-1-5-21-..." or the loaded "QZRemove S-1-5-21-..."
  std::string classesKey;  // the user's classes, or empty when the user has none

  // A path of the user's HKEY_CURRENT_USER as it is reached below HKEY_USERS.
  std::string UserPath(const std::string& path) const {
    return path.empty() ? userKey : userKey + "\\" + path;
  }
};

// Nothing without g_run.allUsers. Else, the first time in a pass: the names a killed run left
// loaded are unloaded and the profiles left out get their lines. Then visit runs for each profile
// but the running account's (its keys are HKEY_CURRENT_USER's), one at a time, with that user's
// registry reached and released again when the visit ends (a failure or a close included); a
// profile whose registry cannot be reached gets one failure line in the pass ("in use" for a hive
// another program holds) and no visit.
void ForEachOtherUser(void (*visit)(const CUserVisit&));

// The folder that a value of the user's User Shell Folders (else Shell Folders) names, with
// %USERPROFILE%, %APPDATA% and %LOCALAPPDATA% taken from the user's own profile; empty when the
// value is missing. A path with any other variable, or on another computer (\\server\...), is
// left alone: empty, with one line that says so.
std::string UserShellFolder(const CUserVisit& user, const std::string& valueName);
