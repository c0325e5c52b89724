// The UDF file set inside the partition: File Set Descriptor, its
// terminator, a File Entry per item and each folder's identifier stream.
#include <cstring>

#include "image/image_builder.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "udf/primitives.h"

namespace corvane {

using namespace udf;

namespace {
constexpr std::uint8_t kFileTypeDirectory = 4;
constexpr std::uint8_t kFileTypeFile = 5;
constexpr std::uint16_t kIcbFlags = 0x0230;  // short ads, non-relocatable, archive, contiguous
constexpr std::uint32_t kPermissionsFile = 0x1084;
constexpr std::uint32_t kPermissionsFolder = 0x14A5;
// A 24-byte header plus attributes of 52 and 56 bytes: 24 + 52 + 56 = 132.
constexpr std::uint32_t kExtendedAttributesLength = 132;
constexpr std::uint8_t kCharacteristicsParent = 0x0A;
constexpr std::uint32_t kRootIcbBlock = 2;

std::uint32_t PaddedFidSize(std::uint32_t identifierLength) {
  // 38 bytes of fixed fields plus the identifier, padded to a multiple of 4. An identifier of 9
  // bytes gives 47, padded to 48. No identifier gives 38, padded to 40.
  std::uint32_t size = 38 + identifierLength;
  return size + (4 - size % 4) % 4;
}
}  // namespace

void ImageBuilder::FinishTagBySize(void* descriptor, std::uint32_t size) {
  // The CRC covers everything after the 16-byte tag.
  FinishDescriptorTag(descriptor, static_cast<std::uint16_t>(size - 16));
}

std::int32_t ImageBuilder::BuildUdfFileStructure(int pass) {
  // Pass 1 only assigns block numbers and sizes, and pass 0 writes using them, so both passes must
  // lay out blocks in the same order. In pass 1, two blocks are set aside for the descriptor and
  // its terminator.
  if (pass == 1) {
    currentBlock += 2;
  } else {
    WriteFileSetDescriptor();
    WriteFileSetTerminator();
  }
  LayoutUdfFolder(0, pass);
  return 1;
}

void ImageBuilder::WriteFileSetDescriptor() {
  FileSetDescriptor fsd {};
  SetTag(fsd.tag, tag::kFileSet, currentBlock);
  platform::LocalTime now = platform::CurrentLocalTime();
  SetTimestamp(fsd.recordingDateAndTime, now.year, now.month, now.day, now.hour, now.minute, now.second);
  fsd.interchangeLevel = 3;
  fsd.maximumInterchangeLevel = 3;
  fsd.characterSetList = 1;
  fsd.maximumCharacterSetList = 1;
  fsd.fileSetNumber = 0;
  fsd.fileSetDescriptorNumber = 0;
  SetCharspec(fsd.logicalVolumeIdentifierCharacterSet);
  PutDstring16(fsd.logicalVolumeIdentifier, sizeof fsd.logicalVolumeIdentifier, volumeName);
  SetCharspec(fsd.fileSetCharacterSet);
  PutDstring16(fsd.fileSetIdentifier, sizeof fsd.fileSetIdentifier, volumeName);
  // The root's File Entry is referenced as one sector at block kRootIcbBlock.
  fsd.rootDirectoryIcb.extentLength = kSectorSize;
  fsd.rootDirectoryIcb.logicalBlockNumber = kRootIcbBlock;
  SetOstaDomain(fsd.domainIdentifier);
  FinishTagBySize(&fsd, sizeof fsd);
  WriteBlock(&fsd, sizeof fsd);
}

void ImageBuilder::WriteFileSetTerminator() {
  TerminatingDescriptor td {};
  SetTag(td.tag, tag::kTerminating, currentBlock);
  FinishTagBySize(&td, sizeof td);
  WriteBlock(&td, sizeof td);
}

void ImageBuilder::LayoutUdfFolder(std::uint32_t index, int pass) {
  // A folder's File Entry comes first, then its identifier stream, then its children, depth first.
  WriteUdfFileEntry(index, pass);
  WriteUdfIdentifiers(index, pass);
  LayoutUdfChildren(index, pass);
}

void ImageBuilder::LayoutUdfChildren(std::uint32_t folderIndex, int pass) {
  for (std::uint32_t child : children_[folderIndex]) {
    if (entries[child].isFile())
      WriteUdfFileEntry(child, pass);
    else
      LayoutUdfFolder(child, pass);
  }
}

void ImageBuilder::WriteUdfFileEntry(std::uint32_t index, int pass) {
  ImageEntry& e = entries[index];
  if (pass == 1) {
    // Pass 1 records the block and reserves exactly one block per entry.
    e.udfEntryBlock = currentBlock++;
    return;
  }
  FileEntry fe {};
  SetTag(fe.tag, tag::kFileEntry, currentBlock);
  fe.icbTag.priorRecordedNumberOfDirectEntries = 0;
  fe.icbTag.strategyType = 4;
  fe.icbTag.maximumNumberOfEntries = 1;
  fe.icbTag.flags = kIcbFlags;
  fe.uid = 0xFFFFFFFFu;
  fe.gid = 0xFFFFFFFFu;
  fe.recordFormat = 0;
  fe.recordDisplayAttributes = 0;
  fe.recordLength = 0;
  fe.informationLength = e.size;
  // Rounded up to whole blocks: with 2048-byte sectors, 5000 bytes give 3. An empty file records
  // 0.
  fe.logicalBlocksRecorded = e.size == 0 ? 0 : (static_cast<std::uint64_t>(e.size) + kSectorSize - 1) / kSectorSize;
  SetTimestampFromIntegers(fe.accessTime, e.date, e.time);
  // All three times come from the item's recorded date and time.
  fe.modificationTime = fe.accessTime;
  fe.attributeTime = fe.accessTime;
  fe.checkpoint = 1;
  SetImplementationId(fe.implementationIdentifier);

  if (e.isFile()) {
    fe.icbTag.fileType = kFileTypeFile;
    fe.permissions = kPermissionsFile;
    // The size splits into q full extents of kMaxExtentLength and a remainder r. Descriptor q
    // holds r even when r is 0, so q + 1 descriptors of 8 bytes each are recorded.
    std::uint32_t q = e.size / kMaxExtentLength;
    std::uint32_t r = e.size % kMaxExtentLength;
    // Extents are consecutive from the file's start in the file area, and each full extent spans
    // kBlocksPerMaxExtent blocks.
    std::uint32_t first = fileAreaStartBlock + e.dataStart;
    // Files below 4 GiB need at most four descriptors (q <= 3).
    for (std::uint32_t i = 0; i < q; ++i) {
      fe.allocationDescriptors[i].extentLength = kMaxExtentLength;
      fe.allocationDescriptors[i].extentPosition = first + i * kBlocksPerMaxExtent;
    }
    fe.allocationDescriptors[q].extentLength = r;
    fe.allocationDescriptors[q].extentPosition = first + q * kBlocksPerMaxExtent;
    fe.lengthOfAllocationDescriptors = 8 * (q + 1);
  } else {
    fe.icbTag.fileType = kFileTypeDirectory;
    fe.permissions = kPermissionsFolder;
    // A folder's size and stream block were set in pass 1 by WriteUdfIdentifiers.
    fe.allocationDescriptors[0].extentLength = e.size;
    fe.allocationDescriptors[0].extentPosition = e.udfDirectoryBlock;
    fe.lengthOfAllocationDescriptors = 8;
  }
  if (index == 0) {
    // The root keeps unique ID 0. Other IDs are handed out in layout order, so they follow the
    // order in which children are visited.
    fe.fileLinkCount = 3;
    fe.uniqueId = 0;
  } else {
    fe.fileLinkCount = 1;
    fe.uniqueId = nextUniqueId++;
  }
  fe.lengthOfExtendedAttributes = kExtendedAttributesLength;

  SetTag(fe.eaHeader.tag, tag::kExtendedAttributeHeader, currentBlock);
  // Implementation attributes start right after the 24-byte header. Application attributes start
  // at 132, the end of the area, so there are none.
  fe.eaHeader.implementationAttributesLocation = 24;
  fe.eaHeader.applicationAttributesLocation = kExtendedAttributesLength;
  fe.freeEaSpace.attributeType = 2048;
  fe.freeEaSpace.attributeSubtype = 1;
  fe.freeEaSpace.attributeLength = 52;
  fe.freeEaSpace.implementationUseLength = 4;
  SetUdfRegid(fe.freeEaSpace.implementationIdentifier, "*UDF FreeEASpace");
  fe.freeEaSpaceChecksum = 0x0561;
  fe.freeEaSpaceBytes = 0;
  fe.dvdCgmsInfo.attributeType = 2048;
  fe.dvdCgmsInfo.attributeSubtype = 1;
  fe.dvdCgmsInfo.attributeLength = 56;
  fe.dvdCgmsInfo.implementationUseLength = 8;
  SetUdfRegid(fe.dvdCgmsInfo.implementationIdentifier, "*UDF DVD CGMS Info");
  fe.dvdCgmsInfoChecksum = 0x0549;
  // The header's tag is finished before the entry's, so the entry's CRC covers the header's final
  // bytes.
  FinishTagBySize(&fe.eaHeader, sizeof fe.eaHeader);
  FinishTagBySize(&fe, sizeof fe);
  WriteBlock(&fe, sizeof fe);
}

void ImageBuilder::WriteUdfIdentifiers(std::uint32_t folderIndex, int pass) {
  ImageEntry& folder = entries[folderIndex];
  std::uint32_t total = 0;
  const std::uint32_t streamStart = currentBlock;
  // Room for the fixed part, the compression byte, the longest converted name and the padding.
  std::uint8_t buffer[sizeof(FileIdentifierDescriptor) + 1 + 2 * kUcs2WorkUnits + 4];

  auto emit = [&](std::uint8_t characteristics, const ImageEntry* target, const std::string* name) {
    std::memset(buffer, 0, sizeof buffer);
    auto& fid = *reinterpret_cast<FileIdentifierDescriptor*>(buffer);
    std::uint32_t idLength = 0;
    if (name) {
      // Compression ID 16 marks 16-bit characters, and it is counted in the identifier length.
      buffer[sizeof fid] = 16;
      idLength = 1 + static_cast<std::uint32_t>(ToUcs2BigEndian(buffer + sizeof fid + 1, name->c_str()));
    }
    std::uint32_t size = PaddedFidSize(idLength);
    // Each identifier's tag gives the block it starts in, counted from the stream's first block.
    // An identifier may run on into the next block.
    SetTag(fid.tag, tag::kFileIdentifier, streamStart + total / kSectorSize);
    fid.fileVersionNumber = 1;
    fid.fileCharacteristics = characteristics;
    fid.lengthOfFileIdentifier = static_cast<std::uint8_t>(idLength);
    fid.icb.extentLength = kSectorSize;
    fid.icb.logicalBlockNumber = target->udfEntryBlock;
    fid.lengthOfImplementationUse = 0;
    FinishTagBySize(buffer, size);
    // Only pass 0 outputs bytes; pass 1 just adds up the stream size.
    if (pass == 0) WriteImage(buffer, size);
    total += size;
  };

  // The root is its own parent; a folder whose parent is missing gets none.
  if (folderIndex == 0)
    emit(kCharacteristicsParent, &entries[0], nullptr);
  else if (parentOf_[folderIndex] >= 0)
    emit(kCharacteristicsParent, &entries[static_cast<std::size_t>(parentOf_[folderIndex])], nullptr);
  // Children follow the parent entry in the order of children_, and each passes its entry's kind
  // as the characteristics byte.
  for (std::uint32_t child : children_[folderIndex]) emit(entries[child].kind, &entries[child], &entries[child].name);

  // The stream is padded with zeros to a whole block.
  if (pass == 0 && total % kSectorSize) WriteZeros(kSectorSize - total % kSectorSize);
  if (pass == 1) {
    folder.size = total;
    folder.udfDirectoryBlock = streamStart;
  }
  // Both passes move to the block after the stream, rounding up: a 100-byte stream takes one
  // block.
  currentBlock = streamStart + (total + kSectorSize - 1) / kSectorSize;
}

}  // namespace corvane
