// Items the image formats cannot hold end the build before the image file
// is created.
#pragma once

#include <cstdint>

namespace corvane {

class FileTable;

inline constexpr std::size_t kMaxIsoFileName = 219;    // before ";1"
inline constexpr std::size_t kMaxIsoFolderName = 221;
inline constexpr std::size_t kMaxJolietFileUnits = 108;  // before ";1"
inline constexpr std::size_t kMaxJolietFolderUnits = 110;
inline constexpr std::size_t kMaxUdfNameUnits = 127;
inline constexpr std::uint32_t kMaxFolders = 65535;     // directory numbers are 16 bits

// 1 when every recorded item fits; otherwise traces the first item that
// does not, calls the error hook with 0x31008 and its path, and returns 0x31008.
std::int32_t CheckRecordedItems(const FileTable& table, std::int32_t fileFormat);

}  // namespace corvane
