// The one reader of a value's bytes: a value that another program rewrites longer between the
// moment its size is known and the read is read again whole, by name and by index; one that keeps
// growing gives up with 234 after a bounded number of reads; the deep scan's data limit holds.
#include "engine/registry/value_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/registry/string_data.h"
#include "platform/handles.h"
#include "tests/support/memory_platform.h"
#include "tests/support/saved_globals.h"

namespace {

const char kKey[] = "Software\\Brindlewick\\The Quazium\\5";
const char kValue[] = "InstallPath";
const std::string kShort = "C:\\Apps";

// The in-memory registry, with a program that appends to the value just before each read that
// brings data, as long as it has growths left.
class CGrowingValuePlatform : public CMemoryPlatform {
 public:
  int growthsLeft = 0;
  int dataReads = 0;
  std::string text = kShort;

  long RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* type,
                        std::uint8_t* data, std::uint32_t* dataSize) override {
    if (data != nullptr) BeforeDataRead();
    return CMemoryPlatform::RegQueryValueExA(key, valueName, type, data, dataSize);
  }
  long RegEnumValueA(RegKey key, std::uint32_t index, char* name, std::uint32_t* nameLen,
                     std::uint32_t* type, std::uint8_t* data, std::uint32_t* dataSize) override {
    if (data != nullptr) BeforeDataRead();
    return CMemoryPlatform::RegEnumValueA(key, index, name, nameLen, type, data, dataSize);
  }

 private:
  void BeforeDataRead() {
    ++dataReads;
    if (growthsLeft == 0) return;
    --growthsLeft;
    text += "\\" + std::string(200, 'q');  // more than a buffer's margin of growth
    SetString(kHkeyLocalMachine, kKey, kValue, text);
  }
};

class ValueBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_platform = &platform_;
    platform_.SetString(kHkeyLocalMachine, kKey, kValue, kShort);
    ASSERT_EQ(platform_.RegOpenKeyExA(kHkeyLocalMachine, kKey, 0, kKeyRead, key_.Put()),
              kErrorSuccess);
  }

  static std::string Terminated(const std::string& text) { return text + std::string(1, '\0'); }

  CSavedGlobals saved_;
  CGrowingValuePlatform platform_;
  CRegKey key_;
};

TEST_F(ValueBytesTest, AValueThatGrowsBeforeTheReadIsReadAgainWhole) {
  for (const int growths : {0, 1, 3}) {
    SCOPED_TRACE("growths " + std::to_string(growths));
    platform_.text = kShort;
    platform_.SetString(kHkeyLocalMachine, kKey, kValue, kShort);

    std::vector<char> data;  // by name: the size is asked first, then the bytes are read
    CValueBytes value;
    platform_.growthsLeft = growths;
    ASSERT_EQ(ReadValueBytes(key_.Get(), kValue, data, &value), kErrorSuccess);
    EXPECT_EQ(value.type, kRegSz);
    EXPECT_EQ(std::string(data.data(), value.size), Terminated(platform_.text));

    std::vector<char> name(sizeof kValue);  // by index: buffers sized from the key's counts
    std::vector<char> indexData(kShort.size() + 1);
    std::uint32_t nameLength = 0;
    platform_.growthsLeft = growths;
    ASSERT_EQ(ReadValueBytesAt(key_.Get(), 0, name, &nameLength, indexData, kNoDataLimit, &value),
              kErrorSuccess);
    EXPECT_EQ(std::string(name.data(), nameLength), kValue);
    EXPECT_EQ(std::string(indexData.data(), value.size), Terminated(platform_.text));

    // The string reader reads through it, so a grown path is never taken for a missing one.
    std::vector<char> buffer;
    std::string text;
    platform_.growthsLeft = growths;
    ASSERT_TRUE(ReadStringData(key_.Get(), kValue, buffer, &text));
    EXPECT_EQ(text, platform_.text);
  }
}

TEST_F(ValueBytesTest, AValueThatNeverStopsGrowingEndsTheReadWith234) {
  platform_.growthsLeft = 1000;
  std::vector<char> data;
  CValueBytes value;
  EXPECT_EQ(ReadValueBytes(key_.Get(), kValue, data, &value), kErrorMoreData);
  EXPECT_EQ(platform_.dataReads, kValueReadAttempts);

  platform_.dataReads = 0;
  std::vector<char> name(sizeof kValue);
  std::uint32_t nameLength = 0;
  EXPECT_EQ(ReadValueBytesAt(key_.Get(), 0, name, &nameLength, data, kNoDataLimit, &value),
            kErrorMoreData);
  EXPECT_EQ(platform_.dataReads, kValueReadAttempts);
}

TEST_F(ValueBytesTest, ReadsByIndexNoMoreDataThanTheLimitAndGrowAShortNameBuffer) {
  const std::string big(5000, 'b');
  platform_.SetString(kHkeyLocalMachine, kKey, kValue, big);
  std::vector<char> name(2);  // shorter than the name: the count was short
  std::vector<char> data(16);
  std::uint32_t nameLength = 0;
  CValueBytes value;
  EXPECT_EQ(ReadValueBytesAt(key_.Get(), 0, name, &nameLength, data, 4096, &value),
            kErrorMoreData);
  EXPECT_LE(data.size(), 4096u) << "the data buffer grew past the limit";

  ASSERT_EQ(ReadValueBytesAt(key_.Get(), 0, name, &nameLength, data, 8192, &value),
            kErrorSuccess);
  EXPECT_EQ(std::string(name.data(), nameLength), kValue);
  EXPECT_EQ(std::string(data.data(), value.size), Terminated(big));
}

TEST_F(ValueBytesTest, AMissingValueGivesItsStatusAndLeavesTheResultAlone) {
  std::vector<char> data;
  CValueBytes value{kRegDword, 7};
  EXPECT_EQ(ReadValueBytes(key_.Get(), "Missing", data, &value), kErrorFileNotFound);
  EXPECT_EQ(value.type, kRegDword);
  EXPECT_EQ(value.size, 7u);
  std::vector<char> name(32);
  std::uint32_t nameLength = 0;
  EXPECT_EQ(ReadValueBytesAt(key_.Get(), 1, name, &nameLength, data, kNoDataLimit, &value),
            kErrorNoMoreItems);
}

}  // namespace
