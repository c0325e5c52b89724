/*
 * Checks where ImageBuilder places each structure, by authoring small trees and reading sectors
 * back with the ISO reader helpers. In the worked layout the descriptors sit at 16 to 18, the ISO
 * path tables and directories start at 20, the Joliet ones follow, and file data comes last, with
 * each file on whole sectors. The volume is then rounded up as the tail test shows.
 * ComputeFileTotals is also called directly on a hand-built entry list to check the counts, the
 * file start sectors and the progress range, whose unit works out to 16 sectors (32768 bytes).
 */
#include <gtest/gtest.h>

#include "api/status.h"
#include "image/image_builder.h"
#include "support/iso_reader.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::TempDir;

// Counts whole sectors in the image file; the tests expect the file size to be a multiple of 2048.
std::uint64_t ImageSectors(const test::fs::path& image) { return std::filesystem::file_size(image) / 2048; }

TEST(ImageLayout, WorkedExampleLandsOnTheDocumentedSectors) {
  TempDir dir;
  test::WritePatternFile(dir / "src" / "DATA" / "A", 5000);
  test::WriteFile(dir / "src" / "DATA" / "B", "");
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto pvd = test::Descriptor(dir / "out.iso", 16);
  auto svd = test::Descriptor(dir / "out.iso", 17);
  // The ISO L path table is at 20, the M table at 21, the root at 22 and DATA at 23; the 22-byte
  // table is the root's 10-byte entry plus 8 + 4 bytes for DATA.
  EXPECT_EQ(test::Le32At(pvd, 132), 22u);  // ISO path table size
  EXPECT_EQ(test::Le32At(pvd, 140), 20u);
  EXPECT_EQ(test::Be32At(pvd, 148), 21u);
  EXPECT_EQ(test::Le32At(pvd, 158), 22u);
  // The Joliet copies follow at 24, 25, 26 and 27; its table is 26 bytes because DATA takes 8
  // bytes in UCS-2.
  EXPECT_EQ(test::Le32At(svd, 132), 26u);  // Joliet path table size
  EXPECT_EQ(test::Le32At(svd, 140), 24u);
  EXPECT_EQ(test::Be32At(svd, 148), 25u);
  EXPECT_EQ(test::Le32At(svd, 158), 26u);
  // Data ends after sector 31; 31 rounded down to a multiple of 16 is 16, and adding 160 gives
  // 176.
  EXPECT_EQ(test::Le32At(pvd, 80), 176u);
  // The image file holds every sector the volume records, the last one zero.
  EXPECT_EQ(ImageSectors(dir / "out.iso"), 176u);
  EXPECT_EQ(test::ReadSector(dir / "out.iso", 175), std::vector<std::uint8_t>(2048, 0));
  EXPECT_EQ(test::ReadSector(dir / "out.iso", 19), std::vector<std::uint8_t>(2048, 0));

  auto root = test::ReadDirectory(dir / "out.iso", 22, 2048);
  // The root holds its two dot records and DATA.
  ASSERT_EQ(root.size(), 3u);
  EXPECT_EQ(root[2].identifier, "DATA");
  EXPECT_EQ(root[2].extent, 23u);
  auto data = test::ReadDirectory(dir / "out.iso", 23, 2048);
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(data[1].extent, 22u);  // parent record: the root
  EXPECT_EQ(data[2].identifier, "A;1");
  // A's 5000 bytes fill sectors 28 to 30, so B, being empty, is given 31 but uses no sector.
  EXPECT_EQ(data[2].extent, 28u);
  EXPECT_EQ(data[2].size, 5000u);
  EXPECT_EQ(data[3].identifier, "B;1");
  EXPECT_EQ(data[3].extent, 31u);
  EXPECT_EQ(data[3].size, 0u);
  auto joliet = test::ReadDirectory(dir / "out.iso", 26, 2048);
  EXPECT_EQ(joliet[2].extent, 27u);
  // A's data, then zero padding to the sector end.
  auto a = test::ReadBytes(dir / "out.iso", 28 * 2048, 3 * 2048);
  auto expected = test::ReadFile(dir / "src" / "DATA" / "A");
  EXPECT_EQ(std::string(a.begin(), a.begin() + 5000), expected);
  EXPECT_EQ(std::vector<std::uint8_t>(a.begin() + 5000, a.end()), std::vector<std::uint8_t>(3 * 2048 - 5000, 0));
  // One 5000-byte file is a single progress chunk, and the empty B adds none.
  EXPECT_EQ(authoringStatus.progressRange.load(), 1);
}

TEST(ImageLayout, TailRoundsTheVolumeToSixteenSectorsPlus160) {
  // One file in the root: the file area starts at sector 26.
  struct Case {
    std::uint32_t fileSectors, end, volume;
  } cases[] = {{6, 32, 192}, {7, 33, 192}, {5, 31, 176}, {0, 26, 176}};
  for (const auto& c : cases) {
    TempDir dir;
    // Whole sectors only, so the data end is 26 plus fileSectors.
    test::WritePatternFile(dir / "src" / "f", c.fileSectors * 2048ull);
    ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
    EXPECT_EQ(test::Le32At(test::Descriptor(dir / "out.iso", 16), 80), c.volume) << c.end;
    EXPECT_EQ(ImageSectors(dir / "out.iso"), c.volume) << c.end;
    // The same rule written as an equation and checked for each case.
    EXPECT_EQ(c.volume - c.end, 160 - c.end % 16);
  }
}

TEST(ImageLayout, FilesTakeWholeSectorsAndChunks) {
  TempDir dir;
  const std::uint32_t sizes[] = {0, 2048, 2049, 32768, 32769};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) test::WritePatternFile(dir / "src" / names[i], sizes[i], static_cast<std::uint32_t>(i + 7));
  test::WriteFile(dir / "src" / "f", "");  // empty and last
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto root = test::ReadDirectory(dir / "out.iso", 22, 2048);
  ASSERT_EQ(root.size(), 8u);
  // The empty "a" shares sector 26 with b because it takes none; 2049 bytes need 2 sectors (27 to
  // 28), 32768 need 16 (29 to 44) and 32769 need 17 (45 to 61), so f starts at 62.
  const std::uint32_t extents[] = {26, 26, 27, 29, 45, 62};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(root[static_cast<std::size_t>(i + 2)].extent, extents[i]) << names[i];
  // In chunks of 32768 bytes the five sizes take 0, 1, 1, 1 and 2, which totals 5; f adds none.
  EXPECT_EQ(authoringStatus.progressRange.load(), 5);
  EXPECT_EQ(authoringStatus.progressPosition.load(), 5);
  for (int i = 1; i < 5; ++i) {
    auto bytes = test::ReadBytes(dir / "out.iso", extents[i] * 2048ull, sizes[i]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), test::ReadFile(dir / "src" / names[i])) << names[i];
  }
}

TEST(ImageLayout, ComputeFileTotalsCountsFilesFoldersAndChunks) {
  // ComputeFileTotals returns the file area's length in sectors, fills fileCount and folderCount,
  // and sets each entry's dataStart.
  ImageBuilder builder;
  auto entry = [](std::uint8_t kind, std::uint32_t size) {
    ImageEntry e;
    e.kind = kind;
    e.size = size;
    return e;
  };
  // The expected counts treat kinds 0 and 1 as files and kinds 0xFF, 2 and 3 as folders, which
  // gives 4 and 3.
  builder.entries = {entry(0xFF, 0), entry(2, 0), entry(0, 0), entry(0, 0), entry(1, 4294967295u), entry(3, 0),
                     entry(0, 0)};
  // The one file of 4294967295 bytes needs ceil(4294967295 / 2048) = 2097152 sectors, which is
  // 131072 chunks of 16 sectors.
  EXPECT_EQ(builder.ComputeFileTotals(), 2097152u);
  EXPECT_EQ(builder.fileCount, 4u);
  EXPECT_EQ(builder.folderCount, 3u);
  EXPECT_EQ(builder.progressRange, 131072u);
  // Empty files take no space, so the two before the large file start at 0 and the one after it
  // starts at 2097152.
  EXPECT_EQ(builder.entries[2].dataStart, 0u);
  EXPECT_EQ(builder.entries[3].dataStart, 0u);
  EXPECT_EQ(builder.entries[6].dataStart, 2097152u);
}

}  // namespace
}  // namespace corvane
