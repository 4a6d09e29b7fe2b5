// The shell-link reader: the byte parser on links the shell's own writer made (the fuzz seeds)
// and on damaged links, the executable-path rule, and ExamineShortcut over the in-memory platform.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "discovery/app_folder.h"
#include "discovery/shell_link.h"
#include "tests/native/discovery_link_bytes.h"
#include "tests/support/recording_ui.h"

namespace {

using link_bytes::LinkInfoStart;
using link_bytes::MakeLink;
using link_bytes::PutU16;
using link_bytes::PutU32;

// Finds the fuzz corpus from this source file's own path: it cuts __FILE__ at the last
// "tests/native/" and appends "tests/fuzz/corpus/<name>". A file that cannot be opened records a
// failure through EXPECT_TRUE and yields an empty string, which the parser then refuses.
std::string CorpusFile(const std::string& name) {
  std::string here = __FILE__;
  const std::size_t at = here.rfind("tests/native/");
  const std::string path = here.substr(0, at) + "tests/fuzz/corpus/" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses bytes from an allocation of exactly their size, so AddressSanitizer sees any read past
// the end.
bool Parse(const std::string& bytes, std::string* target) {
  // An empty input is passed as a null pointer with size zero, so the "empty" case checks the
  // parser on exactly that pair.
  std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  return ReadShellLinkTarget(exact.empty() ? nullptr : exact.data(), exact.size(), target);
}

// Each seed was written by the shell's own link writer, so these check the parser against real
// layouts: a folder target, a drive-root file and a long path all come back whole. The target
// starts as "untouched" so that a success that never writes it would show.
TEST(ReadShellLinkTarget, ReadsLinksMadeByTheShellsLinkWriter) {
  struct Case {
    const char* file;
    const char* target;
  };
  const Case cases[] = {
      {"product.lnk", "C:\\QZSeeds\\Apps\\The Quazium\\Quazapp.exe"},
      {"product_full.lnk", "C:\\QZSeeds\\Apps\\The Quazium 5\\Quazapp.exe"},
      {"other_program.lnk", "C:\\QZSeeds\\Apps\\Other\\other.exe"},
      {"lower_case_exe.lnk", "C:\\QZSeeds\\Lower\\quazapp.exe"},
      {"drive_root.lnk", "C:\\Quazapp.exe"},
      {"folder_target.lnk", "C:\\QZSeeds\\Apps\\The Quazium"},
      {"deep_path.lnk",
       "C:\\QZSeeds\\A very long folder name for the seed\\Another long folder name\\"
       "Yet another folder of the product\\The Quazium Sable Edition with Bulk Tools\\"
       "Quazapp.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string target = "untouched";
    // ASSERT stops the loop at the first refused seed, and SCOPED_TRACE names it.
    ASSERT_TRUE(Parse(CorpusFile(c.file), &target));
    EXPECT_EQ(target, c.target);
  }
}

// The target is the base path followed by the suffix as stored, e.g. "C:\Apps\" + "The
// Quazium\Quazapp.exe". The second link has no IDList and an empty suffix, so the target is the
// base path alone.
TEST(ReadShellLinkTarget, JoinsBasePathAndSuffixWithOrWithoutIdList) {
  std::string target;
  ASSERT_TRUE(Parse(MakeLink("C:\\Apps\\", "The Quazium\\Quazapp.exe"), &target));
  EXPECT_EQ(target, "C:\\Apps\\The Quazium\\Quazapp.exe");
  ASSERT_TRUE(Parse(MakeLink("D:\\Q\\Quazapp.exe", "", false), &target));
  EXPECT_EQ(target, "D:\\Q\\Quazapp.exe");
  // An IDList of the largest size the 16-bit field can state.
  ASSERT_TRUE(Parse(MakeLink("E:\\Quazapp.exe", "", true, 0xFFFF), &target));
  EXPECT_EQ(target, "E:\\Quazapp.exe");
}

// Every damaged form is refused without reading outside the bytes.
TEST(ReadShellLinkTarget, RefusesDamagedLinks) {
  // Each damaged case is a copy of this one valid link with a single change, so a refusal can only
  // come from that change.
  const std::string good = MakeLink("C:\\Apps\\The Quazium\\Quazapp.exe");
  // Start of the LinkInfo block in good, for a link with an IDList and the size 20 given here. The
  // offset fields written below sit at info+16 (base path) and info+24 (suffix), and their values
  // count from this start, not from the file's start.
  const std::size_t info = LinkInfoStart(true, 20);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Copies good, applies the given change to the copy and returns it; good itself is never
  // altered.
  auto with = [&](auto change) {
    std::string bytes = good;
    change(bytes);
    return bytes;
  };
  // The header is 76 bytes, so 75 bytes is one short and 76 bytes lacks the IDList the flag
  // promises. Byte 19 lies in the class id. 0xFFFF at byte 76 is the IDList size. info+27 ends the
  // bytes one byte inside the suffix offset field. An offset of b.size() counted from info lands
  // past the end, and 0xFFFFFFFF overflows when added to info in 32-bit arithmetic.
  const Case cases[] = {
      {"empty", ""},
      {"75 bytes", good.substr(0, 75)},
      {"header only, IDList flag set", good.substr(0, 76)},
      {"header size 77", with([](std::string& b) { PutU32(b, 0, 77); })},
      {"wrong class id", with([](std::string& b) { b[19] = 0x47; })},
      {"IDList runs past the end", with([](std::string& b) { PutU16(b, 76, 0xFFFF); })},
      {"LinkInfo fields cut off", good.substr(0, info + 27)},
      {"base path offset past the end",
       with([&](std::string& b) { PutU32(b, info + 16, static_cast<std::uint32_t>(b.size())); })},
      {"suffix offset past the end",
       with([&](std::string& b) { PutU32(b, info + 24, static_cast<std::uint32_t>(b.size())); })},
      {"base path offset at the very end",
       with([&](std::string& b) {
         // Counted from info, b.size() - info lands exactly on the end of the bytes, so even a
         // one-byte read there is out of range.
         PutU32(b, info + 16, static_cast<std::uint32_t>(b.size() - info));
       })},
      {"suffix offset wraps around",
       with([&](std::string& b) { PutU32(b, info + 24, 0xFFFFFFFF); })},
      {"base path without terminator",
       with([&](std::string& b) {
         // Points the base path at the last byte and makes that byte non-zero, so no terminator
         // comes before the end.
         PutU32(b, info + 16, static_cast<std::uint32_t>(b.size() - info - 1));
         b.back() = 'x';
       })},
      {"file ends before the suffix's terminator", good.substr(0, good.size() - 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = "untouched";
    // A refused parse must leave the output as it was; the parser writes the target only on
    // success.
    EXPECT_FALSE(Parse(c.bytes, &target));
    EXPECT_EQ(target, "untouched");
  }
}

// Only an absolute path whose last part is exactly "Quazapp.exe" in that letter case gives a
// folder. Forward slashes come back as backslashes. A quoted path, trailing arguments, a rootless
// or bare name and an empty string all give "". A file at the drive root gives the bare "C:" with
// no backslash.
TEST(ProductFolderFromExePath, TakesOnlyTheExactExecutableName) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\Apps\\The Quazium\\Quazapp.exe", "C:\\Apps\\The Quazium"},
      {"C:/Apps/The Quazium/Quazapp.exe", "C:\\Apps\\The Quazium"},
      {"C:\\Apps\\The Quazium\\quazapp.exe", ""},
      {"C:\\Apps\\The Quazium\\QUAZAPP.EXE", ""},
      {"\\Quazapp.exe", ""},
      {"Quazapp.exe", ""},
      {"\"C:\\Apps\\The Quazium\\Quazapp.exe\"", ""},
      {"C:\\Apps\\The Quazium\\Quazapp.exe /open", ""},
      {"C:\\Quazapp.exe", "C:"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ProductFolderFromExePath(c.path), c.folder);
  }
}

// C:\Apps\The Quazium\Quazapp.exe           the product
// C:\Users\u\Desktop\<the shortcut under test>
class ExamineShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both executables exist, so a link to either one names an existing product file. The
    // drive-root one serves the drive-root test.
    fixture.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe", "MZ");
    fixture.platform.AddFile("C:\\Quazapp.exe", "MZ");
  }
  const std::string desktop = "C:\\Users\\u\\Desktop";
  CPassFixture fixture;
};

// ExamineShortcut takes only the path, so each case works against the CPassFixture built for it in
// the loop rather than a shared one.
TEST(ExamineShortcut, HandsTheApplicationFolderOnOnlyForALinkToTheProduct) {
  const std::string link = "C:\\Users\\u\\Desktop\\The Quazium.lnk";
  const std::string removedLink = "Removed file " + link;
  struct Case {
    const char* name;
    std::string contents;
    WhatToRemove whatToRemove;
    std::vector<std::string> lines;
  };
  const std::string toProduct = MakeLink("C:\\Apps\\The Quazium\\Quazapp.exe");
  std::string offsetPastEnd = toProduct;
  // Sets the base path offset, 16 bytes into LinkInfo, to 0x10000, far past the end of this small
  // link.
  PutU32(offsetPastEnd, LinkInfoStart(true, 20) + 16, 0x10000);
  // Only a readable link whose target ends in the exact "Quazapp.exe", under kFilesToo, reports
  // the application folder before the link. The registry-only choice, plain text, another program,
  // a truncated link, a bad offset, a lower-case name and a '?' target all end with only the link
  // removed.
  const Case cases[] = {
      {"link to the product, application folders too", toProduct, WhatToRemove::kFilesToo,
       {"Removed folder C:\\Apps\\The Quazium", removedLink}},
      {"link made by the shell's writer", CorpusFile("product.lnk"), WhatToRemove::kFilesToo,
       {"Removed folder C:\\QZSeeds\\Apps\\The Quazium", removedLink}},
      {"link to the product, shortcuts only", toProduct, WhatToRemove::kRegistryOnly,
       {removedLink}},
      {"text file with a link's name", "The Quazium notes\r\n", WhatToRemove::kFilesToo,
       {removedLink}},
      {"link to another program", MakeLink("C:\\Apps\\Other\\other.exe"), WhatToRemove::kFilesToo,
       {removedLink}},
      {"75 bytes", toProduct.substr(0, 75), WhatToRemove::kFilesToo, {removedLink}},
      {"base path offset past the end", offsetPastEnd, WhatToRemove::kFilesToo, {removedLink}},
      {"executable name in lower case", MakeLink("C:\\Apps\\The Quazium\\quazapp.exe"),
       WhatToRemove::kFilesToo,
       {removedLink}},
      // Written by a program whose code page could not hold the folder's name: never looked up.
      {"target with '?' for characters", MakeLink("C:\\Apps\\The Quazium ??\\Quazapp.exe"),
       WhatToRemove::kFilesToo,
       {removedLink}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPassFixture pass;
    pass.platform.AddFile("C:\\Apps\\The Quazium\\Quazapp.exe", "MZ");
    // The corpus seed points into C:\QZSeeds, so that executable must exist too for its folder to
    // be found.
    pass.platform.AddFile("C:\\QZSeeds\\Apps\\The Quazium\\Quazapp.exe", "MZ");
    pass.platform.AddFile(link, c.contents);
    pass.ui.options.whatToRemove = c.whatToRemove;
    ExamineShortcut(link);
    EXPECT_EQ(pass.ui.lines, c.lines);
    // Whatever the contents, the link file itself is always removed.
    EXPECT_FALSE(pass.platform.PathExists(link));
    EXPECT_EQ(pass.platform.OpenHandleCount(), 0);
    // '?' is a wildcard to the file-search calls, so a target holding it must never be passed to
    // any recorded call.
    for (const std::string& call : pass.platform.CallLog())
      EXPECT_EQ(call.find('?'), std::string::npos) << call;  // no wildcard reaches a file call
  }
}

TEST_F(ExamineShortcutTest, SearchModeReportsFolderThenLink) {
  const std::string link = desktop + "\\The Quazium.lnk";
  fixture.platform.AddFile(link, MakeLink("C:\\Apps\\The Quazium\\Quazapp.exe"));
  // Search mode only reports: the folder line comes before the link line, and both the link and
  // the product stay.
  fixture.ui.options.passMode = PassMode::kSearch;
  ExamineShortcut(link);
  EXPECT_EQ(fixture.ui.lines,
            (std::vector<std::string>{"Folder C:\\Apps\\The Quazium", "File " + link}));
  EXPECT_TRUE(fixture.platform.PathExists(link));
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\The Quazium\\Quazapp.exe"));
}

TEST_F(ExamineShortcutTest, ExaminesEachPathOncePerPass) {
  const std::string link = desktop + "\\The Quazium.lnk";
  fixture.platform.AddFile(link, MakeLink("C:\\Apps\\The Quazium\\Quazapp.exe"));
  fixture.ui.options.passMode = PassMode::kSearch;
  ExamineShortcut(link);
  // Clearing the log leaves only the second call's platform calls to be counted.
  fixture.platform.ClearCallLog();
  // The same path in another letter case counts as already examined in this pass: it adds no line
  // and makes no platform call.
  ExamineShortcut("c:\\users\\U\\DESKTOP\\the quazium.LNK");
  EXPECT_EQ(fixture.ui.lines.size(), 2u);
  EXPECT_TRUE(fixture.platform.CallLog().empty());
}

TEST_F(ExamineShortcutTest, UnreadableFileIsStillHandedToFileRemoval) {
  const std::string link = desktop + "\\The Quazium.lnk";
  fixture.platform.AddFile(link, MakeLink("C:\\Apps\\The Quazium\\Quazapp.exe"));
  // Opening the link fails with the injected code, so no target is read, no folder is found and
  // the product stays. The link is still removed as a file.
  fixture.platform.InjectFault("CrtFopen", link, 13);
  ExamineShortcut(link);
  EXPECT_EQ(fixture.ui.lines, std::vector<std::string>{"Removed file " + link});
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Apps\\The Quazium\\Quazapp.exe"));
}

// A link into a drive root names the bare drive; the drive is never emptied.
TEST_F(ExamineShortcutTest, LinkIntoADriveRootLeavesTheDriveAlone) {
  const std::string link = desktop + "\\The Quazium.lnk";
  fixture.platform.AddFile(link, MakeLink("C:\\Quazapp.exe"));
  fixture.platform.AddFile("C:\\Data\\letter.doc", "x");
  // The target folder is the bare "C:", which is never removed. Neither the root executable nor an
  // unrelated file elsewhere on the drive may go, and the last line reports only the link.
  ExamineShortcut(link);
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Quazapp.exe"));
  EXPECT_TRUE(fixture.platform.PathExists("C:\\Data\\letter.doc"));
  ASSERT_FALSE(fixture.ui.lines.empty());
  EXPECT_EQ(fixture.ui.lines.back(), "Removed file " + link);
}

}  // namespace
