// The head of the image: system area, primary volume descriptor, Joliet
// supplementary volume descriptor and the set terminator.
#pragma once

#include <cstdint>
#include <string>

#include "iso9660/iso9660_structs.h"

namespace corvane {

class ImageBuilder;

class IsoVolumeWriter {
 public:
  IsoVolumeWriter() = default;
  virtual ~IsoVolumeWriter() = default;

  // 1, or 0x31000, 0x31009, 0x31010, 0x31011.
  std::int32_t WriteVolumeDescriptors();
  std::int32_t WritePrimaryDescriptor();
  std::int32_t WriteJolietDescriptor();
  std::int32_t WriteSetTerminator();

  void CaptureTime();
  void FormatDateDigits();

  // Fills a descriptor (exposed for tests); the builder supplies addresses.
  void FillPrimaryDescriptor(iso9660::VolumeDescriptor& d, const ImageBuilder& builder);
  void FillJolietDescriptor(iso9660::VolumeDescriptor& d, const ImageBuilder& builder);

  std::string volumeName;
  int second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
  char yearDigits[4] = {}, monthDigits[2] = {}, dayDigits[2] = {}, hourDigits[2] = {}, minuteDigits[2] = {},
       secondDigits[2] = {}, hundredthsDigits[2] = {};

 private:
  // Opens the image for update, writes 2048 bytes at descriptorOffset,
  // closes it and advances the offset. False when the image cannot be opened.
  bool WriteDescriptor(const void* descriptor, const char* notFoundFormat);
  void FillRootRecord(iso9660::RootDirectoryRecord& r, std::uint32_t sector, std::uint32_t size);
  void FillCreationDate(std::uint8_t (&field)[17]);
};

// Writes a buffer into the existing image at a byte offset; false (with the
// error number) when the image cannot be opened; a failed write raises.
bool WriteIntoImage(const std::string& resolvedPath, std::uint64_t offset, const void* data, std::size_t size,
                    int* error);

}  // namespace corvane
