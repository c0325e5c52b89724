// Platform services used by the library: file handles, folder listing, item
// lookup, local time, the executable's folder and the code-page conversion.
// Everything above this layer is portable; one implementation per platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::platform {

// ---- File handles ---------------------------------------------------------

using FileHandle = std::intptr_t;
inline constexpr FileHandle kInvalidHandle = -1;

enum Access : unsigned { kAccessRead = 1, kAccessWrite = 2, kAccessReadWrite = 3 };
enum Share : unsigned { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareReadWrite = 3 };
enum class Creation { kCreateNew, kCreateAlways, kOpenExisting, kOpenAlways, kTruncateExisting };
enum class FileType { kUnknown, kDisk, kChar, kPipe };

// The last error number of the calling thread (errno or GetLastError).
int LastError();
// File error cause (FileError::Cause) of an error number.
int ClassifyFileError(int error);
// A short text for an error number ("permission denied").
std::string ErrorText(int error);

FileHandle OpenFile(const std::string& path, unsigned access, unsigned share, Creation creation);
bool ReadFile(FileHandle h, void* buffer, std::uint32_t count, std::uint32_t* done);
bool WriteFile(FileHandle h, const void* buffer, std::uint32_t count, std::uint32_t* done);
// Moves to an absolute position; returns the new position or -1.
std::int64_t SetFilePosition(FileHandle h, std::int64_t position);
std::int64_t GetFilePosition(FileHandle h);
std::int64_t GetFileLength(FileHandle h);
bool SetEndOfFile(FileHandle h);
bool FlushFile(FileHandle h);
FileHandle DuplicateFile(FileHandle h);
bool LockFileRange(FileHandle h, std::uint64_t position, std::uint64_t count);
bool UnlockFileRange(FileHandle h, std::uint64_t position, std::uint64_t count);
FileType GetHandleType(FileHandle h);
bool CloseFile(FileHandle h);
bool DeleteFileAt(const std::string& path);

// ---- Paths -----------------------------------------------------------------

// Separator of source paths on this platform.
extern const char kPathSeparator;
// True when the byte ends a path component (the separator, and on Windows also '/').
bool IsPathSeparator(char c);
// True when a path must be resolved against a base folder.
bool IsRelativePath(const std::string& path);
// True when c is the first byte of a two-byte character of the system code page.
bool IsLeadByte(char c);
// Folder of the running executable, ending in the separator; empty when unknown.
std::string ExecutableFolder();

// ---- Folder listing and item lookup ----------------------------------------

struct ListedItem {
  std::string name;
  bool isFolder = false;
};

// Lists one folder. "." and ".." come first (as the platform's own listing
// yields them), then the items in file-system order.
class FolderListing {
 public:
  FolderListing();
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;
  // folder: the folder's path, with or without a trailing separator.
  bool Open(const std::string& folder);
  bool Next(ListedItem& item);

 private:
  struct State;
  State* state_;
};

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

enum class ItemType { kFile, kFolder, kFolderLink, kOther };

struct ItemInfo {
  ItemType type = ItemType::kOther;
  bool hidden = false;
  std::uint64_t size = 0;
  LocalTime lastWrite;  // all zero when the platform cannot convert the time
};

// Looks one item up by its full path; false when it does not exist.
bool LookupItem(const std::string& path, ItemInfo& info);

// ---- Time ------------------------------------------------------------------

LocalTime CurrentLocalTime();
// Fixes the clock of every later CurrentLocalTime call to the given moment
// (seconds since 1970-01-01 UTC), or restores the real clock with nullopt.
void SetClockOverride(std::optional<std::int64_t> epochSeconds);
// The fixed moment, when one is set.
std::optional<std::int64_t> ClockOverride();
// Seconds since 1970 of a local calendar time; nullopt when invalid.
std::optional<std::int64_t> LocalToEpoch(const LocalTime& t);

// ---- Text ------------------------------------------------------------------

// Converts a zero-terminated string of the system code page to UTF-16 units,
// at most maxUnits of them; returns the unit count, 0 when the result does
// not fit or the text cannot be converted.
std::size_t MultiByteToUtf16(const char* text, char16_t* out, std::size_t maxUnits);

}  // namespace corvane::platform
