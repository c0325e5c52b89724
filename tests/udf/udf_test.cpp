/*
 * Checks the UDF side of bridge images written by the authoring library: first the CRC, tag and
 * dstring primitives, then images built with file format 1 and read back sector by sector.
 * UdfImage finds the partition through the descriptor at sector 34 and reads blocks relative to
 * its start. Identifiers walks a folder's identifier stream from the extent stored in its entry,
 * and UdfName pulls the characters back out of each identifier. Expected offsets and values are
 * fixed layout facts of the builder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "image/image_builder.h"
#include "platform/platform.h"
#include "support/iso_reader.h"
#include "support/test_support.h"
#include "udf/primitives.h"
#include "udf/udf_structs.h"

namespace corvane {
namespace {

using test::Le16At;
using test::Le32At;
using test::TempDir;

TEST(UdfPrimitives, CrcMatchesTheStandardsExample) {
  // ECMA-167 7.2.6: the CRC of the bytes 70 6A 77 is 3299.
  const std::uint8_t bytes[] = {0x70, 0x6A, 0x77};
  EXPECT_EQ(udf::Crc(bytes, 3), 0x3299);
  // A zero byte fed into a zero CRC must leave it zero.
  EXPECT_EQ(udf::UpdateCrc(0, 0x00, 0x1021), 0);
}

TEST(UdfPrimitives, TagChecksumAndCrcCoverTheirRanges) {
  std::uint8_t d[600] = {};
  auto& tag = *reinterpret_cast<udf::DescriptorTag*>(d);
  udf::SetTag(tag, 8, 37);
  // Finishing 496 bytes of zeros stores CRC 0 and length 496 in the tag, plus a checksum over the
  // sixteen tag bytes other than byte 4 itself.
  udf::FinishDescriptorTag(d, 496);
  EXPECT_EQ(Le16At({d, d + 16}, 8), 0);     // CRC of zeros
  EXPECT_EQ(Le16At({d, d + 16}, 10), 496);  // CRC length, low byte first
  unsigned sum = 0;
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += d[i];
  EXPECT_EQ(d[4], sum & 0xFF);

  std::uint8_t moved[600];
  std::memcpy(moved, d, sizeof d);
  // Byte 12 lies inside the tag but outside the CRC range, so only the checksum may change, not
  // the CRC at bytes 8 and 9.
  moved[12] = 53;
  udf::FinishDescriptorTag(moved, 496);
  EXPECT_NE(moved[4], d[4]);
  EXPECT_EQ(moved[8], d[8]);
  EXPECT_EQ(moved[9], d[9]);

  std::uint8_t changed[600];
  std::memcpy(changed, d, sizeof d);
  changed[100] = 1;
  udf::FinishDescriptorTag(changed, 496);
  EXPECT_NE(Le16At({changed, changed + 16}, 8), 0);
  std::memcpy(changed, d, sizeof d);
  changed[520] = 1;  // beyond the CRC length
  udf::FinishDescriptorTag(changed, 496);
  // Neither the CRC nor the checksum sees byte 520, so the tag stays identical.
  EXPECT_EQ(std::memcmp(changed, d, 16), 0);
}

TEST(UdfPrimitives, DstringsKeepTheirLengthByteConsistent) {
  std::uint8_t field[32];
  // Fifteen characters fill a 32-byte field: byte 0 is 16, thirty bytes of big-endian UCS-2
  // follow, and the last byte holds the used length 1 + 30 = 31.
  udf::PutDstring16(field, 32, std::string(15, 'x'));
  EXPECT_EQ(field[0], 16);
  EXPECT_EQ(field[30], 'x');
  EXPECT_EQ(field[31], 31);
  udf::PutDstring16(field, 32, std::string(20, 'y'));  // cut to 15 characters
  EXPECT_EQ(field[31], 31);
  // An empty text still records the leading byte, so the length byte is 1.
  udf::PutDstring16(field, 32, "");
  EXPECT_EQ(field[0], 16);
  EXPECT_EQ(field[31], 1);
  std::uint8_t wide[128];
  udf::PutDstring16(wide, 128, std::string(62, 'a') + "\xF0\x9F\x98\x80");  // the pair would need 64 units
  // 62 characters use 124 bytes, and the surrogate pair would make 64 units where only 63 fit in
  // 126 bytes, so the pair is dropped whole and the length is 125.
  EXPECT_EQ(wide[127], 1 + 2 * 62);
}

// Reads the UDF structures of a bridge image.
struct UdfImage {
  explicit UdfImage(const test::fs::path& p) : path(p) {
    // Bytes 188 and 192 of the descriptor at sector 34 give the partition's start sector and its
    // length.
    auto pd = test::ReadSector(p, 34);
    partitionStart = Le32At(pd, 188);
    partitionLength = Le32At(pd, 192);
  }
  // Block numbers are partition-relative, so block 0 is the sector at partitionStart.
  std::vector<std::uint8_t> Block(std::uint32_t block) const { return test::ReadSector(path, partitionStart + block); }
  // File identifier descriptors of a folder's stream: (block of the tag, bytes).
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> Identifiers(std::uint32_t entryBlock) const {
    auto fe = Block(entryBlock);
    // Bytes 308 and 312 of an entry are read as the length and start block of its single stream
    // extent.
    std::uint32_t length = Le32At(fe, 308), start = Le32At(fe, 312);
    auto stream = test::ReadBytes(path, (partitionStart + start) * 2048ull, length);
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out;
    std::uint32_t pos = 0;
    while (pos < length) {
      // An identifier is 38 fixed bytes plus the name length at byte 19 and the length at bytes
      // 36-37, padded to a multiple of four. For example, the name bb stored as 5 bytes gives 43,
      // padded to 44.
      std::uint32_t size = 38 + stream[pos + 19] + Le16At(stream, pos + 36);
      size += (4 - size % 4) % 4;
      // The tag's block is the stream start plus the whole 2048-byte blocks already passed, which
      // lets callers compare it with the location each tag records.
      out.emplace_back(start + pos / 2048, std::vector<std::uint8_t>(stream.begin() + pos, stream.begin() + pos + size));
      pos += size;
    }
    return out;
  }
  test::fs::path path;
  std::uint32_t partitionStart = 0, partitionLength = 0;
};

std::string UdfName(const std::vector<std::uint8_t>& fid) {
  std::string name;
  // Skips the leading byte at 38 and takes the low byte of each UCS-2 unit, assuming no bytes sit
  // before the name, so only ASCII names come back intact.
  for (std::size_t i = 39; i + 1 < 38u + fid[19]; i += 2) name += static_cast<char>(fid[i + 1]);
  return name;
}

TEST(UdfBridge, SectorMapAndSequences) {
  TempDir dir;
  test::WritePatternFile(dir / "src" / "a.bin", 70000);
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso", 1, 0, "BRIDGE"), 1);
  auto image = dir / "out.iso";
  auto pvd = test::Descriptor(image, 16);
  // Byte 80 of the primary descriptor holds the volume's sector count, which must match the image
  // file's size.
  std::uint32_t n = Le32At(pvd, 80);
  EXPECT_EQ(std::filesystem::file_size(image), n * 2048ull);
  EXPECT_EQ(Le32At(pvd, 140), 257u);  // the layout starts after the first anchor

  const char* recognition[] = {"BEA01", "NSR02", "TEA01"};
  // Sectors 19 to 21 hold the three recognition descriptors in order, each with type 0 and version
  // 1.
  for (std::uint32_t s = 19; s <= 21; ++s) {
    auto sector = test::ReadSector(image, s);
    EXPECT_EQ(sector[0], 0);
    EXPECT_EQ(std::string(sector.begin() + 1, sector.begin() + 6), recognition[s - 19]);
    EXPECT_EQ(sector[6], 1);
  }
  const std::vector<std::uint8_t> zero(2048, 0);
  // Sampled sectors between the recorded structures must be zero-filled.
  for (std::uint32_t s : {22u, 31u, 38u, 47u, 54u, 63u, 66u, 150u, 255u}) EXPECT_EQ(test::ReadSector(image, s), zero) << s;

  const std::uint16_t ids[] = {1, 4, 5, 6, 7, 8};
  // The six descriptors at sectors 32-37 and their copies at 48-53 must agree byte for byte except
  // the checksum at byte 4 and the location at bytes 12-15, since each tag records its own sector.
  for (std::uint32_t i = 0; i < 6; ++i) {
    auto main = test::ReadSector(image, 32 + i), reserve = test::ReadSector(image, 48 + i);
    EXPECT_EQ(Le16At(main, 0), ids[i]);
    EXPECT_EQ(Le32At(main, 12), 32 + i);
    EXPECT_EQ(Le32At(reserve, 12), 48 + i);
    for (std::size_t b = 0; b < 2048; ++b)
      if (b != 4 && (b < 12 || b > 15)) ASSERT_EQ(main[b], reserve[b]) << "sector " << 32 + i << " byte " << b;
  }
  UdfImage udf(image);
  EXPECT_EQ(udf.partitionLength, n);
  auto lvid = test::ReadSector(image, 64);
  EXPECT_EQ(Le16At(lvid, 0), 9);
  EXPECT_EQ(Le32At(lvid, 84), n);
  EXPECT_EQ(Le32At(lvid, 40), 0x7FFFFFFFu);
  EXPECT_EQ(Le16At(test::ReadSector(image, 65), 0), 8);
  // An anchor sits at sector 256 and at the last sector; each points to 32768 bytes at sector 32
  // and 32768 bytes at sector 48.
  for (std::uint32_t s : {256u, n - 1}) {
    auto anchor = test::ReadSector(image, s);
    EXPECT_EQ(Le16At(anchor, 0), 2);
    EXPECT_EQ(Le32At(anchor, 12), s);
    EXPECT_EQ(Le32At(anchor, 16), 32768u);
    EXPECT_EQ(Le32At(anchor, 20), 32u);
    EXPECT_EQ(Le32At(anchor, 24), 32768u);
    EXPECT_EQ(Le32At(anchor, 28), 48u);
  }
  // The partition starts right after the Joliet directories; FSD, terminator, root entry.
  EXPECT_EQ(udf.partitionStart, 257u + 6);
  EXPECT_EQ(Le16At(udf.Block(0), 0), 256);
  EXPECT_EQ(Le16At(udf.Block(1), 0), 8);
  EXPECT_EQ(Le32At(udf.Block(1), 12), 1u);
  auto root = udf.Block(2);
  EXPECT_EQ(Le16At(root, 0), 261);
  EXPECT_EQ(Le16At(root, 48), 3);  // link count
  // The root's value at byte 160 is 0, which the integrity test relies on to leave the root out of
  // its count.
  EXPECT_EQ(test::Le32At(root, 160), 0u);
}

TEST(UdfBridge, FileEntriesAndIdentifierStreams) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a", "");
  test::WriteFile(dir / "src" / "bb", "12345");
  test::WriteFile(dir / "src" / ".h", "h");
  std::filesystem::create_directory(dir / "src" / "empty");
  // Enough long names that the folder's stream straddles blocks.
  for (int i = 0; i < 40; ++i) test::WriteFile(dir / "src" / "many" / (std::string(40, 'n') + std::to_string(i)), "");
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso", 1), 1);
  UdfImage udf(dir / "out.iso");
  auto rootIds = udf.Identifiers(2);
  std::map<std::string, std::vector<std::uint8_t>> byName;
  for (auto& [block, fid] : rootIds) byName[UdfName(fid)] = fid;
  ASSERT_EQ(rootIds[0].second.size(), 40u);  // the parent entry
  EXPECT_EQ(rootIds[0].second[18], 0x0A);
  EXPECT_EQ(Le32At(rootIds[0].second, 24), 2u);  // the root is its own parent
  // One- and two-character names both pad to 44 bytes, as worked out in Identifiers.
  EXPECT_EQ(byName["a"].size(), 44u);
  EXPECT_EQ(byName["bb"].size(), 44u);
  EXPECT_EQ(byName[".h"][18], 1);  // hidden
  EXPECT_EQ(byName["empty"][18], 2);

  auto emptyFile = udf.Block(Le32At(byName["a"], 24));
  EXPECT_EQ(Le32At(emptyFile, 172), 8u);
  EXPECT_EQ(Le32At(emptyFile, 308), 0u);
  EXPECT_EQ(test::Le32At(emptyFile, 64), 0u);  // logical blocks recorded
  auto small = udf.Block(Le32At(byName["bb"], 24));
  EXPECT_EQ(small[27], 5);
  EXPECT_EQ(Le32At(small, 44), 0x1084u);
  EXPECT_EQ(Le32At(small, 56), 5u);
  EXPECT_EQ(Le32At(small, 64), 1u);
  EXPECT_EQ(Le32At(small, 168), 132u);
  EXPECT_EQ(Le16At(small, 176), 262);
  EXPECT_EQ(Le16At(small, 248), 0x0561);
  EXPECT_EQ(Le16At(small, 300), 0x0549);
  // Its data are where the ISO 9660 record points.
  auto data = test::ReadBytes(dir / "out.iso", (udf.partitionStart + Le32At(small, 312)) * 2048ull, 5);
  EXPECT_EQ(std::string(data.begin(), data.end()), "12345");
  EXPECT_EQ(Le32At(emptyFile, 312), Le32At(small, 312));  // empty: the next file's start

  auto emptyFolder = udf.Block(Le32At(byName["empty"], 24));
  EXPECT_EQ(emptyFolder[27], 4);
  EXPECT_EQ(Le32At(emptyFolder, 44), 0x14A5u);
  EXPECT_EQ(Le32At(emptyFolder, 56), 40u);
  EXPECT_EQ(Le32At(emptyFolder, 64), 1u);

  auto many = udf.Identifiers(Le32At(byName["many"], 24));
  // Forty files plus the parent identifier.
  ASSERT_EQ(many.size(), 41u);
  std::uint32_t pos = 0, straddling = 0;
  const std::uint32_t first = many[0].first;
  for (auto& [block, fid] : many) {
    EXPECT_EQ(Le32At(fid, 12), block);
    // Each identifier's tag must record the block it starts in, counted from the first block, and
    // at least one identifier must cross into the next block.
    EXPECT_EQ(block, first + pos / 2048);
    if (pos / 2048 != (pos + fid.size() - 1) / 2048) ++straddling;
    pos += static_cast<std::uint32_t>(fid.size());
  }
  EXPECT_GE(straddling, 1u);
}

TEST(UdfBridge, IntegrityCountsAndUniqueIdsAcrossBuilds) {
  TempDir dir;
  for (int i = 0; i < 10; ++i) test::WriteFile(dir / "src" / ("d" + std::to_string(i % 3)) / ("f" + std::to_string(i)), "x");
  ASSERT_EQ(test::Author(dir / "src", dir / "one.iso", 1), 1);
  ASSERT_EQ(test::Author(dir / "src", dir / "two.iso", 1), 1);
  auto lvid = test::ReadSector(dir / "one.iso", 64);
  // Ten files, and four folders: d0, d1, d2 and the root.
  EXPECT_EQ(Le32At(lvid, 120), 10u);
  EXPECT_EQ(Le32At(lvid, 124), 4u);
  auto ids = [](const test::fs::path& image) {
    UdfImage udf(image);
    std::vector<std::uint32_t> out;
    // Blocks 2 to 39 are scanned for tag 261 with a non-zero value at byte 160; the root's is
    // zero, leaving 10 files plus 3 folders, 13 entries.
    for (std::uint32_t b = 2; b < 40; ++b) {
      auto block = udf.Block(b);
      if (Le16At(block, 0) == 261 && Le32At(block, 160)) out.push_back(Le32At(block, 160));
    }
    return out;
  };
  auto first = ids(dir / "one.iso"), second = ids(dir / "two.iso");
  ASSERT_EQ(first.size(), 13u);
  ASSERT_EQ(second.size(), 13u);
  for (std::size_t i = 1; i < first.size(); ++i) EXPECT_EQ(first[i], first[i - 1] + 1);
  // The test expects a second build in the same process to continue the count one past the first
  // image's last value.
  EXPECT_EQ(second.front(), first.back() + 1);
}

TEST(UdfBridge, AllocationDescriptorsSplitAtTheLargestExtent) {
  TempDir dir;
  test::WriteFile(dir / "src" / "big", "");
  // A sparse 1 GiB file is larger than one extent may hold, so its data are described by two
  // allocation descriptors.
  std::filesystem::resize_file(dir / "src" / "big", 0x40000000ull);
  ASSERT_EQ(test::Author(dir / "src", dir / "out.iso", 1), 1);
  UdfImage udf(dir / "out.iso");
  auto ids = udf.Identifiers(2);
  auto fe = udf.Block(Le32At(ids[1].second, 24));
  EXPECT_EQ(Le32At(fe, 172), 16u);
  // The first extent holds 0x3FFFF800 bytes, 2048 short of 1 GiB, and the second holds the
  // remaining 2048, starting 0x3FFFF800 / 2048 = 524287 blocks later.
  EXPECT_EQ(Le32At(fe, 308), 0x3FFFF800u);
  EXPECT_EQ(Le32At(fe, 316), 2048u);
  EXPECT_EQ(Le32At(fe, 320), Le32At(fe, 312) + 524287);
  // The image is over a gigabyte, so it is removed as soon as the checks are done.
  std::filesystem::remove(dir / "out.iso");
}

}  // namespace
}  // namespace corvane
