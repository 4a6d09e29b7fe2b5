// The scratch world that the contract cases run in: a platform and fresh, empty scratch areas in
// its registry and file system, with the few set-up steps that IPlatform itself does not offer.
//
// Each build supplies MakeContractWorld(): natively an in-memory platform
// (tests/native/contract_native.cpp), under Wine the real one on a scratch key and a scratch
// folder below the temp folder, removed again when the world ends (tests/win/contract_win.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

class CContractWorld {
 public:
  virtual ~CContractWorld() = default;

  IPlatform* platform = nullptr;
  // A fresh, empty key below HKEY_CURRENT_USER ("Software\QZContract\<n>").
  std::string scratchKey;
  // A fresh name for a key directly below HKEY_CLASSES_ROOT; not created.
  std::string scratchClass;
  // A fresh, empty folder ("C:\...\qzcontract-<n>"), without a trailing backslash.
  std::string scratchFolder;

  virtual void MakeFolder(const std::string& path) = 0;
  virtual void MakeFile(const std::string& path, const std::string& bytes) = 0;
  // Keeps the file open from another handle that shares reading and writing but not deletion,
  // until the world ends.
  virtual void HoldOpen(const std::string& path) = 0;
  // Sets a variable of the environment that ExpandEnvironmentStringsA reads.
  virtual void SetEnvironment(const std::string& name, const std::string& value) = 0;
  // Makes link a link to the existing target (a folder link when target is a folder, else a file
  // link), as another account could plant one; false when this world cannot make it.
  virtual bool MakeLink(const std::string& link, const std::string& target) = 0;

  // ---- Names in any language ----
  // Makes the key keyPath\name below HKEY_CURRENT_USER, the string value valueName = data of
  // keyPath, and the file folder\name, where name, valueName and data are UTF-8 texts that the
  // process's code page may not hold (written through the wide calls where the platform is real).
  virtual void MakeUtf8Names(const std::string& keyPath, const std::string& folder,
                             const std::string& name, const std::string& valueName,
                             const std::string& data) = 0;
  // Writes the key HKEY_CURRENT_USER\keyPath with everything below it to a new hive file at file,
  // as RegSaveKeyA writes one (the hive privileges enabled first); false when it cannot.
  virtual bool SaveHive(const std::string& keyPath, const std::string& file) = 0;
};

std::unique_ptr<CContractWorld> MakeContractWorld();
