// The in-memory table of scanned items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

inline constexpr std::size_t kTextField = 260;  // 259 bytes and a terminating zero
inline constexpr std::size_t kMaxText = kTextField - 1;

namespace kind {
inline constexpr std::uint8_t kFile = 0;
inline constexpr std::uint8_t kHiddenFile = 1;
inline constexpr std::uint8_t kFolder = 2;
inline constexpr std::uint8_t kHiddenFolder = 3;
inline constexpr std::uint8_t kRoot = 0xFF;
inline constexpr bool IsFile(std::uint8_t k) { return k < kFolder; }
}  // namespace kind

inline constexpr const char* kRootName = "Root";

#pragma pack(push, 1)
struct FileTableEntry {
  char sourcePath[kTextField];
  char parentPath[kTextField];
  char name[kTextField];
  std::int16_t sourcePathLength;
  std::int16_t parentPathLength;
  std::int16_t nameLength;
  std::uint8_t kind;
  std::int32_t date;  // yyyymmdd, local time
  std::int32_t time;  // hhmmss, local time
  std::uint32_t size;  // low 32 bits
  std::int16_t level;
  std::uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(FileTableEntry) == 805);
static_assert(offsetof(FileTableEntry, sourcePathLength) == 780);
static_assert(offsetof(FileTableEntry, kind) == 786);
static_assert(offsetof(FileTableEntry, level) == 799);

// An item that the image formats cannot hold, found while scanning.
struct UnsupportedItem {
  std::string path;
  std::string reason;
};

class FileTable {
 public:
  // A new table holding only the root entry.
  void CreateRootEntry();
  // Adds n zeroed slots.
  void ReserveEntries(std::int32_t n);
  // Fills the next slot; returns its index. isFile: nonzero file, 0 folder.
  std::int32_t AddEntry(const std::string& sourcePath, const std::string& parentPath, const std::string& name,
                        int isFile);
  void Release();

  std::int32_t slotCount() const { return static_cast<std::int32_t>(slots_.size()); }
  std::int32_t nextSlot() const { return nextSlot_; }
  FileTableEntry* entries() { return slots_.data(); }
  const FileTableEntry* entries() const { return slots_.data(); }
  FileTableEntry& operator[](std::int32_t i) { return slots_[static_cast<std::size_t>(i)]; }
  const FileTableEntry& operator[](std::int32_t i) const { return slots_[static_cast<std::size_t>(i)]; }

  // The first item found that cannot be recorded faithfully.
  const std::optional<UnsupportedItem>& unsupported() const { return unsupported_; }
  void NoteUnsupported(const std::string& path, const std::string& reason);

 private:
  std::vector<FileTableEntry> slots_;
  std::int32_t nextSlot_ = 0;
  std::optional<UnsupportedItem> unsupported_;
};

// Number of backslashes of a logical path from its second character on; a
// double-byte character counts as one character.
std::int16_t CountLevel(const std::string& logicalPath);

// yyyymmdd and hhmmss integers of a local time.
std::int32_t DateInteger(int year, int month, int day);
std::int32_t TimeInteger(int hour, int minute, int second);

}  // namespace corvane
