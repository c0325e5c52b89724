// Helpers of the ISO 9660 and Joliet hierarchy shared with the volume
// descriptors.
#pragma once

#include <cstdint>
#include <string>

#include "iso9660/iso9660_structs.h"

namespace corvane::iso9660 {

// Clears the 33-byte fixed part and fills record length, extent (plus the
// start LSN), data length, volume sequence number 1 and identifier length.
void MakeDirectoryRecord(DirectoryRecord& record, std::uint8_t recordLength, std::uint32_t extentSector,
                         std::uint32_t dataLength, std::uint8_t identifierLength);

// The 7 recording-time bytes from yyyymmdd and hhmmss integers; all zero
// when the date is unknown (0).
void SetRecordingTime(std::uint8_t (&bytes)[7], std::int32_t date, std::int32_t time);

// Identifier bytes of an entry in one tree (ISO: the name, plus ";1" for a
// file; Joliet: the same in UCS-2 big-endian). Returns the byte count.
std::size_t MakeIdentifier(std::uint8_t* out, const std::string& name, bool isFile, bool joliet);

// Directory record length for an identifier: 33 + n, padded to even.
inline std::uint32_t RecordLength(std::size_t identifierLength) {
  std::uint32_t length = 33 + static_cast<std::uint32_t>(identifierLength);
  return length + (length & 1);
}

}  // namespace corvane::iso9660
