// A small reader of the structures the tests check byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace corvane::test {

struct IsoRecord {
  std::uint32_t offset = 0;  // byte offset in the extent
  std::uint8_t length = 0;
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> date;
  std::string identifier;  // raw bytes
};

// Records of a directory extent, self and parent included; fails the test
// when a record crosses a sector boundary.
std::vector<IsoRecord> ReadDirectory(const fs::path& image, std::uint32_t sector, std::uint32_t size,
                                     std::uint32_t startLsn = 0);

// Volume descriptor sector of the image (16 PVD, 17 SVD).
inline std::vector<std::uint8_t> Descriptor(const fs::path& image, std::uint32_t sector) {
  return ReadSector(image, sector);
}

// UCS-2 big-endian bytes of an ASCII text.
std::string Ucs2Be(const std::string& ascii);

}  // namespace corvane::test
