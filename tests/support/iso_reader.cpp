/*
 * Walks a directory extent of an image record by record and builds UCS-2 big-endian strings for
 * comparing identifiers. Both-endian fields are cross-checked while the records are read.
 */
#include "iso_reader.h"

#include <gtest/gtest.h>

namespace corvane::test {

std::vector<IsoRecord> ReadDirectory(const fs::path& image, std::uint32_t sector, std::uint32_t size,
                                     std::uint32_t startLsn) {
  std::vector<IsoRecord> records;
  // Subtracting startLsn maps a sector recorded for an image that begins at a later logical sector
  // back to a file offset, e.g. sector 300 with startLsn 280 reads from byte 40960.
  auto bytes = ReadBytes(image, static_cast<std::uint64_t>(sector - startLsn) * 2048, size);
  std::uint32_t pos = 0;
  while (pos < bytes.size()) {
    std::uint8_t length = bytes[pos];
    if (length == 0) {
      // A zero length byte ends the records of this sector, so the walk jumps to the next 2048
      // boundary, e.g. 2100 to 4096.
      pos = (pos / 2048 + 1) * 2048;  // rest of the sector is fill
      continue;
    }
    // A record must end in the sector where it starts.
    EXPECT_EQ(pos / 2048, (pos + length - 1) / 2048) << "record at " << pos << " crosses a sector";
    IsoRecord r;
    r.offset = pos;
    r.length = length;
    r.extent = Le32At(bytes, pos + 2);
    EXPECT_EQ(Be32At(bytes, pos + 6), r.extent);
    r.size = Le32At(bytes, pos + 10);
    EXPECT_EQ(Be32At(bytes, pos + 14), r.size);
    r.date.assign(bytes.begin() + pos + 18, bytes.begin() + pos + 25);
    r.flags = bytes[pos + 25];
    std::uint8_t n = bytes[pos + 32];
    r.identifier.assign(reinterpret_cast<const char*>(bytes.data()) + pos + 33, n);
    records.push_back(r);
    pos += length;
  }
  return records;
}

std::string Ucs2Be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

}  // namespace corvane::test
