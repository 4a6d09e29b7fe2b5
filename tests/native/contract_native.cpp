// The contract cases' world natively: a fresh in-memory platform per case.
#include <gtest/gtest.h>

#include "tests/contract/contract_world.h"
#include "tests/support/memory_platform.h"

namespace {

class CMemoryWorld : public CContractWorld {
 public:
  CMemoryWorld() {
    platform = &memory_;
    scratchKey = "Software\\QZContract\\1";
    scratchClass = "QZContract.1";
    scratchFolder = "C:\\users\\tester\\Temp\\qzcontract-1";
    memory_.AddKey(kHkeyCurrentUser, scratchKey);
    memory_.AddFolder(scratchFolder);
    // What every Windows environment has, as Wine spells it.
    memory_.SetEnvironment("SystemRoot", "C:\\windows");
  }
  // Every case closes what it opened: a key, search or stream handle left open here is a handle
  // the platform failed to close or the case leaked (the real platform cannot count its handles).
  ~CMemoryWorld() override { EXPECT_EQ(memory_.OpenHandleCount(), 0); }
  void MakeFolder(const std::string& path) override { memory_.AddFolder(path); }
  void MakeFile(const std::string& path, const std::string& bytes) override {
    memory_.AddFile(path, bytes);
  }
  void HoldOpen(const std::string& path) override { memory_.SetInUse(path, true); }
  void SetEnvironment(const std::string& name, const std::string& value) override {
    memory_.SetEnvironment(name, value);
  }
  bool MakeLink(const std::string& link, const std::string& target) override {
    if (memory_.IsFolder(target)) {
      memory_.AddFolderLink(link, target);
    } else {
      memory_.AddFileLink(link, target);
    }
    return true;
  }
  void MakeUtf8Names(const std::string& keyPath, const std::string& folder,
                     const std::string& name, const std::string& valueName,
                     const std::string& data) override {
    memory_.AddKey(kHkeyCurrentUser, keyPath + "\\" + name);
    memory_.SetString(kHkeyCurrentUser, keyPath, valueName, data);
    memory_.AddFile(folder + "\\" + name);
  }

  bool SaveHive(const std::string& keyPath, const std::string& file) override {
    memory_.SaveHiveFile(kHkeyCurrentUser, keyPath, file);
    return true;
  }

 private:
  CMemoryPlatform memory_;
};

}  // namespace

std::unique_ptr<CContractWorld> MakeContractWorld() { return std::make_unique<CMemoryWorld>(); }
