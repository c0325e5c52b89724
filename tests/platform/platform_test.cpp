/*
 * Tests the platform layer: UTF-8 to big-endian UCS-2 conversion and truncation that keeps
 * characters whole, folder listing and item lookup on the real file system, the local clock with
 * its test override, and the executable's folder. The conversion cases compare exact bytes,
 * covering surrogate pairs and the U+FFFD replacement for invalid or cut input.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::TempDir;

// The buffer allows two output bytes per input byte, the most any UTF-8 sequence needs, plus
// slack. It is trimmed to the byte count ToUcs2BigEndian returns, and the 0xEE fill makes visible
// any byte within that count that the converter did not write.
std::vector<std::uint8_t> Ucs2(const std::string& text) {
  std::vector<std::uint8_t> out(2 * text.size() + 4, 0xEE);
  out.resize(ToUcs2BigEndian(out.data(), text.c_str()));
  return out;
}

TEST(Ucs2Conversion, ConvertsUtf8ToBigEndianUnits) {
  struct Case {
    std::string text;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"", {}},
      {"Ab", {0x00, 'A', 0x00, 'b'}},
      {"\xC3\xBC", {0x00, 0xFC}},                      // u with diaeresis
      {"\xE6\x97\xA5", {0x65, 0xE5}},                  // a CJK character
      {"\xF0\x9F\x98\x80", {0xD8, 0x3D, 0xDE, 0x00}},  // above U+FFFF: a surrogate pair
      {"a\xFFz", {0x00, 'a', 0xFF, 0xFD, 0x00, 'z'}},  // an invalid byte becomes U+FFFD
      {"\xC3", {0xFF, 0xFD}},                          // a cut sequence too
  };
  for (const auto& c : cases) EXPECT_EQ(Ucs2(c.text), c.expected) << c.text;
}

TEST(Ucs2Conversion, InPlaceFormGivesTheSameBytes) {
  // The one-argument form converts a NUL-terminated string inside its own buffer. Here 12 ASCII
  // characters become 24 bytes, so the buffer must have room for twice the text.
  std::uint8_t buffer[64] = "Readme.txt;1";
  EXPECT_EQ(ToUcs2BigEndian(buffer), 24u);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 24), Ucs2("Readme.txt;1"));
}

// CutToBytes limits the UTF-8 byte count and CutToUcs2Units limits the UTF-16 unit count. Each
// drops any character that would straddle the limit: the two-byte ü does not fit in 3 bytes, and
// the emoji needs two units, so a limit of 2 keeps only "a".
TEST(Ucs2Conversion, CutsNeverSplitACharacter) {
  EXPECT_EQ(CutToBytes("ab\xC3\xBC", 3), "ab");
  EXPECT_EQ(CutToBytes("ab\xC3\xBC", 4), "ab\xC3\xBC");
  EXPECT_EQ(CutToUcs2Units("a\xF0\x9F\x98\x80z", 2), "a");
  EXPECT_EQ(CutToUcs2Units("a\xF0\x9F\x98\x80z", 3), "a\xF0\x9F\x98\x80");
}

// Open takes a folder path with a trailing separator. "." and ".." come first and the other items
// in no fixed order, hence the sort. Dot-named files are listed too, and opening a missing folder
// fails.
TEST(FolderListing, YieldsDotsFirstThenEveryItem) {
  TempDir dir;
  test::WriteFile(dir / "b.txt", "x");
  test::WriteFile(dir / ".hidden", "x");
  std::filesystem::create_directory(dir / "sub");
  platform::FolderListing listing;
  ASSERT_TRUE(listing.Open(dir.str() + "/"));
  std::vector<std::pair<std::string, bool>> items;
  platform::ListedItem item;
  while (listing.Next(item)) items.emplace_back(item.name, item.isFolder);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], std::make_pair(std::string("."), true));
  EXPECT_EQ(items[1], std::make_pair(std::string(".."), true));
  std::sort(items.begin() + 2, items.end());
  EXPECT_EQ(items[2], std::make_pair(std::string(".hidden"), false));
  EXPECT_EQ(items[3], std::make_pair(std::string("b.txt"), false));
  EXPECT_EQ(items[4], std::make_pair(std::string("sub"), true));
  platform::FolderListing missing;
  EXPECT_FALSE(missing.Open(dir.str() + "/nothing/"));
}

// A leading dot marks an item hidden. A link to a folder reports kFolderLink rather than the
// folder, a dangling link reports kOther, and a missing path fails the lookup.
TEST(ItemLookup, ReportsTypeHiddenMarkSizeAndLocalTime) {
  TempDir dir;
  test::WriteFile(dir / ".secret", "12345");
  platform::ItemInfo info;
  ASSERT_TRUE(platform::LookupItem((dir / ".secret").string(), info));
  EXPECT_EQ(info.type, platform::ItemType::kFile);
  EXPECT_TRUE(info.hidden);
  EXPECT_EQ(info.size, 5u);
  platform::LocalTime now = platform::CurrentLocalTime();
  // Only the year is compared, because the file was written moments ago.
  EXPECT_EQ(info.lastWrite.year, now.year);

  std::filesystem::create_directory_symlink(dir.path(), dir / "loop");
  ASSERT_TRUE(platform::LookupItem((dir / "loop").string(), info));
  EXPECT_EQ(info.type, platform::ItemType::kFolderLink);
  std::filesystem::create_symlink(dir / "gone", dir / "dangling");
  ASSERT_TRUE(platform::LookupItem((dir / "dangling").string(), info));
  EXPECT_EQ(info.type, platform::ItemType::kOther);
  EXPECT_FALSE(platform::LookupItem((dir / "absent").string(), info));
}

TEST(Clock, OverrideFixesTheLocalTime) {
  // LocalToEpoch turns the fields into an epoch value, or returns empty for an impossible date
  // such as 30 February. The override makes CurrentLocalTime report that instant until it is
  // cleared with nullopt.
  platform::LocalTime t {2005, 3, 3, 14, 5, 9};
  auto epoch = platform::LocalToEpoch(t);
  ASSERT_TRUE(epoch);
  platform::SetClockOverride(epoch);
  platform::LocalTime now = platform::CurrentLocalTime();
  // The override is cleared before the checks, so later tests see the real clock even if an
  // expectation fails.
  platform::SetClockOverride(std::nullopt);
  EXPECT_EQ(now.year, 2005);
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.hour, 14);
  EXPECT_EQ(now.second, 9);
  EXPECT_FALSE(platform::LocalToEpoch({2005, 2, 30, 0, 0, 0}));
}

TEST(ExecutableFolder, IsTheFolderOfThisTestProgram) {
  std::string folder = platform::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The folder must contain the test binary itself, corvane_tests.
  EXPECT_TRUE(std::filesystem::exists(folder + "corvane_tests"));
}

}  // namespace
}  // namespace corvane
