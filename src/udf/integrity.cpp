// Logical volume integrity descriptor, its terminator and the two anchors.
#include <cstring>

#include "api/hooks.h"
#include "api/status.h"
#include "image/cfile64.h"
#include "image/image_builder.h"
#include "pipeline/job.h"
#include "udf/primitives.h"
#include "udf/volume_structures.h"

namespace corvane {

using namespace udf;

void FillIntegrityDescriptor(LogicalVolumeIntegrityDescriptor& d, const ImageBuilder& builder) {
  // Fields not set below stay zero, including the free space table.
  std::memset(&d, 0, sizeof d);
  SetTag(d.tag, tag::kLogicalVolumeIntegrity, kIntegritySector);
  platform::LocalTime now = platform::CurrentLocalTime();
  // Only the date is current; hour, minute and second are fixed values.
  SetTimestamp(d.recordingDateAndTime, now.year, now.month, now.day, 14, 2, 16);
  d.integrityType = 1;  // close
  d.uniqueId = 0x7FFFFFFF;
  d.numberOfPartitions = 1;
  d.lengthOfImplementationUse = 46;
  d.freeSpaceTable = 0;
  // The one partition's size entry is the builder's volumeSpaceSize.
  d.sizeTable = builder.volumeSpaceSize;
  SetImplementationId(d.implementationId);
  d.numberOfFiles = builder.fileCount;
  d.numberOfDirectories = builder.folderCount;
  // 0x0102 encodes UDF revision 1.02.
  d.minimumUdfReadRevision = 0x0102;
  d.minimumUdfWriteRevision = 0x0102;
  d.maximumUdfWriteRevision = 0x0102;
  FinishDescriptorTag(&d, sizeof d - 16);
}

void FillAnchor(AnchorVolumeDescriptorPointer& d, std::uint32_t location) {
  std::memset(&d, 0, sizeof d);
  SetTag(d.tag, tag::kAnchorPointer, location);
  // Both descriptor sequences are 16 sectors long, each at its fixed sector.
  d.mainVolumeDescriptorSequenceExtent.length = 16 * kSectorSize;
  d.mainVolumeDescriptorSequenceExtent.location = kMainSequenceSector;
  d.reserveVolumeDescriptorSequenceExtent.length = 16 * kSectorSize;
  d.reserveVolumeDescriptorSequenceExtent.location = kReserveSequenceSector;
  // The CRC covers the 496 bytes after the tag, 512 bytes in all.
  FinishDescriptorTag(&d, 496);
}

std::int32_t WriteIntegrityDescriptor() {
  LogicalVolumeIntegrityDescriptor d;
  FillIntegrityDescriptor(d, *currentImageBuilder);
  return UdfVolumeWriter::WriteSector(&d, sizeof d);
}

std::int32_t WriteIntegrityTerminator() {
  TerminatingDescriptor d {};
  SetTag(d.tag, tag::kTerminating, kIntegritySector + 1);
  FinishDescriptorTag(&d, 496);
  return UdfVolumeWriter::WriteSector(&d, sizeof d);
}

std::int32_t WriteFirstAnchor() {
  AnchorVolumeDescriptorPointer d;
  FillAnchor(d, kFirstAnchorSector);
  std::uint32_t offset = descriptorOffset;
  std::int32_t r = UdfVolumeWriter::WriteSector(&d, sizeof d);
  descriptorOffset = offset;  // not advanced after the first anchor
  return r;
}

std::int32_t WriteLastAnchor() {
  std::string path = ResolveImagePath(jobSettings.imagePath);
  CFile64 file;
  FileOpenError error;
  if (!file.Open(path, platform::kAccessWrite, platform::kShareNone, platform::Creation::kOpenExisting, &error)) {
    // If the image cannot be reopened, the failure is traced, reported through ErrorHook and
    // returned as -1.
    TraceHook("[---ERROR---] - File Not Found : %s ( Error Code : %d )", path.c_str(), error.osError);
    ErrorHook(code::kImageNotFound, path.c_str());
    return -1;
  }
  // Seeking to the end gives the image length, and the anchor is appended there.
  std::uint64_t end = file.Seek(0, CFile64::end);
  std::uint8_t sector[kSectorSize] = {};
  // Its tag location is the sector it lands in: an image of 1048576 bytes with 2048-byte sectors
  // puts it at sector 512.
  FillAnchor(*reinterpret_cast<AnchorVolumeDescriptorPointer*>(sector), static_cast<std::uint32_t>(end / kSectorSize));
  file.Write(sector, sizeof sector);
  file.Close();
  return 1;
}

}  // namespace corvane
