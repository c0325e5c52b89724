// Path tables and directory extents of the ISO 9660 and Joliet trees.
#include "iso9660/directories.h"

#include <cstring>

#include "image/image_builder.h"
#include "pipeline/job.h"
#include "platform/text.h"

namespace corvane {

namespace iso9660 {

void MakeDirectoryRecord(DirectoryRecord& record, std::uint8_t recordLength, std::uint32_t extentSector,
                         std::uint32_t dataLength, std::uint8_t identifierLength) {
  // The record is zeroed first, so any field left unset is 0. startLsn is added to the location,
  // so callers pass sectors relative to that offset.
  std::memset(&record, 0, sizeof record);
  record.length = recordLength;
  record.extentLocation = extentSector + static_cast<std::uint32_t>(startLsn);
  record.dataLength = dataLength;
  record.volumeSequenceNumber = 1;
  record.identifierLength = identifierLength;
}

void SetRecordingTime(std::uint8_t (&bytes)[7], std::int32_t date, std::int32_t time) {
  std::memset(bytes, 0, sizeof bytes);
  // Date and time are decimal yyyymmdd and hhmmss: time 143005 gives hour 14, minute 30 and second
  // 5, and the year is stored as years since 1900. A date of 0 leaves all seven bytes zero.
  if (date == 0) return;
  int year = date / 10000;
  int month = (date - year * 10000) / 100;
  int hour = time / 10000;
  bytes[0] = static_cast<std::uint8_t>(year - 1900);
  bytes[1] = static_cast<std::uint8_t>(month);
  bytes[2] = static_cast<std::uint8_t>(date % 100);
  bytes[3] = static_cast<std::uint8_t>(hour);
  bytes[4] = static_cast<std::uint8_t>((time - hour * 10000) / 100);
  bytes[5] = static_cast<std::uint8_t>(time % 100);
  bytes[6] = kGmtOffset;
}

std::size_t MakeIdentifier(std::uint8_t* out, const std::string& name, bool isFile, bool joliet) {
  // Files get the ';1' suffix and folders get none. Joliet text is converted to big-endian UCS-2,
  // and the conversion's count is returned.
  std::string text = isFile ? name + ";1" : name;
  if (joliet) return ToUcs2BigEndian(out, text.c_str());
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

}  // namespace iso9660

using namespace iso9660;

// Rounds up: 2049 bytes need 2 sectors, and 0 bytes need none.
static std::uint32_t SectorsOf(std::uint32_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

void ImageBuilder::LayOutNameSpace(int pass, int joliet) {
  BuildPathTables(pass, joliet);
  // This is taken just before BuildDirectories lays out its first extent, entry 0's, whose size is
  // read back below as the root size.
  if (pass == 1) (joliet ? jolietRootSector : isoRootSector) = currentSector;
  BuildDirectories(pass, joliet);
  if (pass == 1) {
    if (joliet)
      jolietRootSize = entries[0].jolietExtentSize;
    else
      isoRootSize = entries[0].isoExtentSize;
  }
}

void ImageBuilder::BuildPathTables(int pass, int joliet) {
  BuildPathTable(pass, 1, joliet);
  BuildPathTable(pass, 0, joliet);
}

void ImageBuilder::BuildPathTable(int pass, int littleEndian, int joliet) {
  // Folders are numbered from 1 in table order. A parent is always an earlier folder or entry 0,
  // so its number is set before its children read it, and entry 0 refers to itself.
  std::uint32_t counter = 0;
  std::uint32_t byteCount = 0;
  std::uint8_t record[8 + 2 * kUcs2WorkUnits + 1];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ImageEntry& folder = entries[i];
    if (folder.isFile()) continue;
    folder.directoryNumber = ++counter;
    if (i == 0) folder.parentIndex = 0;

    std::memset(record, 0, sizeof record);
    std::size_t idLength = 1;
    if (i != 0) idLength = MakeIdentifier(record + 8, folder.name, false, joliet != 0);
    // In the computing pass the extents may not be set yet, and only record lengths count there.
    // The writing pass uses the extents that the computing pass recorded.
    std::uint32_t location = (joliet ? folder.jolietExtent : folder.isoExtent) + static_cast<std::uint32_t>(startLsn);
    auto parentNumber = static_cast<std::uint16_t>(entries[folder.parentIndex].directoryNumber & 0xFFFF);
    if (littleEndian) {
      auto* head = reinterpret_cast<PathTableRecordL*>(record);
      head->identifierLength = static_cast<std::uint8_t>(idLength);
      head->extentLocation = location;
      head->parentDirectoryNumber = parentNumber;
    } else {
      auto* head = reinterpret_cast<PathTableRecordM*>(record);
      head->identifierLength = static_cast<std::uint8_t>(idLength);
      head->extentLocation = location;
      head->parentDirectoryNumber = parentNumber;
    }
    // A record is an 8-byte header, the identifier, and a pad byte when the identifier length is
    // odd: a 5-byte identifier gives 14.
    std::uint32_t length = 8 + static_cast<std::uint32_t>(idLength) + static_cast<std::uint32_t>(idLength & 1);
    if (pass == 0) WriteImage(record, length);
    byteCount += length;
  }
  if (pass == 0 && byteCount % kSectorSize) WriteZeros(kSectorSize - byteCount % kSectorSize);
  if (pass == 1) {
    std::uint32_t& sector = joliet ? (littleEndian ? jolietLPathTableSector : jolietMPathTableSector)
                                   : (littleEndian ? isoLPathTableSector : isoMPathTableSector);
    sector = currentSector;
    (joliet ? jolietPathTableSize : isoPathTableSize) = byteCount;
  }
  // currentSector advances in both passes, which keeps the passes in step.
  currentSector += SectorsOf(byteCount);
}

void ImageBuilder::BuildDirectories(int pass, int joliet) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].isFile()) BuildDirectoryExtent(static_cast<std::uint32_t>(i), pass, joliet);
}

void ImageBuilder::BuildDirectoryExtent(std::uint32_t folderIndex, int pass, int joliet) {
  ImageEntry& folder = entries[folderIndex];
  // Entry 0's parent is itself, so its '..' record repeats its own extent.
  if (folderIndex == 0) folder.parentIndex = 0;
  const ImageEntry& parent = entries[folder.parentIndex];
  auto extentOf = [&](const ImageEntry& e) { return joliet ? e.jolietExtent : e.isoExtent; };
  auto extentSizeOf = [&](const ImageEntry& e) { return joliet ? e.jolietExtentSize : e.isoExtentSize; };

  std::uint32_t byteCount = 0;
  RootDirectoryRecord dots[2];
  // In the writing pass currentSector equals the extent recorded for this folder, because the
  // passes retrace each other.
  MakeDirectoryRecord(dots[0].head, 34, currentSector, extentSizeOf(folder), 1);
  dots[0].head.fileFlags = kFlagDirectory;
  dots[0].identifier = 0x00;
  MakeDirectoryRecord(dots[1].head, 34, extentOf(parent), extentSizeOf(parent), 1);
  dots[1].head.fileFlags = kFlagDirectory;
  dots[1].identifier = 0x01;
  if (pass == 0) WriteImage(dots, sizeof dots);
  byteCount += sizeof dots;

  std::uint8_t buffer[sizeof(DirectoryRecord) + 2 * kUcs2WorkUnits + 8];
  for (std::uint32_t childIndex : children_[folderIndex]) {
    const ImageEntry& child = entries[childIndex];
    std::memset(buffer, 0, sizeof buffer);
    std::size_t idLength = MakeIdentifier(buffer + sizeof(DirectoryRecord), child.name, child.isFile(), joliet != 0);
    std::uint32_t length = RecordLength(idLength);
    // Files point into the file area at their dataStart, and folders point at their own extents.
    std::uint32_t extent = child.isFile() ? child.dataStart + fileAreaStart : extentOf(child);
    std::uint32_t dataLength = child.isFile() ? child.size : extentSizeOf(child);
    auto& record = *reinterpret_cast<DirectoryRecord*>(buffer);
    MakeDirectoryRecord(record, static_cast<std::uint8_t>(length), extent, dataLength,
                        static_cast<std::uint8_t>(idLength));
    // The kind byte is used as the file flags byte unchanged.
    record.fileFlags = child.kind;
    SetRecordingTime(record.recordingTime, child.date, child.time);

    // No record crosses a sector boundary.
    std::uint32_t used = byteCount % kSectorSize;
    if (used + length > kSectorSize) {
      if (pass == 0) WriteZeros(kSectorSize - used);
      byteCount += kSectorSize - used;
    }
    if (pass == 0) WriteImage(buffer, length);
    byteCount += length;
  }
  if (pass == 0 && byteCount % kSectorSize) WriteZeros(kSectorSize - byteCount % kSectorSize);
  if (pass == 1) (joliet ? folder.jolietExtent : folder.isoExtent) = currentSector;
  std::uint32_t sectors = SectorsOf(byteCount);
  (joliet ? folder.jolietExtentSize : folder.isoExtentSize) = sectors * kSectorSize;
  currentSector += sectors;
}

}  // namespace corvane
