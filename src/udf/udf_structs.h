// UDF 1.02 (ECMA-167) on-disc structures, each field at its offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/endian.h"

namespace corvane::udf {

namespace tag {
// Values 1 to 9 are volume structure descriptors (ECMA-167 Part 3) and 256 and up are file
// structure descriptors (Part 4).
inline constexpr std::uint16_t kPrimaryVolume = 1;
inline constexpr std::uint16_t kAnchorPointer = 2;
inline constexpr std::uint16_t kImplementationUse = 4;
inline constexpr std::uint16_t kPartition = 5;
inline constexpr std::uint16_t kLogicalVolume = 6;
inline constexpr std::uint16_t kUnallocatedSpace = 7;
inline constexpr std::uint16_t kTerminating = 8;
inline constexpr std::uint16_t kLogicalVolumeIntegrity = 9;
inline constexpr std::uint16_t kFileSet = 256;
inline constexpr std::uint16_t kFileIdentifier = 257;
inline constexpr std::uint16_t kFileEntry = 261;
inline constexpr std::uint16_t kExtendedAttributeHeader = 262;
}  // namespace tag

inline constexpr std::uint16_t kDescriptorVersion = 2;
// The high four bits hold the timestamp type, 1, and the low twelve bits hold 0x21C = 540 minutes
// east of UTC, which is nine hours.
inline constexpr std::uint16_t kTimeZone = 0x121C;  // local time, +540 minutes
// 0x3FFFF800 = 2^30 - 2048, the largest multiple of 2048 that fits in the 30-bit length of an
// allocation descriptor.
inline constexpr std::uint32_t kMaxExtentLength = 0x3FFFF800;
// 1073739776 / 2048 = 524287 = 2^19 - 1 whole sectors.
inline constexpr std::uint32_t kBlocksPerMaxExtent = kMaxExtentLength / 2048;  // 524287

// Sits at the start of every descriptor. FinishDescriptorTag fills the checksum over the tag bytes
// other than byte 4, and the CRC over descriptorCrcLength bytes after the tag.
struct DescriptorTag {
  Le16 tagIdentifier;      // 0
  Le16 descriptorVersion;  // 2
  std::uint8_t tagChecksum;  // 4
  std::uint8_t reserved;   // 5
  Le16 tagSerialNumber;    // 6
  Le16 descriptorCrc;      // 8
  Le16 descriptorCrcLength;  // 10
  // The sector the descriptor is recorded at; SequenceSector supplies it for the volume
  // descriptors.
  Le32 tagLocation;        // 12
};
static_assert(sizeof(DescriptorTag) == 16);

// typeAndTimezone packs the type and minute offset as kTimeZone does.
struct Timestamp {
  Le16 typeAndTimezone;  // 0
  Le16 year;             // 2
  std::uint8_t month, day, hour, minute, second;  // 4..8
  std::uint8_t centiseconds, hundredsOfMicroseconds, microseconds;  // 9..11
};
static_assert(sizeof(Timestamp) == 12);

// SetCharspec fills it with CS0, the OSTA Compressed Unicode set that the d-string fields use.
struct Charspec {
  std::uint8_t characterSetType;
  char characterSetInfo[63];
};
static_assert(sizeof(Charspec) == 64);

// Filled by SetEntityId and its wrappers: flags, a 23-byte identifier and an 8-byte suffix.
struct EntityId {
  std::uint8_t flags;
  char identifier[23];
  std::uint8_t identifierSuffix[8];
};
static_assert(sizeof(EntityId) == 32);

// Extent in the volume space: byte length, then the first sector.
struct ExtentAd {
  Le32 length;
  Le32 location;
};
static_assert(sizeof(ExtentAd) == 8);

// Extent within a partition: byte length, block number relative to the partition start, then the
// partition reference.
struct LongAd {
  Le32 extentLength;
  Le32 logicalBlockNumber;
  Le16 partitionReferenceNumber;
  std::uint8_t implementationUse[6];
};
static_assert(sizeof(LongAd) == 16);

struct ShortAd {
  Le32 extentLength;
  Le32 extentPosition;
};
static_assert(sizeof(ShortAd) == 8);

// Only the 7-byte head; WriteRecognition places it at the start of a zeroed 2048-byte sector.
struct BeginningExtendedArea {  // also NSR02 and TEA01
  std::uint8_t structureType;
  char standardIdentifier[5];
  std::uint8_t structureVersion;
};

// The static_asserts after each struct stop the build if padding or a wrong member size shifts a
// field from its on-disc offset.
struct PrimaryVolumeDescriptor {
  DescriptorTag tag;                         // 0
  Le32 volumeDescriptorSequenceNumber;       // 16
  Le32 primaryVolumeDescriptorNumber;        // 20
  std::uint8_t volumeIdentifier[32];         // 24
  Le16 volumeSequenceNumber;                 // 56
  Le16 maximumVolumeSequenceNumber;          // 58
  Le16 interchangeLevel;                     // 60
  Le16 maximumInterchangeLevel;              // 62
  Le32 characterSetList;                     // 64
  Le32 maximumCharacterSetList;              // 68
  std::uint8_t volumeSetIdentifier[128];     // 72
  Charspec descriptorCharacterSet;           // 200
  Charspec explanatoryCharacterSet;          // 264
  ExtentAd volumeAbstract;                   // 328
  ExtentAd volumeCopyrightNotice;            // 336
  EntityId applicationIdentifier;            // 344
  Timestamp recordingDateAndTime;            // 376
  EntityId implementationIdentifier;         // 388
  std::uint8_t implementationUse[64];        // 420
  Le32 predecessorVolumeDescriptorSequenceLocation;  // 484
  Le16 flags;                                // 488
  std::uint8_t reserved[22];                 // 490
};
static_assert(sizeof(PrimaryVolumeDescriptor) == 512);
static_assert(offsetof(PrimaryVolumeDescriptor, volumeSetIdentifier) == 72);
static_assert(offsetof(PrimaryVolumeDescriptor, recordingDateAndTime) == 376);
static_assert(offsetof(PrimaryVolumeDescriptor, implementationIdentifier) == 388);
static_assert(offsetof(PrimaryVolumeDescriptor, flags) == 488);

// Layout of the "*UDF LV Info" form that FillImplementationUseVolumeDescriptor writes.
struct ImplementationUseVolumeDescriptor {
  DescriptorTag tag;                    // 0
  Le32 volumeDescriptorSequenceNumber;  // 16
  EntityId implementationIdentifier;    // 20
  Charspec lviCharset;                  // 52
  std::uint8_t logicalVolumeIdentifier[128];  // 116
  std::uint8_t lvInfo1[36];             // 244
  std::uint8_t lvInfo2[36];             // 280
  std::uint8_t lvInfo3[36];             // 316
  EntityId implementationId;            // 352
  std::uint8_t implementationUse[128];  // 384
};
static_assert(sizeof(ImplementationUseVolumeDescriptor) == 512);
static_assert(offsetof(ImplementationUseVolumeDescriptor, logicalVolumeIdentifier) == 116);
static_assert(offsetof(ImplementationUseVolumeDescriptor, implementationId) == 352);

struct PartitionDescriptor {
  DescriptorTag tag;                    // 0
  Le32 volumeDescriptorSequenceNumber;  // 16
  Le16 partitionFlags;                  // 20
  Le16 partitionNumber;                 // 22
  EntityId partitionContents;           // 24
  std::uint8_t partitionContentsUse[128];  // 56
  Le32 accessType;                      // 184
  Le32 partitionStartingLocation;       // 188
  Le32 partitionLength;                 // 192
  EntityId implementationIdentifier;    // 196
  std::uint8_t implementationUse[128];  // 228
  std::uint8_t reserved[156];           // 356
};
static_assert(sizeof(PartitionDescriptor) == 512);
static_assert(offsetof(PartitionDescriptor, accessType) == 184);
static_assert(offsetof(PartitionDescriptor, partitionLength) == 192);

// A 440-byte fixed part followed by one inlined 6-byte type 1 partition map, so 440 + 6 = 446, and
// mapTableLength is 6.
struct LogicalVolumeDescriptor {
  DescriptorTag tag;                    // 0
  Le32 volumeDescriptorSequenceNumber;  // 16
  Charspec descriptorCharacterSet;      // 20
  std::uint8_t logicalVolumeIdentifier[128];  // 84
  Le32 logicalBlockSize;                // 212
  EntityId domainIdentifier;            // 216
  LongAd logicalVolumeContentsUse;      // 248
  Le32 mapTableLength;                  // 264
  Le32 numberOfPartitionMaps;           // 268
  EntityId implementationIdentifier;    // 272
  std::uint8_t implementationUse[128];  // 304
  ExtentAd integritySequenceExtent;     // 432
  // Partition map: type, length, volume sequence number and partition number.
  std::uint8_t partitionMapType;        // 440
  std::uint8_t partitionMapLength;      // 441
  Le16 volumeSequenceNumber;            // 442
  Le16 partitionNumber;                 // 444
};
static_assert(sizeof(LogicalVolumeDescriptor) == 446);
static_assert(offsetof(LogicalVolumeDescriptor, logicalBlockSize) == 212);
static_assert(offsetof(LogicalVolumeDescriptor, integritySequenceExtent) == 432);

// No allocation descriptors follow the 24 bytes.
struct UnallocatedSpaceDescriptor {
  DescriptorTag tag;
  Le32 volumeDescriptorSequenceNumber;
  Le32 numberOfAllocationDescriptors;
};
static_assert(sizeof(UnallocatedSpaceDescriptor) == 24);

// 16 + 496 = 512.
struct TerminatingDescriptor {
  DescriptorTag tag;
  std::uint8_t reserved[496];
};
static_assert(sizeof(TerminatingDescriptor) == 512);

// An 80-byte fixed part, one free space and one size table entry (8 bytes), and 46 bytes of
// implementation use: 32 for the identifier, 4 each for the two counts and 6 for the three
// revisions. That gives 80 + 8 + 46 = 134.
struct LogicalVolumeIntegrityDescriptor {
  DescriptorTag tag;                 // 0
  Timestamp recordingDateAndTime;    // 16
  Le32 integrityType;                // 28
  ExtentAd nextIntegrityExtent;      // 32
  // The first 8 of the 32-byte logical volume contents use; 8 + 24 = 32.
  Le64 uniqueId;                     // 40 (logical volume contents use)
  std::uint8_t contentsUseRest[24];  // 48
  Le32 numberOfPartitions;           // 72
  Le32 lengthOfImplementationUse;    // 76
  Le32 freeSpaceTable;               // 80
  Le32 sizeTable;                    // 84
  EntityId implementationId;         // 88
  Le32 numberOfFiles;                // 120
  Le32 numberOfDirectories;          // 124
  Le16 minimumUdfReadRevision;       // 128
  Le16 minimumUdfWriteRevision;      // 130
  Le16 maximumUdfWriteRevision;      // 132
};
static_assert(sizeof(LogicalVolumeIntegrityDescriptor) == 134);
static_assert(offsetof(LogicalVolumeIntegrityDescriptor, uniqueId) == 40);
static_assert(offsetof(LogicalVolumeIntegrityDescriptor, sizeTable) == 84);
static_assert(offsetof(LogicalVolumeIntegrityDescriptor, numberOfFiles) == 120);

// 16 + 8 + 8 + 480 = 512.
struct AnchorVolumeDescriptorPointer {
  DescriptorTag tag;
  ExtentAd mainVolumeDescriptorSequenceExtent;
  ExtentAd reserveVolumeDescriptorSequenceExtent;
  std::uint8_t reserved[480];
};
static_assert(sizeof(AnchorVolumeDescriptorPointer) == 512);

struct FileSetDescriptor {
  DescriptorTag tag;                         // 0
  Timestamp recordingDateAndTime;            // 16
  Le16 interchangeLevel;                     // 28
  Le16 maximumInterchangeLevel;              // 30
  Le32 characterSetList;                     // 32
  Le32 maximumCharacterSetList;              // 36
  Le32 fileSetNumber;                        // 40
  Le32 fileSetDescriptorNumber;              // 44
  Charspec logicalVolumeIdentifierCharacterSet;  // 48
  std::uint8_t logicalVolumeIdentifier[128];  // 112
  Charspec fileSetCharacterSet;              // 240
  std::uint8_t fileSetIdentifier[32];        // 304
  std::uint8_t copyrightFileIdentifier[32];  // 336
  std::uint8_t abstractFileIdentifier[32];   // 368
  // Long address of the root directory's file entry.
  LongAd rootDirectoryIcb;                   // 400
  EntityId domainIdentifier;                 // 416
  LongAd nextExtent;                         // 448
  std::uint8_t reserved[48];                 // 464
};
static_assert(sizeof(FileSetDescriptor) == 512);
static_assert(offsetof(FileSetDescriptor, fileSetIdentifier) == 304);
static_assert(offsetof(FileSetDescriptor, rootDirectoryIcb) == 400);
static_assert(offsetof(FileSetDescriptor, domainIdentifier) == 416);

struct IcbTag {
  Le32 priorRecordedNumberOfDirectEntries;  // 0
  Le16 strategyType;                        // 4
  std::uint8_t strategyParameter[2];        // 6
  Le16 maximumNumberOfEntries;              // 8
  std::uint8_t reserved;                    // 10
  std::uint8_t fileType;                    // 11
  // An lb_addr held as raw bytes: a 4-byte block number, then a 2-byte partition reference.
  std::uint8_t parentIcbLocation[6];        // 12 (lb_addr)
  Le16 flags;                               // 18
};
static_assert(sizeof(IcbTag) == 20);

// The two locations are byte offsets, within the extended attribute space, of the first
// implementation use and application attributes.
struct ExtendedAttributeHeaderDescriptor {
  DescriptorTag tag;
  Le32 implementationAttributesLocation;
  Le32 applicationAttributesLocation;
};
static_assert(sizeof(ExtendedAttributeHeaderDescriptor) == 24);

// Implementation use extended attribute, head and identifier (48 bytes).
struct ImplementationUseAttribute {
  Le32 attributeType;            // 0
  std::uint8_t attributeSubtype;  // 4
  std::uint8_t reserved[3];      // 5
  // Counts the whole attribute, with its implementation use bytes. This struct holds only the
  // 48-byte head (16 + 32), and FileEntry places the payload right after it.
  Le32 attributeLength;          // 8
  Le32 implementationUseLength;  // 12
  EntityId implementationIdentifier;  // 16
};
static_assert(sizeof(ImplementationUseAttribute) == 48);

// A 176-byte fixed head, 132 bytes of extended attribute space, then four 8-byte short allocation
// descriptors: 176 + 132 + 32 = 340.
struct FileEntry {
  DescriptorTag tag;                 // 0
  IcbTag icbTag;                     // 16
  Le32 uid;                          // 36
  Le32 gid;                          // 40
  Le32 permissions;                  // 44
  Le16 fileLinkCount;                // 48
  std::uint8_t recordFormat;         // 50
  std::uint8_t recordDisplayAttributes;  // 51
  Le32 recordLength;                 // 52
  Le64 informationLength;            // 56
  Le64 logicalBlocksRecorded;        // 64
  Timestamp accessTime;              // 72
  Timestamp modificationTime;        // 84
  Timestamp attributeTime;           // 96
  Le32 checkpoint;                   // 108
  LongAd extendedAttributeIcb;       // 112
  EntityId implementationIdentifier;  // 128
  Le64 uniqueId;                     // 160
  Le32 lengthOfExtendedAttributes;   // 168
  Le32 lengthOfAllocationDescriptors;  // 172
  // Extended attribute space, 132 bytes.
  ExtendedAttributeHeaderDescriptor eaHeader;  // 176
  // This attribute takes 48 + 2 + 2 = 52 bytes.
  ImplementationUseAttribute freeEaSpace;      // 200
  Le16 freeEaSpaceChecksum;                    // 248
  Le16 freeEaSpaceBytes;                       // 250
  // This attribute takes 48 + 2 + 6 = 56 bytes; 24 + 52 + 56 = 132, the extended attribute space.
  ImplementationUseAttribute dvdCgmsInfo;      // 252
  Le16 dvdCgmsInfoChecksum;                    // 300
  std::uint8_t dvdCgmsInfoRest[6];             // 302
  ShortAd allocationDescriptors[4];            // 308
};
static_assert(sizeof(FileEntry) == 340);
static_assert(offsetof(FileEntry, icbTag) == 16);
static_assert(offsetof(FileEntry, permissions) == 44);
static_assert(offsetof(FileEntry, informationLength) == 56);
static_assert(offsetof(FileEntry, accessTime) == 72);
static_assert(offsetof(FileEntry, checkpoint) == 108);
static_assert(offsetof(FileEntry, implementationIdentifier) == 128);
static_assert(offsetof(FileEntry, uniqueId) == 160);
static_assert(offsetof(FileEntry, eaHeader) == 176);
static_assert(offsetof(FileEntry, freeEaSpace) == 200);
static_assert(offsetof(FileEntry, freeEaSpaceChecksum) == 248);
static_assert(offsetof(FileEntry, dvdCgmsInfo) == 252);
static_assert(offsetof(FileEntry, dvdCgmsInfoChecksum) == 300);
static_assert(offsetof(FileEntry, allocationDescriptors) == 308);

// In ECMA-167 the identifier, of lengthOfFileIdentifier bytes, follows the implementation use, and
// the whole record is padded to a multiple of four bytes.
struct FileIdentifierDescriptor {  // the identifier and padding follow
  DescriptorTag tag;                  // 0
  Le16 fileVersionNumber;             // 16
  std::uint8_t fileCharacteristics;   // 18
  std::uint8_t lengthOfFileIdentifier;  // 19
  LongAd icb;                         // 20
  Le16 lengthOfImplementationUse;     // 36
};
static_assert(sizeof(FileIdentifierDescriptor) == 38);

}  // namespace corvane::udf
