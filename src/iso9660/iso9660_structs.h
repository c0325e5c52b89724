// ISO 9660 on-disc structures: directory record, path table record and the
// volume descriptors, each field at its offset of the standard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/endian.h"

namespace corvane::iso9660 {

inline constexpr std::uint8_t kGmtOffset = 36;  // 15-minute units: +9:00, fixed
inline constexpr std::size_t kDirectoryRecordHead = 33;
inline constexpr std::size_t kMaxIdentifier = 221;  // padded record fits one byte
inline constexpr std::uint8_t kFlagDirectory = 2;

// Directory record (9.1), fixed part; the identifier follows at offset 33.
struct DirectoryRecord {
  std::uint8_t length;                // 0
  std::uint8_t extendedAttributeLength;  // 1
  Both32 extentLocation;              // 2
  Both32 dataLength;                  // 10
  std::uint8_t recordingTime[7];      // 18
  std::uint8_t fileFlags;             // 25
  std::uint8_t fileUnitSize;          // 26
  std::uint8_t interleaveGap;         // 27
  Both16 volumeSequenceNumber;        // 28
  std::uint8_t identifierLength;      // 32
};
static_assert(sizeof(DirectoryRecord) == 33);
static_assert(offsetof(DirectoryRecord, extentLocation) == 2);
static_assert(offsetof(DirectoryRecord, dataLength) == 10);
static_assert(offsetof(DirectoryRecord, recordingTime) == 18);
static_assert(offsetof(DirectoryRecord, fileFlags) == 25);
static_assert(offsetof(DirectoryRecord, volumeSequenceNumber) == 28);
static_assert(offsetof(DirectoryRecord, identifierLength) == 32);

// Self or parent record: the fixed part and a one-byte identifier.
struct RootDirectoryRecord {
  DirectoryRecord head;
  std::uint8_t identifier;
};
static_assert(sizeof(RootDirectoryRecord) == 34);

// Path table record (9.4), head; the identifier follows at offset 8. The
// location and parent number take the byte order of the table (L or M).
template <class U32, class U16>
struct PathTableRecord {
  std::uint8_t identifierLength;         // 0
  std::uint8_t extendedAttributeLength;  // 1
  U32 extentLocation;                    // 2
  U16 parentDirectoryNumber;             // 6
};
using PathTableRecordL = PathTableRecord<Le32, Le16>;
using PathTableRecordM = PathTableRecord<Be32, Be16>;
static_assert(sizeof(PathTableRecordL) == 8 && sizeof(PathTableRecordM) == 8);

// Primary (8.4) and supplementary (8.5) volume descriptor; the SVD's volume
// flags and escape sequences take unused fields of the PVD.
struct VolumeDescriptor {
  std::uint8_t type;                        // 0
  char standardIdentifier[5];               // 1
  std::uint8_t version;                     // 6
  std::uint8_t volumeFlags;                 // 7 (unused in the PVD)
  std::uint8_t systemIdentifier[32];        // 8
  std::uint8_t volumeIdentifier[32];        // 40
  std::uint8_t unused72[8];                 // 72
  Both32 volumeSpaceSize;                   // 80
  std::uint8_t escapeSequences[32];         // 88 (unused in the PVD)
  Both16 volumeSetSize;                     // 120
  Both16 volumeSequenceNumber;              // 124
  Both16 logicalBlockSize;                  // 128
  Both32 pathTableSize;                     // 132
  Le32 typeLPathTable;                      // 140
  Le32 optionalTypeLPathTable;              // 144
  Be32 typeMPathTable;                      // 148
  Be32 optionalTypeMPathTable;              // 152
  RootDirectoryRecord rootDirectoryRecord;  // 156
  std::uint8_t volumeSetIdentifier[128];    // 190
  std::uint8_t publisherIdentifier[128];    // 318
  std::uint8_t dataPreparerIdentifier[128]; // 446
  std::uint8_t applicationIdentifier[128];  // 574
  std::uint8_t copyrightFileIdentifier[37]; // 702
  std::uint8_t abstractFileIdentifier[37];  // 739
  std::uint8_t bibliographicFileIdentifier[37];  // 776
  std::uint8_t creationDate[17];            // 813
  std::uint8_t modificationDate[17];        // 830
  std::uint8_t expirationDate[17];          // 847
  std::uint8_t effectiveDate[17];           // 864
  std::uint8_t fileStructureVersion;        // 881
  std::uint8_t reserved882;                 // 882
  std::uint8_t applicationUse[512];         // 883
  std::uint8_t reserved1395[653];           // 1395
};
static_assert(sizeof(VolumeDescriptor) == 2048);
static_assert(offsetof(VolumeDescriptor, volumeIdentifier) == 40);
static_assert(offsetof(VolumeDescriptor, volumeSpaceSize) == 80);
static_assert(offsetof(VolumeDescriptor, escapeSequences) == 88);
static_assert(offsetof(VolumeDescriptor, volumeSetSize) == 120);
static_assert(offsetof(VolumeDescriptor, pathTableSize) == 132);
static_assert(offsetof(VolumeDescriptor, typeLPathTable) == 140);
static_assert(offsetof(VolumeDescriptor, typeMPathTable) == 148);
static_assert(offsetof(VolumeDescriptor, rootDirectoryRecord) == 156);
static_assert(offsetof(VolumeDescriptor, volumeSetIdentifier) == 190);
static_assert(offsetof(VolumeDescriptor, applicationIdentifier) == 574);
static_assert(offsetof(VolumeDescriptor, copyrightFileIdentifier) == 702);
static_assert(offsetof(VolumeDescriptor, creationDate) == 813);
static_assert(offsetof(VolumeDescriptor, fileStructureVersion) == 881);
static_assert(offsetof(VolumeDescriptor, applicationUse) == 883);

inline constexpr std::uint8_t kTypePrimary = 1;
inline constexpr std::uint8_t kTypeSupplementary = 2;
inline constexpr std::uint8_t kTypeTerminator = 255;
inline constexpr char kStandardIdentifier[] = "CD001";

}  // namespace corvane::iso9660
