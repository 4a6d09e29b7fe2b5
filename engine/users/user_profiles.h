// Every user on the machine: the profiles the system keeps (ProfileList), and each user's registry
// reached for a visit, either where the system has it (the user is logged on) or loaded from the
// user's hive files and unloaded again on every way out of the visit.
//
// A hive the tool loads is named "QZRemove <SID>" (and "QZRemove <SID>_Classes" for the user's
// classes) below HKEY_USERS; lines name its keys HKEY_USERS\<SID>\... as if the user were logged
// on (RegistryPathText leaves the prefix out), so the backup's registry.reg names the user's own
// key. Only names of that form are ever unloaded, and only by the process that loaded them or by
// a later run that finds them left behind by a run that was killed.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// The prefix of the names under which the tool loads users' hives.
constexpr char kLoadedHivePrefix[] = "QZRemove ";
// Where the system lists the profiles, one subkey per SID.
constexpr char kProfileListKey[] =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// One profile of ProfileList that the tool visits.
struct CUserProfile {
  std::string sid;
  std::string folder;  // ProfileImagePath, expanded ("C:\Users\bob")
};

// The profiles of ProfileList, in its order, with one line in leftOut for each entry left out:
// the service accounts S-1-5-18, S-1-5-19 and S-1-5-20, ".bak" entries (the system's copy of a
// profile it could not load), and entries whose folder or NTUSER.DAT is missing.
std::vector<CUserProfile> ReadUserProfiles(std::vector<std::string>* leftOut);

// A user's registry for one visit: the key names below HKEY_USERS of the user's own hive and of
// the user's classes. Open reaches them; the destructor unloads what Open loaded (after the
// caller's handles below them are closed, which their owners in the visit's scope do first).
class CUserHives {
 public:
  CUserHives() = default;
  ~CUserHives();
  CUserHives(const CUserHives&) = delete;
  CUserHives& operator=(const CUserHives&) = delete;

  // HKEY_USERS\<SID> (and <SID>_Classes) when the user is logged on; else the privileges are
  // enabled and NTUSER.DAT (and AppData\Local\Microsoft\Windows\UsrClass.dat, when there) loaded
  // as "QZRemove <SID>" (and "QZRemove <SID>_Classes"). A hive in use (32) is looked for at
  // HKEY_USERS\<SID> again: the user logged on meanwhile. 0, or the status that kept the user's
  // own hive from being reached (the classes then are not tried).
  long Open(const CUserProfile& profile);
  // The names below HKEY_USERS: the user's hive, and the classes hive or the empty text.
  const std::string& UserKey() const { return userKey_; }
  const std::string& ClassesKey() const { return classesKey_; }

 private:
  long Load(const std::string& name, const std::string& file);

  std::string userKey_;
  std::string classesKey_;
  std::vector<std::string> loaded_;  // in the order loaded
};

// True while a visit holds a hive it loaded (a window closed now must let the visit end first).
bool AnyUserHiveLoaded();

// Unloads the names of the tool's form under HKEY_USERS that this process did not load: a run
// that was killed left them. One line in lines for each, and for one that stays.
void UnloadLeftOverHives(std::vector<std::string>* lines);

// The path below HKEY_USERS as lines name it: "QZRemove <SID>\..." as "<SID>\...".
std::string UserHivePathText(const std::string& path);
