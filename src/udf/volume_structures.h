// UDF volume structures: recognition sequence, main and reserve volume
// descriptor sequences; the integrity descriptor and the anchors.
#pragma once

#include <cstdint>
#include <string>

#include "udf/udf_structs.h"

namespace corvane {

class ImageBuilder;

// SequenceSector adds the descriptor index, 0 to 5, to these bases, and the Logical Volume
// Descriptor points its two-sector integrity extent at kIntegritySector.
inline constexpr std::uint32_t kMainSequenceSector = 32;
inline constexpr std::uint32_t kReserveSequenceSector = 48;
inline constexpr std::uint32_t kIntegritySector = 64;
inline constexpr std::uint32_t kFirstAnchorSector = 256;
// 0x5F000 = 389120 bytes = 190 sectors of 2048, and 66 + 190 = 256.
inline constexpr std::uint32_t kAnchorGap = 0x5F000;  // sector 66 to sector 256

class UdfVolumeWriter {
 public:
  UdfVolumeWriter() = default;
  virtual ~UdfVolumeWriter() = default;

  std::int32_t WriteVolumeStructures();
  std::int32_t WriteBeaDescriptor();
  std::int32_t WriteNsrDescriptor();
  std::int32_t WriteTeaDescriptor();
  std::int32_t WritePrimaryVolumeDescriptor(int sequence);
  std::int32_t WriteImplementationUseVolumeDescriptor(int sequence);
  std::int32_t WritePartitionDescriptor(int sequence);
  std::int32_t WriteLogicalVolumeDescriptor(int sequence);
  std::int32_t WriteUnallocatedSpaceDescriptor(int sequence);
  std::int32_t WriteTerminatingDescriptor(int sequence);
  void FinishTag(void* descriptor, std::uint16_t crcLength);

  // Fillers, exposed for tests.
  void FillPrimaryVolumeDescriptor(udf::PrimaryVolumeDescriptor& d, int sequence);
  void FillImplementationUseVolumeDescriptor(udf::ImplementationUseVolumeDescriptor& d, int sequence);
  void FillPartitionDescriptor(udf::PartitionDescriptor& d, int sequence, const ImageBuilder& builder);
  void FillLogicalVolumeDescriptor(udf::LogicalVolumeDescriptor& d, int sequence);

  // Written as a compression-ID-16 d-string into the primary, implementation use and logical
  // volume identifiers, and cut at a character boundary if too long.
  std::string volumeName;

  // Writes one buffer at descriptorOffset and advances it; 1 or -1.
  static std::int32_t WriteSector(const void* data, std::size_t size);
};

std::int32_t WriteIntegrityDescriptor();
std::int32_t WriteIntegrityTerminator();
std::int32_t WriteFirstAnchor();
std::int32_t WriteLastAnchor();

void FillIntegrityDescriptor(udf::LogicalVolumeIntegrityDescriptor& d, const ImageBuilder& builder);
void FillAnchor(udf::AnchorVolumeDescriptorPointer& d, std::uint32_t location);

}  // namespace corvane
