/*
 * Writes the head of the image in place: sixteen zeroed system-area sectors, then the ISO 9660
 * primary descriptor, the Joliet supplementary descriptor and the set terminator in consecutive
 * sectors. WriteVolumeDescriptors fixes that order. Each Fill method builds a zeroed 2048-byte
 * VolumeDescriptor from the current ImageBuilder's sizes and sectors. WriteDescriptor stores each
 * one at the global descriptorOffset and advances it, so the offset left after the terminator is
 * where later stages continue.
 */
#include "iso9660/volume_descriptors.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "api/hooks.h"
#include "api/status.h"
#include "image/image_builder.h"
#include "iso9660/directories.h"
#include "pipeline/job.h"
#include "platform/file_error.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace corvane {

using namespace iso9660;

// An open failure is reported by returning false with the OS error. Seek, short-write and close
// failures throw FileError instead. The handle is closed on every path, and a close failure only
// replaces the result when the write had succeeded, so the first error is the one raised.
bool WriteIntoImage(const std::string& resolvedPath, std::uint64_t offset, const void* data, std::size_t size,
                    int* error) {
  // The image exists: it is opened for update, never created or truncated.
  platform::FileHandle h = platform::OpenFile(resolvedPath, platform::kAccessReadWrite, platform::kShareNone,
                                              platform::Creation::kOpenExisting);
  if (h == platform::kInvalidHandle) {
    if (error) *error = platform::LastError();
    return false;
  }
  std::uint32_t written = 0;
  bool ok = platform::SetFilePosition(h, static_cast<std::int64_t>(offset)) >= 0 &&
            platform::WriteFile(h, data, static_cast<std::uint32_t>(size), &written) && written == size;
  int e = ok ? 0 : platform::LastError();
  if (!platform::CloseFile(h) && ok) {
    ok = false;
    e = platform::LastError();
  }
  if (!ok) {
    // A short write can leave no OS error (e is 0); it is then raised as disk full with error
    // number -1.
    int cause = e ? platform::FileError::CauseOf(e) : platform::FileError::kDiskFull;
    throw platform::FileError(cause, e ? e : -1, resolvedPath);
  }
  return true;
}

// Must run before FillRootRecord, which reads these fields. Each descriptor captures its own time,
// so the PVD and SVD root records can differ by the time between the two calls.
void IsoVolumeWriter::CaptureTime() {
  platform::LocalTime now = platform::CurrentLocalTime();
  second = now.second;
  minute = now.minute;
  hour = now.hour;
  day = now.day;
  month = now.month;
  year = now.year;
}

// Each digit field has no room for a NUL, so snprintf writes into a scratch buffer and only the
// digits are copied. The modulo keeps the widths fixed: year 2024 gives "2024", month 3 gives
// "03", and hundredths are always "00".
void IsoVolumeWriter::FormatDateDigits() {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", year % 10000);
  std::memcpy(yearDigits, text, 4);
  auto two = [&](char (&out)[2], int v) {
    std::snprintf(text, sizeof text, "%02d", v % 100);
    std::memcpy(out, text, 2);
  };
  two(monthDigits, month);
  two(dayDigits, day);
  two(hourDigits, hour);
  two(minuteDigits, minute);
  two(secondDigits, second);
  two(hundredthsDigits, 0);
}

void IsoVolumeWriter::FillRootRecord(RootDirectoryRecord& r, std::uint32_t sector, std::uint32_t size) {
  // 34 is the 33-byte fixed part plus a one-byte identifier, already even. The identifier 0x00 set
  // below marks the self record.
  MakeDirectoryRecord(r.head, 34, sector, size, 1);
  // Years are counted from 1900, so 2024 is stored as 124; the last byte is the fixed GMT offset.
  r.head.recordingTime[0] = static_cast<std::uint8_t>(year - 1900);
  r.head.recordingTime[1] = static_cast<std::uint8_t>(month);
  r.head.recordingTime[2] = static_cast<std::uint8_t>(day);
  r.head.recordingTime[3] = static_cast<std::uint8_t>(hour);
  r.head.recordingTime[4] = static_cast<std::uint8_t>(minute);
  r.head.recordingTime[5] = static_cast<std::uint8_t>(second);
  r.head.recordingTime[6] = kGmtOffset;
  r.head.fileFlags = kFlagDirectory;
  r.identifier = 0x00;
}

// Lays out 16 digit characters as year, month, day, hour, minute, second and hundredths, for
// example "2024031509300500". Byte 16, the GMT offset, is 0. FormatDateDigits must run first.
void IsoVolumeWriter::FillCreationDate(std::uint8_t (&field)[17]) {
  std::uint8_t* p = field;
  for (auto* digits : {yearDigits}) p = static_cast<std::uint8_t*>(std::memcpy(p, digits, 4)) + 4;
  for (auto* digits : {monthDigits, dayDigits, hourDigits, minuteDigits, secondDigits, hundredthsDigits})
    p = static_cast<std::uint8_t*>(std::memcpy(p, digits, 2)) + 2;
  field[16] = 0;
}

// Zeroes all 2048 bytes first, so any field a Fill method leaves unset stays zero, such as the
// modification and expiration dates.
static void FillHead(VolumeDescriptor& d, std::uint8_t type) {
  std::memset(&d, 0, sizeof d);
  d.type = type;
  std::memcpy(d.standardIdentifier, kStandardIdentifier, 5);
  d.version = 1;
}

// Writes big-endian UCS-2 spaces, two bytes per unit. 64 units fill a 128-byte field, while 18
// units cover 36 bytes of a 37-byte field and leave its last byte zero from FillHead.
static void FillUcs2Spaces(std::uint8_t* field, std::size_t units) {
  for (std::size_t i = 0; i < units; ++i) {
    field[2 * i] = 0x00;
    field[2 * i + 1] = 0x20;
  }
}

void IsoVolumeWriter::FillPrimaryDescriptor(VolumeDescriptor& d, const ImageBuilder& b) {
  const auto lsn = static_cast<std::uint32_t>(startLsn);
  FillHead(d, kTypePrimary);
  // A volume name longer than the field is cut at a character boundary.
  std::string name = CutToBytes(volumeName, sizeof d.volumeIdentifier);
  std::memcpy(d.volumeIdentifier, name.data(), name.size());
  d.volumeSpaceSize = b.volumeSpaceSize;
  TraceHook("Volume Space Size : %d", static_cast<int>(b.volumeSpaceSize));
  d.volumeSetSize = 1;
  d.volumeSequenceNumber = 1;
  d.logicalBlockSize = static_cast<std::uint16_t>(kSectorSize);
  d.pathTableSize = b.isoPathTableSize;
  TraceHook("Path Table Size : %d", static_cast<int>(b.isoPathTableSize));
  // Adding startLsn turns the builder's path table sector into the recorded location: sector 19
  // with start LSN 100 is written as 119.
  d.typeLPathTable = b.isoLPathTableSector + lsn;
  TraceHook("L-Path Table Location : %d", static_cast<int>(b.isoLPathTableSector + lsn));
  d.typeMPathTable = b.isoMPathTableSector + lsn;
  TraceHook("M-Path Table Location : %d", static_cast<int>(b.isoMPathTableSector + lsn));
  // CaptureTime comes before FillRootRecord, and FormatDateDigits comes after it, so the root
  // record and the creation date use the same moment.
  CaptureTime();
  FillRootRecord(d.rootDirectoryRecord, b.isoRootSector, b.isoRootSize);
  TraceHook("Root Directory Record Location : %d", static_cast<int>(b.isoRootSector + lsn));
  std::memset(d.volumeSetIdentifier, ' ', sizeof d.volumeSetIdentifier);
  std::memset(d.publisherIdentifier, ' ', sizeof d.publisherIdentifier);
  std::memset(d.applicationIdentifier, ' ', sizeof d.applicationIdentifier);
  // Copies at most 128 bytes; a shorter ID keeps the space padding set on the line before.
  std::memcpy(d.applicationIdentifier, jobSettings.applicationId.data(),
              std::min(jobSettings.applicationId.size(), sizeof d.applicationIdentifier));
  std::memset(d.copyrightFileIdentifier, ' ', sizeof d.copyrightFileIdentifier);
  std::memset(d.abstractFileIdentifier, ' ', sizeof d.abstractFileIdentifier);
  std::memset(d.bibliographicFileIdentifier, ' ', sizeof d.bibliographicFileIdentifier);
  FormatDateDigits();
  FillCreationDate(d.creationDate);
  d.fileStructureVersion = 1;
}

void IsoVolumeWriter::FillJolietDescriptor(VolumeDescriptor& d, const ImageBuilder& b) {
  const auto lsn = static_cast<std::uint32_t>(startLsn);
  FillHead(d, kTypeSupplementary);
  d.volumeFlags = 0;
  // Joliet stores the name as UCS-2, so the 32-byte field takes at most 16 units; bytes after the
  // converted name keep the zeros from FillHead.
  std::string name = CutToUcs2Units(volumeName, sizeof d.volumeIdentifier / 2);
  ToUcs2BigEndian(d.volumeIdentifier, name.c_str());
  d.volumeSpaceSize = b.volumeSpaceSize;
  TraceHook("Joliet Volume Space Size : %d", static_cast<int>(b.volumeSpaceSize));
  // Only the first three bytes of the 32-byte escape sequence field are set; the PVD leaves the
  // whole field zero.
  d.escapeSequences[0] = 0x25;
  d.escapeSequences[1] = 0x2F;
  d.escapeSequences[2] = 0x45;
  d.volumeSetSize = 1;
  d.volumeSequenceNumber = 1;
  d.logicalBlockSize = static_cast<std::uint16_t>(kSectorSize);
  d.pathTableSize = b.jolietPathTableSize;
  TraceHook("Joliet Path Table Size : %d", static_cast<int>(b.jolietPathTableSize));
  d.typeLPathTable = b.jolietLPathTableSector + lsn;
  TraceHook("Joliet L-Path Table Location : %d", static_cast<int>(b.jolietLPathTableSector + lsn));
  d.typeMPathTable = b.jolietMPathTableSector + lsn;
  TraceHook("Joliet M-Path Table Location : %d", static_cast<int>(b.jolietMPathTableSector + lsn));
  CaptureTime();
  FillRootRecord(d.rootDirectoryRecord, b.jolietRootSector, b.jolietRootSize);
  FillUcs2Spaces(d.volumeSetIdentifier, 64);
  ToUcs2BigEndian(d.volumeSetIdentifier, "NOT_SET");
  FillUcs2Spaces(d.publisherIdentifier, 64);
  FillUcs2Spaces(d.dataPreparerIdentifier, 64);
  FillUcs2Spaces(d.applicationIdentifier, 64);
  FillUcs2Spaces(d.copyrightFileIdentifier, 18);
  FillUcs2Spaces(d.abstractFileIdentifier, 18);
  FillUcs2Spaces(d.bibliographicFileIdentifier, 18);
  FormatDateDigits();
  FillCreationDate(d.creationDate);
  d.fileStructureVersion = 1;
}

// The path is resolved again on every call, so each descriptor reopens the image. descriptorOffset
// advances only after a successful write.
bool IsoVolumeWriter::WriteDescriptor(const void* descriptor, const char* notFoundFormat) {
  std::string path = ResolveImagePath(jobSettings.imagePath);
  int error = 0;
  if (!WriteIntoImage(path, descriptorOffset, descriptor, kSectorSize, &error)) {
    TraceHook(notFoundFormat, path.c_str(), error);
    ErrorHook(code::kImageNotFound, path.c_str());
    return false;
  }
  descriptorOffset += kSectorSize;
  return true;
}

static constexpr const char* kNotFound = "[---ERROR---] - File Not Found : %s ( Error Code : %d )";

std::int32_t IsoVolumeWriter::WritePrimaryDescriptor() {
  VolumeDescriptor d;
  FillPrimaryDescriptor(d, *currentImageBuilder);
  return WriteDescriptor(&d, kNotFound) ? 1 : -1;
}

std::int32_t IsoVolumeWriter::WriteJolietDescriptor() {
  VolumeDescriptor d;
  FillJolietDescriptor(d, *currentImageBuilder);
  return WriteDescriptor(&d, "[---ERROR---] - File not found : %s ( Error Code : %d )") ? 1 : -1;
}

std::int32_t IsoVolumeWriter::WriteSetTerminator() {
  VolumeDescriptor d;
  FillHead(d, kTypeTerminator);
  return WriteDescriptor(&d, kNotFound) ? 1 : -1;
}

// Sectors 0 to 15 are zeroed first, and because the image is opened with kOpenExisting, the file
// must already exist. The descriptors then land at sectors 16, 17 and 18. A failure at any step
// returns its own code, and no later descriptor is written.
std::int32_t IsoVolumeWriter::WriteVolumeDescriptors() {
  std::string path = ResolveImagePath(jobSettings.imagePath);
  std::vector<std::uint8_t> systemArea(16 * kSectorSize, 0);
  int error = 0;
  if (!WriteIntoImage(path, 0, systemArea.data(), systemArea.size(), &error)) {
    TraceHook(kNotFound, path.c_str(), error);
    ErrorHook(code::kImageNotFound, path.c_str());
    return code::kImageNotFound;
  }
  // Sets the shared offset to sector 16. After the terminator it points at sector 19, and the
  // pipeline's UDF steps go on from there.
  descriptorOffset = 16 * kSectorSize;
  if (WritePrimaryDescriptor() < 1) {
    TraceHook("[---ERROR---] - ISO 9660 PVD Creation Error");
    ErrorHook(code::kPvdError, "");
    return code::kPvdError;
  }
  if (WriteJolietDescriptor() < 1) {
    TraceHook("[---ERROR---] - Joliet PVD Creation Error");
    ErrorHook(code::kJolietError, "");
    return code::kJolietError;
  }
  TraceHook("Joliet File Structure Created");
  if (WriteSetTerminator() < 1) {
    TraceHook("[---ERROR---] - Volume Set Terminator Creation Error");
    ErrorHook(code::kTerminatorError, "");
    return code::kTerminatorError;
  }
  TraceHook("Volume Set Terminator Created");
  return 1;
}

}  // namespace corvane
