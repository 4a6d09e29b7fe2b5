#include "platform/handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

// Installs a fresh in-memory platform for one test.
struct CPlatformScope {
  CPlatformScope() { g_platform = &platform; }
  CSavedGlobals saved;
  CMemoryPlatform platform;
};

int CountCalls(const CMemoryPlatform& p, const std::string& call) {
  const auto& log = p.CallLog();
  return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
    return line.compare(0, call.size() + 1, call + " ") == 0;
  }));
}

}  // namespace

TEST(Handles, EachKindClosesOnceAtScopeEnd) {
  CPlatformScope scope;
  CMemoryPlatform& p = scope.platform;
  p.AddKey(kHkeyCurrentUser, "K");
  p.AddFile("C:\\F\\a.txt", "x");
  {
    CRegKey key;
    ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "K", 0, kKeyRead, key.Put()), 0);
    CCrtFind crt;
    FindEntry entry;
    ASSERT_EQ(p.CrtFindFirst("C:\\F\\*", &entry, crt.Put()), 0);
    CWin32Find win32;
    ASSERT_TRUE(p.FindFirstFileA("C:\\F\\*", &entry, win32.Put()));
    CFileStream stream;
    ASSERT_EQ(p.CrtFopen("C:\\F\\a.txt", "rb", stream.Put()), 0);
    EXPECT_EQ(p.OpenHandleCount(), 4);
  }
  EXPECT_EQ(p.OpenHandleCount(), 0);
  for (const char* call : {"RegCloseKey", "CrtFindClose", "FindClose", "CrtFclose"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(CountCalls(p, call), 1);
  }
}

TEST(Handles, FailedOpenLeavesTheOwnerEmptyAndClosesNothing) {
  CPlatformScope scope;
  {
    CRegKey key;
    EXPECT_NE(scope.platform.RegOpenKeyExA(kHkeyCurrentUser, "Missing", 0, kKeyRead, key.Put()), 0);
    EXPECT_FALSE(key.IsOpen());
    CCrtFind find;
    FindEntry entry;
    EXPECT_NE(scope.platform.CrtFindFirst("C:\\Missing\\*", &entry, find.Put()), 0);
    EXPECT_FALSE(find.IsOpen());
  }
  EXPECT_EQ(CountCalls(scope.platform, "RegCloseKey"), 0);
  EXPECT_EQ(CountCalls(scope.platform, "CrtFindClose"), 0);
}

TEST(Handles, PredefinedRootIsNeverClosed) {
  CPlatformScope scope;
  {
    CRegKey key;
    ASSERT_EQ(scope.platform.RegOpenKeyExA(kHkeyLocalMachine, "", 0, kKeyRead, key.Put()), 0);
    EXPECT_EQ(key.Get(), kHkeyLocalMachine);
    CRegKey root(kHkeyClassesRoot);
  }
  EXPECT_EQ(CountCalls(scope.platform, "RegCloseKey"), 0);
}

TEST(Handles, MovePutAndReleaseTransferOwnership) {
  CPlatformScope scope;
  CMemoryPlatform& p = scope.platform;
  p.AddKey(kHkeyCurrentUser, "A");
  p.AddKey(kHkeyCurrentUser, "B");
  RegKey released = 0;
  {
    CRegKey first;
    ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "A", 0, kKeyRead, first.Put()), 0);
    CRegKey moved(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(p.OpenHandleCount(), 1);
    // Put() on an open owner closes the old key first.
    ASSERT_EQ(p.RegOpenKeyExA(kHkeyCurrentUser, "B", 0, kKeyRead, moved.Put()), 0);
    EXPECT_EQ(p.OpenHandleCount(), 1);
    CRegKey assigned;
    assigned = std::move(moved);
    released = assigned.Release();
    EXPECT_FALSE(assigned.IsOpen());
  }
  EXPECT_EQ(CountCalls(p, "RegCloseKey"), 1);
  EXPECT_EQ(p.OpenHandleCount(), 1);
  EXPECT_EQ(p.RegCloseKey(released), 0);
}

TEST(Handles, ClosesThroughThePlatformThatOpened) {
  CPlatformScope outer;
  outer.platform.AddKey(kHkeyCurrentUser, "K");
  CRegKey key;
  ASSERT_EQ(outer.platform.RegOpenKeyExA(kHkeyCurrentUser, "K", 0, kKeyRead, key.Put()), 0);
  {
    CPlatformScope inner;  // another platform becomes current meanwhile
    key.Reset();
    EXPECT_EQ(CountCalls(inner.platform, "RegCloseKey"), 0);
  }
  EXPECT_EQ(outer.platform.OpenHandleCount(), 0);
}
