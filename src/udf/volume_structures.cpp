/*
 * Writes the UDF volume recognition sequence and two copies of the volume descriptor sequence,
 * main and reserve, into the image file. Each descriptor is built in a zeroed struct by a Fill
 * method and its tag finished with CRC and checksum. WriteSector then pads it to whole 2048-byte
 * sectors and writes it at the shared descriptorOffset, which it advances. The order of calls
 * therefore fixes where each sector lands. WriteVolumeStructures sets that order, while each
 * tagLocation comes from SequenceSector rather than from descriptorOffset, so the two must stay in
 * step.
 */
#include "udf/volume_structures.h"

#include <cstring>
#include <vector>

#include "api/hooks.h"
#include "api/status.h"
#include "image/image_builder.h"
#include "iso9660/volume_descriptors.h"
#include "pipeline/job.h"
#include "udf/primitives.h"

namespace corvane {

using namespace udf;

// Sequence 1 selects the main copy at sector 32 and any other value the reserve copy at 48; the
// descriptor index is added, so (2, 3) gives 51 for the reserve Logical Volume Descriptor.
static std::uint32_t SequenceSector(int sequence, std::uint32_t index) {
  return (sequence == 1 ? kMainSequenceSector : kReserveSequenceSector) + index;
}

void UdfVolumeWriter::FinishTag(void* descriptor, std::uint16_t crcLength) {
  FinishDescriptorTag(descriptor, crcLength);
}

// Shared by every writer here, so calls must run in layout order. The image path is resolved again
// on each call from the job settings.
std::int32_t UdfVolumeWriter::WriteSector(const void* data, std::size_t size) {
  // A buffer under one sector becomes one zero-padded 2048-byte sector, so each 512- or 446-byte
  // descriptor takes a full sector; the 20480-byte zero block stays ten sectors.
  std::vector<std::uint8_t> sector(std::max<std::size_t>(size, kSectorSize) / kSectorSize * kSectorSize, 0);
  std::memcpy(sector.data(), data, size);
  std::string path = ResolveImagePath(jobSettings.imagePath);
  int error = 0;
  // On failure descriptorOffset is left unchanged, the path and OS error code are traced, and
  // kImageNotFound is reported.
  if (!WriteIntoImage(path, descriptorOffset, sector.data(), sector.size(), &error)) {
    TraceHook("[---ERROR---] - File Not Found : %s ( Error Code : %d )", path.c_str(), error);
    ErrorHook(code::kImageNotFound, path.c_str());
    return -1;
  }
  // Advancing only after a successful write keeps the next descriptor in the sector that follows.
  descriptorOffset += static_cast<std::uint32_t>(sector.size());
  return 1;
}

// Builds one zeroed sector holding a volume structure descriptor with type 0, the five-character
// identifier and version 1.
static std::int32_t WriteRecognition(const char* identifier) {
  std::uint8_t sector[kSectorSize] = {};
  auto& d = *reinterpret_cast<BeginningExtendedArea*>(sector);
  d.structureType = 0;
  std::memcpy(d.standardIdentifier, identifier, 5);
  d.structureVersion = 1;
  return UdfVolumeWriter::WriteSector(sector, sizeof sector);
}

std::int32_t UdfVolumeWriter::WriteBeaDescriptor() { return WriteRecognition("BEA01"); }
std::int32_t UdfVolumeWriter::WriteNsrDescriptor() { return WriteRecognition("NSR02"); }
std::int32_t UdfVolumeWriter::WriteTeaDescriptor() { return WriteRecognition("TEA01"); }

// The memset is needed because the Write callers declare the struct uninitialised, and the CRC
// covers reserved bytes that must read zero.
void UdfVolumeWriter::FillPrimaryVolumeDescriptor(PrimaryVolumeDescriptor& d, int sequence) {
  std::memset(&d, 0, sizeof d);
  SetTag(d.tag, tag::kPrimaryVolume, SequenceSector(sequence, 0));
  d.volumeDescriptorSequenceNumber = 0;
  d.primaryVolumeDescriptorNumber = 0;
  PutDstring16(d.volumeIdentifier, sizeof d.volumeIdentifier, volumeName);
  d.volumeSequenceNumber = 1;
  d.maximumVolumeSequenceNumber = 1;
  d.interchangeLevel = 2;
  d.maximumInterchangeLevel = 2;
  d.characterSetList = 1;
  d.maximumCharacterSetList = 1;
  // Written with compression ID 8, one byte per character, unlike the 16-bit volume identifier
  // above.
  PutDstring8(d.volumeSetIdentifier, sizeof d.volumeSetIdentifier, "2E464D318DorvixDorvixDorvix");
  SetCharspec(d.descriptorCharacterSet);
  SetCharspec(d.explanatoryCharacterSet);
  platform::LocalTime now = platform::CurrentLocalTime();
  // Only the date comes from the clock; the time of day is fixed.
  SetTimestamp(d.recordingDateAndTime, now.year, now.month, now.day, 14, 2, 16);
  SetImplementationId(d.implementationIdentifier);
  // 496 = 512 - 16: the CRC spans everything after the tag.
  FinishTag(&d, 496);
}

void UdfVolumeWriter::FillImplementationUseVolumeDescriptor(ImplementationUseVolumeDescriptor& d, int sequence) {
  std::memset(&d, 0, sizeof d);
  SetTag(d.tag, tag::kImplementationUse, SequenceSector(sequence, 1));
  d.volumeDescriptorSequenceNumber = 1;
  SetUdfRegid(d.implementationIdentifier, "*UDF LV Info");
  SetCharspec(d.lviCharset);
  PutDstring16(d.logicalVolumeIdentifier, sizeof d.logicalVolumeIdentifier, volumeName);
  SetImplementationId(d.implementationId);
  FinishTag(&d, 496);
}

// The partition begins at udfFileStructureStart and spans builder.volumeSpaceSize sectors; access
// type 1 is read-only in ECMA-167.
void UdfVolumeWriter::FillPartitionDescriptor(PartitionDescriptor& d, int sequence, const ImageBuilder& builder) {
  std::memset(&d, 0, sizeof d);
  SetTag(d.tag, tag::kPartition, SequenceSector(sequence, 2));
  d.volumeDescriptorSequenceNumber = 2;
  d.partitionFlags = 1;
  d.partitionNumber = 0;
  SetEntityId(d.partitionContents, 2, "+NSR02", nullptr, 0);
  d.accessType = 1;
  d.partitionStartingLocation = static_cast<std::uint32_t>(udfFileStructureStart);
  d.partitionLength = builder.volumeSpaceSize;
  SetImplementationId(d.implementationIdentifier);
  FinishTag(&d, 496);
}

// The CRC length 430 is the 446-byte struct minus its 16-byte tag.
void UdfVolumeWriter::FillLogicalVolumeDescriptor(LogicalVolumeDescriptor& d, int sequence) {
  std::memset(&d, 0, sizeof d);
  SetTag(d.tag, tag::kLogicalVolume, SequenceSector(sequence, 3));
  d.volumeDescriptorSequenceNumber = 3;
  SetCharspec(d.descriptorCharacterSet);
  PutDstring16(d.logicalVolumeIdentifier, sizeof d.logicalVolumeIdentifier, volumeName);
  d.logicalBlockSize = kSectorSize;
  SetOstaDomain(d.domainIdentifier);
  // Points at two sectors from block 0 of the partition, where UDF expects the file set
  // descriptor.
  d.logicalVolumeContentsUse.extentLength = 2 * kSectorSize;
  d.logicalVolumeContentsUse.logicalBlockNumber = 0;
  d.mapTableLength = 6;
  d.numberOfPartitionMaps = 1;
  SetImplementationId(d.implementationIdentifier);
  d.integritySequenceExtent.length = 2 * kSectorSize;
  d.integritySequenceExtent.location = kIntegritySector;
  d.partitionMapType = 1;
  d.partitionMapLength = 6;
  d.volumeSequenceNumber = 1;
  d.partitionNumber = 0;
  FinishTag(&d, 430);
}

std::int32_t UdfVolumeWriter::WritePrimaryVolumeDescriptor(int sequence) {
  PrimaryVolumeDescriptor d;
  FillPrimaryVolumeDescriptor(d, sequence);
  return WriteSector(&d, sizeof d);
}

std::int32_t UdfVolumeWriter::WriteImplementationUseVolumeDescriptor(int sequence) {
  ImplementationUseVolumeDescriptor d;
  FillImplementationUseVolumeDescriptor(d, sequence);
  return WriteSector(&d, sizeof d);
}

std::int32_t UdfVolumeWriter::WritePartitionDescriptor(int sequence) {
  PartitionDescriptor d;
  // Requires currentImageBuilder to be set before the sequences are written.
  FillPartitionDescriptor(d, sequence, *currentImageBuilder);
  return WriteSector(&d, sizeof d);
}

std::int32_t UdfVolumeWriter::WriteLogicalVolumeDescriptor(int sequence) {
  LogicalVolumeDescriptor d;
  FillLogicalVolumeDescriptor(d, sequence);
  return WriteSector(&d, sizeof d);
}

std::int32_t UdfVolumeWriter::WriteUnallocatedSpaceDescriptor(int sequence) {
  UnallocatedSpaceDescriptor d {};
  SetTag(d.tag, tag::kUnallocatedSpace, SequenceSector(sequence, 4));
  d.volumeDescriptorSequenceNumber = 4;
  d.numberOfAllocationDescriptors = 0;
  // 8 = 24 - 16: the sequence number and the zero descriptor count.
  FinishTag(&d, 8);
  return WriteSector(&d, sizeof d);
}

std::int32_t UdfVolumeWriter::WriteTerminatingDescriptor(int sequence) {
  TerminatingDescriptor d {};
  SetTag(d.tag, tag::kTerminating, SequenceSector(sequence, 5));
  FinishTag(&d, 496);
  return WriteSector(&d, sizeof d);
}

// Writes 45 sectors in all: three recognition sectors, then, for each copy, ten zero sectors
// followed by six descriptors, then ten closing zero sectors. Six descriptors plus the next ten
// zeros make the 16-sector stride from 32 to 48, and 48 + 16 = 64 = kIntegritySector. The stated
// tag locations only match where the sectors land if descriptorOffset reaches sector 32 at the
// first Primary Volume Descriptor.
std::int32_t UdfVolumeWriter::WriteVolumeStructures() {
  struct Step {
    std::int32_t (UdfVolumeWriter::*write)(int);
    const char* message;
    std::int32_t code;
  };
  // Table order is the descriptor index order that SequenceSector uses, 0 to 5; reordering it
  // breaks the tag locations.
  static const Step sequenceSteps[] = {
      {&UdfVolumeWriter::WritePrimaryVolumeDescriptor, "[---ERROR---] - UDF PVD Creation Error", code::kUdfPvdError},
      {&UdfVolumeWriter::WriteImplementationUseVolumeDescriptor,
       "[---ERROR---] - Implementation Use Volume Descriptor Creation Error", code::kImplUseError},
      {&UdfVolumeWriter::WritePartitionDescriptor, "[---ERROR---] - Partition Descriptor Creation Error",
       code::kPartitionError},
      {&UdfVolumeWriter::WriteLogicalVolumeDescriptor, "[---ERROR---] - Logical Volume Descriptor Creation Error",
       code::kLogicalVolumeError},
      {&UdfVolumeWriter::WriteUnallocatedSpaceDescriptor, "[---ERROR---] - Unallocated Space Descritor Creation Error",
       code::kUnallocatedError},
      {&UdfVolumeWriter::WriteTerminatingDescriptor, "[---ERROR---] - Terminating Descriptor Creation Error",
       code::kTerminatingError},
  };
  auto fail = [](const char* message, std::int32_t errorCode) {
    TraceHook("%s", message);
    ErrorHook(errorCode, "");
    return -1;
  };
  if (WriteBeaDescriptor() != 1) return fail("[---ERROR---] - BEA Descriptor Creation Error", code::kBeaError);
  if (WriteNsrDescriptor() != 1) return fail("[---ERROR---] - NSR Descriptor Creation Error", code::kNsrError);
  if (WriteTeaDescriptor() != 1) return fail("[---ERROR---] - TEA Descriptor Creation Error", code::kTeaError);
  static const std::vector<std::uint8_t> zeros(10 * kSectorSize, 0);
  for (int sequence = 1; sequence <= 2; ++sequence) {
    // No message of its own: WriteSector has already traced and reported the failure.
    if (WriteSector(zeros.data(), zeros.size()) != 1) return -1;
    for (const Step& step : sequenceSteps)
      if ((this->*step.write)(sequence) != 1) return fail(step.message, step.code);
  }
  if (WriteSector(zeros.data(), zeros.size()) != 1) return -1;
  return 1;
}

}  // namespace corvane
