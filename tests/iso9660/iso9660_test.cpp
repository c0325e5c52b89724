/*
 * Checks the ISO 9660 and Joliet structures byte by byte: path tables, directory records, the
 * volume descriptors and the start address option. Each test authors a small tree into a temporary
 * image and reads it back with the reader helpers. Descriptor offsets follow the standard layout,
 * for example 80 for the volume size, 132 for the path table size, 140 and 148 for the L and M
 * table locations, and 158 and 166 for the root record's extent and size. Times are pinned either
 * by setting a file's modification time or by overriding the platform clock while a FixedClock
 * exists.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <map>

#include "iso9660/iso9660_structs.h"
#include "platform/platform.h"
#include "support/iso_reader.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::TempDir;

// Sets an item's last-write time to a local calendar time.
void SetLocalMtime(const test::fs::path& path, platform::LocalTime t) {
  // LocalToEpoch may return no value, and the assertion then stops the helper before utimes is
  // called.
  auto epoch = platform::LocalToEpoch(t);
  ASSERT_TRUE(epoch);
  // The access and modification times are both set to the same whole second.
  timeval times[2] = {{static_cast<time_t>(*epoch), 0}, {static_cast<time_t>(*epoch), 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// Overrides the platform clock for as long as it exists and clears the override on destruction, so
// later tests see the real time again.
class FixedClock {
 public:
  explicit FixedClock(platform::LocalTime t) { platform::SetClockOverride(platform::LocalToEpoch(t)); }
  ~FixedClock() { platform::SetClockOverride(std::nullopt); }
};

// Narrows each int to a byte, so expected sequences can be written as plain numbers.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TEST(PathTables, OneFileGivesTenByteTablesInSectorsOfTheirOwn) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a.txt", "a");
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto sector = [&](std::uint32_t s) { return test::ReadBytes(dir / "out.iso", s * 2048ull, 10); };
  // The L table entry is identifier length 1, no extended record, extent 22 little-endian, parent
  // 1, then the root's one-byte identifier 0 and a padding byte.
  EXPECT_EQ(sector(20), Bytes({1, 0, 22, 0, 0, 0, 1, 0, 0, 0}));
  // The M table holds the same entry with extent and parent in big-endian order.
  EXPECT_EQ(sector(21), Bytes({1, 0, 0, 0, 0, 22, 0, 1, 0, 0}));
  // The Joliet tables at 23 and 24 point to the Joliet root at 25.
  EXPECT_EQ(sector(23), Bytes({1, 0, 25, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(sector(24), Bytes({1, 0, 0, 0, 0, 25, 0, 1, 0, 0}));
  // Each root directory takes one whole sector of 2048 bytes.
  EXPECT_EQ(test::Le32At(test::Descriptor(dir / "out.iso", 16), 166), 2048u);
  EXPECT_EQ(test::Le32At(test::Descriptor(dir / "out.iso", 17), 166), 2048u);
}

TEST(PathTables, FoldersAreNumberedLevelByLevel) {
  TempDir dir;
  std::filesystem::create_directories(dir / "src" / "B" / "Deep");
  std::filesystem::create_directories(dir / "src" / "a");
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto l = test::ReadBytes(dir / "out.iso", 20 * 2048ull, 64);
  // Root (1), a (2), B (3), Deep (4, parent 3); identifiers of odd length padded.
  EXPECT_EQ(l[10], 1);
  // Each entry is 8 bytes plus the identifier, plus a padding byte when the identifier is odd, so
  // a starts at 10, B at 20 and Deep at 30.
  EXPECT_EQ(l[18], 'a');
  // "a" is numbered before "B" even though 'B' comes before 'a' in plain byte order.
  EXPECT_EQ(l[16], 1);  // parent of a
  EXPECT_EQ(l[20], 1);
  EXPECT_EQ(l[28], 'B');
  EXPECT_EQ(l[30], 4);
  EXPECT_EQ(l[36], 3);  // parent of Deep
  EXPECT_EQ(std::string(l.begin() + 38, l.begin() + 42), "Deep");
  // 10 + 10 + 10 + 12 = 42 bytes, since Deep's even identifier needs no padding.
  EXPECT_EQ(test::Le32At(test::Descriptor(dir / "out.iso", 16), 132), 42u);
  // In Joliet each one-letter name takes two bytes and Deep takes eight.
  EXPECT_EQ(test::Le32At(test::Descriptor(dir / "out.iso", 17), 132), 10u + 10 + 10 + 16);
}

TEST(DirectoryRecords, CarryNamesFlagsAndDates) {
  TempDir dir;
  test::WriteFile(dir / "src" / "Readme.txt", "hello");
  test::WriteFile(dir / "src" / "README", "x");
  test::WriteFile(dir / "src" / ".hidden", "h");
  std::filesystem::create_directory(dir / "src" / "My Documents");
  std::filesystem::create_directory(dir / "src" / ".hdir");
  // Sets 2005-03-03 09:05:07 local time on Readme.txt.
  SetLocalMtime(dir / "src" / "Readme.txt", {2005, 3, 3, 9, 5, 7});
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto pvd = test::Descriptor(dir / "out.iso", 16);
  auto iso = test::ReadDirectory(dir / "out.iso", test::Le32At(pvd, 158), test::Le32At(pvd, 166));
  std::map<std::string, test::IsoRecord> byName;
  for (auto& r : iso) byName[r.identifier] = r;
  ASSERT_TRUE(byName.count("Readme.txt;1"));
  ASSERT_TRUE(byName.count("README;1"));
  ASSERT_TRUE(byName.count("My Documents"));
  // The date bytes are years since 1900 (105), month, day, hour, minute and second, then the GMT
  // offset in 15-minute units, which is expected to be 36.
  EXPECT_EQ(byName["Readme.txt;1"].date, Bytes({105, 3, 3, 9, 5, 7, 36}));
  // Record length is 33 plus the identifier, plus one padding byte when the identifier length is
  // even: 12 gives 46 and 8 gives 42.
  EXPECT_EQ(byName["Readme.txt;1"].length, 33 + 12 + 1);  // even identifier: one padding byte
  EXPECT_EQ(byName["README;1"].length, 33 + 8 + 1);
  EXPECT_EQ(byName["My Documents"].length, 33 + 12 + 1);
  // Flag 1 is the existence (hidden) bit and 2 the directory bit, so a hidden folder has both.
  EXPECT_EQ(byName[".hidden;1"].flags, 1);
  EXPECT_EQ(byName[".hdir"].flags, 3);
  EXPECT_EQ(byName["My Documents"].flags, 2);
  // The two dot records have a zero date, a length of 34 and the identifier bytes 0 (self) and 1
  // (parent).
  EXPECT_EQ(iso[0].date, std::vector<std::uint8_t>(7, 0));  // self and parent records
  EXPECT_EQ(iso[0].length, 34);
  EXPECT_EQ(iso[0].identifier, std::string(1, '\0'));
  EXPECT_EQ(iso[1].identifier, std::string(1, '\1'));

  auto svd = test::Descriptor(dir / "out.iso", 17);
  auto joliet = test::ReadDirectory(dir / "out.iso", test::Le32At(svd, 158), test::Le32At(svd, 166));
  bool found = false;
  for (auto& r : joliet) {
    if (r.identifier == test::Ucs2Be("Readme.txt;1")) {
      found = true;
      // 12 characters in UCS-2 take 24 bytes, so the record is 58 bytes long.
      EXPECT_EQ(r.identifier.size(), 24u);
      EXPECT_EQ(r.length, 33 + 24 + 1);
      // Both name spaces point at the same file data.
      EXPECT_EQ(r.extent, byName["Readme.txt;1"].extent);
    }
  }
  EXPECT_TRUE(found);
}

TEST(DirectoryRecords, NoRecordCrossesASector) {
  TempDir dir;
  // Records of 46 bytes (11-byte names and ";1", no padding): after the two
  // dot records, 43 fill bytes 68 to 2045 and the 44th would cross.
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "file%05d.t", i);
    test::WriteFile(dir / "src" / name, "x");
  }
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto pvd = test::Descriptor(dir / "out.iso", 16);
  // Sixty 46-byte records plus the dot records do not fit in one sector, so the directory is 4096
  // bytes.
  EXPECT_EQ(test::Le32At(pvd, 166), 4096u);
  auto records = test::ReadDirectory(dir / "out.iso", test::Le32At(pvd, 158), 4096);
  ASSERT_EQ(records.size(), 62u);
  // Index 44 is the 43rd file, at 68 + 42 × 46 = 2000; the next record starts the second sector at
  // 2048 instead of 2046.
  EXPECT_EQ(records[44].offset, 2000u);
  EXPECT_EQ(records[45].offset, 2048u);
}

TEST(VolumeDescriptors, FieldsFollowTheTables) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a", "a");
  // The clock is fixed at 2005-03-03 14:05:09 local time, which sets the creation dates.
  FixedClock clock({2005, 3, 3, 14, 5, 9});
  // The arguments are file format, start address, the volume name and a 200-character application
  // identifier that must be cut to 128 characters.
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso", 0, 0, "ELEVENCHARS", std::string(200, 'P')), 1);
  auto pvd = test::Descriptor(dir / "out.iso", 16);
  // Type 1 (primary), standard identifier CD001, version 1.
  EXPECT_EQ(pvd[0], 1);
  EXPECT_EQ(std::string(pvd.begin() + 1, pvd.begin() + 6), "CD001");
  EXPECT_EQ(pvd[6], 1);
  EXPECT_EQ(std::string(pvd.begin() + 40, pvd.begin() + 51), "ELEVENCHARS");
  // An 11-character name leaves the rest of the 32-byte field as zeros.
  EXPECT_EQ(std::vector<std::uint8_t>(pvd.begin() + 51, pvd.begin() + 72), std::vector<std::uint8_t>(21, 0));
  // Volume set size is 1 and logical block size is 2048.
  EXPECT_EQ(test::Le16At(pvd, 120), 1);
  EXPECT_EQ(test::Le16At(pvd, 128), 2048);
  // The volume set and publisher identifiers are spaces, the data preparer is zeros, and the
  // application identifier holds the 128 'P's kept of 200.
  EXPECT_EQ(std::string(pvd.begin() + 190, pvd.begin() + 446), std::string(256, ' '));
  EXPECT_EQ(std::vector<std::uint8_t>(pvd.begin() + 446, pvd.begin() + 574), std::vector<std::uint8_t>(128, 0));
  EXPECT_EQ(std::string(pvd.begin() + 574, pvd.begin() + 702), std::string(128, 'P'));
  EXPECT_EQ(std::string(pvd.begin() + 702, pvd.begin() + 813), std::string(111, ' '));
  // The creation date is 16 digits including hundredths, followed by a zero GMT offset byte.
  EXPECT_EQ(std::string(pvd.begin() + 813, pvd.begin() + 830), std::string("2005030314050900") + '\0');
  // The root record's date starts at 174 with the year 105, and its offset byte at 180 is 36.
  EXPECT_EQ(pvd[174], 105);
  EXPECT_EQ(pvd[180], 36);
  // File structure version 1.
  EXPECT_EQ(pvd[881], 1);

  auto svd = test::Descriptor(dir / "out.iso", 17);
  // Type 2 is the supplementary descriptor; its name is UCS-2 big-endian, 22 bytes followed by 10
  // zeros.
  EXPECT_EQ(svd[0], 2);
  EXPECT_EQ(std::string(svd.begin() + 40, svd.begin() + 62), test::Ucs2Be("ELEVENCHARS"));
  EXPECT_EQ(std::vector<std::uint8_t>(svd.begin() + 62, svd.begin() + 72), std::vector<std::uint8_t>(10, 0));
  // These are the escape sequence bytes that mark the descriptor as Joliet.
  EXPECT_EQ(Bytes({svd[88], svd[89], svd[90]}), Bytes({0x25, 0x2F, 0x45}));
  // The volume set identifier is "NOT_SET" padded with spaces to 64 characters, and the
  // application identifier is spaces rather than the 'P' text.
  EXPECT_EQ(std::string(svd.begin() + 190, svd.begin() + 204), test::Ucs2Be("NOT_SET"));
  EXPECT_EQ(std::string(svd.begin() + 204, svd.begin() + 318), test::Ucs2Be(std::string(57, ' ')));
  EXPECT_EQ(std::string(svd.begin() + 574, svd.begin() + 702), test::Ucs2Be(std::string(64, ' ')));
  EXPECT_EQ(std::string(svd.begin() + 702, svd.begin() + 739), test::Ucs2Be(std::string(18, ' ')) + '\0');
  EXPECT_EQ(std::string(svd.begin() + 813, svd.begin() + 830), std::string("2005030314050900") + '\0');

  // The terminator at 18 is type 255 and CD001 followed by zeros, and sectors 0 to 15 are all
  // zero.
  auto terminator = test::Descriptor(dir / "out.iso", 18);
  EXPECT_EQ(terminator[0], 255);
  EXPECT_EQ(std::string(terminator.begin() + 1, terminator.begin() + 6), "CD001");
  EXPECT_EQ(std::vector<std::uint8_t>(terminator.begin() + 7, terminator.end()), std::vector<std::uint8_t>(2041, 0));
  for (std::uint32_t s = 0; s < 16; ++s) EXPECT_EQ(test::ReadSector(dir / "out.iso", s), std::vector<std::uint8_t>(2048, 0));
}

TEST(VolumeDescriptors, LongVolumeNamesAreCutAtCharacterBoundaries) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a", "a");
  // 31 ASCII letters, a two-byte UTF-8 character, then 20 more letters.
  std::string name = std::string(31, 'v') + "\xC3\xA9" + std::string(20, 'w');
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso", 0, 0, name), 1);
  auto pvd = test::Descriptor(dir / "out.iso", 16);
  // After the 31 letters the 32-byte field has one byte left, too few for the two-byte character,
  // so the name stops there and that byte is zero.
  EXPECT_EQ(std::string(pvd.begin() + 40, pvd.begin() + 72), std::string(31, 'v') + '\0');
  auto svd = test::Descriptor(dir / "out.iso", 17);
  // Joliet's 32 bytes hold 16 UCS-2 characters.
  EXPECT_EQ(std::string(svd.begin() + 40, svd.begin() + 72), test::Ucs2Be(std::string(16, 'v')));
}

TEST(VolumeDescriptors, StartLsnRaisesEveryAddressButNoSize) {
  TempDir dir;
  test::WritePatternFile(dir / "src" / "D" / "f", 3000);
  ASSERT_EQ(test::Author(dir / "src", dir / "plain.iso", 0, 0), 1);
  ASSERT_EQ(test::Author(dir / "src", dir / "moved.iso", 0, 1000), 1);
  auto p0 = test::Descriptor(dir / "plain.iso", 16), p1 = test::Descriptor(dir / "moved.iso", 16);
  auto s0 = test::Descriptor(dir / "plain.iso", 17), s1 = test::Descriptor(dir / "moved.iso", 17);
  // The path table locations and the root extent move by 1000 in both descriptors.
  for (std::size_t off : {140u, 158u}) {
    EXPECT_EQ(test::Le32At(p1, off), test::Le32At(p0, off) + 1000);
    EXPECT_EQ(test::Le32At(s1, off), test::Le32At(s0, off) + 1000);
  }
  EXPECT_EQ(test::Be32At(p1, 148), test::Be32At(p0, 148) + 1000);
  // The volume size, the root size and the path table size do not change.
  EXPECT_EQ(test::Le32At(p1, 80), test::Le32At(p0, 80));
  EXPECT_EQ(test::Le32At(p1, 166), test::Le32At(p0, 166));
  EXPECT_EQ(test::Le32At(p1, 132), test::Le32At(p0, 132));
  // The path table entries' extents are the root at 22 + 1000 and D at 23 + 1000.
  auto pt = test::ReadBytes(dir / "moved.iso", 20 * 2048ull, 22);
  EXPECT_EQ(test::Le32At(pt, 2), 1022u);
  EXPECT_EQ(test::Le32At(pt, 12), 1023u);
  // The moved image keeps the plain layout in the file, so the reader is given the same 1000 to
  // find sector 1022 in it.
  auto root = test::ReadDirectory(dir / "moved.iso", 1022, 2048, 1000);
  EXPECT_EQ(root[0].extent, 1022u);
  auto d = test::ReadDirectory(dir / "moved.iso", root[2].extent, 2048, 1000);
  auto plainD = test::ReadDirectory(dir / "plain.iso", 23, 2048);
  // File extents also move by 1000 while sizes stay the same, and the image file is exactly as
  // long as the plain one.
  EXPECT_EQ(d[2].extent, plainD[2].extent + 1000);
  EXPECT_EQ(d[2].size, 3000u);
  EXPECT_EQ(std::filesystem::file_size(dir / "moved.iso"), std::filesystem::file_size(dir / "plain.iso"));
}

}  // namespace
}  // namespace corvane
