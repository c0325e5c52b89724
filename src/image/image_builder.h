// The image builder: reads the file list back, lays out and writes the
// image body front to back in two passes, copies the file data and fixes
// the volume size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/cfile64.h"
#include "image/endian.h"

namespace corvane {

struct ImageEntry {
  std::string sourcePath;
  std::string parentPath;
  std::string name;
  std::int16_t sourcePathLength = 0;
  std::int16_t parentPathLength = 0;
  std::int16_t nameLength = 0;
  std::uint8_t kind = 0;
  std::int32_t date = 0;
  std::int32_t time = 0;
  std::uint32_t udfEntryBlock = 0;
  std::uint32_t size = 0;
  std::uint32_t udfDirectoryBlock = 0;
  std::uint32_t isoExtent = 0;
  std::uint32_t jolietExtent = 0;
  std::uint32_t parentIndex = 0;
  std::uint32_t isoExtentSize = 0;
  std::uint32_t jolietExtentSize = 0;
  std::uint32_t directoryNumber = 0;
  std::uint32_t dataStart = 0;
  std::int16_t level = 0;

  bool isFile() const { return kind < 2; }
  // Logical path of a folder: parentPath, name and a backslash.
  std::string folderPath() const { return parentPath + name + "\\"; }
};

inline constexpr std::uint32_t kIsoFirstLayoutSector = 20;
inline constexpr std::uint32_t kUdfFirstLayoutSector = 257;
inline constexpr std::uint32_t kChunkSize = 32768;

class ImageBuilder {
 public:
  ImageBuilder();
  virtual ~ImageBuilder();

  // Part of the build's road: 1, or 0x31001, 0x31002, 0x31003, 0x31007 or 0.
  std::int32_t BuildImage();
  std::uint32_t ComputeFileTotals();
  // 1 on success, 0 when the list cannot be opened or is damaged.
  std::int32_t ReadFileList(const std::string& path);

  // Image file writing.
  bool OpenImage(const std::string& path);
  void CloseImage();
  void WriteBlock(const void* buffer, std::uint32_t length);
  std::int32_t WriteFileData();
  // Sequential write at the image's current position.
  void WriteImage(const void* buffer, std::size_t length);
  void WriteZeros(std::uint64_t length);

  // ISO 9660 and Joliet hierarchy (pass: 1 compute, 0 write).
  void LayOutNameSpace(int pass, int joliet);
  void BuildPathTables(int pass, int joliet);
  void BuildPathTable(int pass, int littleEndian, int joliet);
  void BuildDirectories(int pass, int joliet);
  void BuildDirectoryExtent(std::uint32_t folderIndex, int pass, int joliet);

  // UDF file structure.
  std::int32_t BuildUdfFileStructure(int pass);
  void WriteFileSetDescriptor();
  void WriteFileSetTerminator();
  void LayoutUdfFolder(std::uint32_t index, int pass);
  void LayoutUdfChildren(std::uint32_t folderIndex, int pass);
  void WriteUdfFileEntry(std::uint32_t index, int pass);
  void WriteUdfIdentifiers(std::uint32_t folderIndex, int pass);
  void FinishTagBySize(void* descriptor, std::uint32_t size);

  std::uint32_t volumeSpaceSize = 0;
  std::uint32_t isoPathTableSize = 0;
  std::uint32_t jolietPathTableSize = 0;
  std::uint32_t jolietLPathTableSector = 0;
  std::uint32_t isoLPathTableSector = 0;
  std::uint32_t jolietMPathTableSector = 0;
  std::uint32_t isoMPathTableSector = 0;
  std::uint32_t jolietRootSector = 0;
  std::uint32_t isoRootSector = 0;
  std::uint32_t isoRootSize = 0;
  std::uint32_t jolietRootSize = 0;
  std::uint32_t udfPartitionStart = 0;
  std::uint32_t fileCount = 0;
  std::uint32_t folderCount = 0;
  std::uint32_t progressRange = 0;
  std::uint32_t totalFileSectors = 0;
  std::uint32_t currentSector = 0;
  std::string volumeName;
  CFile64 image;
  std::int32_t entryCount = 0;
  std::uint32_t fileAreaStartBlock = 0;
  std::uint32_t fileAreaStart = 0;
  std::uint32_t currentBlock = 0;
  std::vector<ImageEntry> entries;

  // The image path as OpenImage resolved it.
  const std::string& resolvedImagePath() const { return resolvedImagePath_; }

 private:
  void IndexTree();
  void FlushImage();
  std::uint32_t CopyFile(ImageEntry& entry, std::int32_t& result);

  std::string resolvedImagePath_;
  int imageOpenError_ = 0;
  // Children of each folder in table order, and the first folder of each
  // logical path: built once from the list instead of a scan per folder.
  std::vector<std::vector<std::uint32_t>> children_;
  std::vector<std::int64_t> parentOf_;  // -1: no folder holds the entry
  std::vector<std::uint8_t> writeBuffer_;
};

// Next UDF unique ID; 16 when the library is loaded, never reset.
extern std::uint32_t nextUniqueId;

}  // namespace corvane
