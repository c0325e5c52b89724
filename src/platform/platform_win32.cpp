// Win32 implementation of the platform services.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

#include "platform/file_error.h"
#include "platform/platform.h"

namespace corvane::platform {

const char kPathSeparator = '\\';

static HANDLE AsHandle(FileHandle h) { return reinterpret_cast<HANDLE>(h); }

int LastError() { return static_cast<int>(::GetLastError()); }

// FormatMessageA gives the system text with language 0, the default search order; trailing line
// breaks, spaces and full stops go and the first capital is lowered, so "Access is denied."
// becomes "access is denied". A number without text gives "error N".
std::string ErrorText(int error) {
  char buffer[512] = {};
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(error), 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(error);
  if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

int ClassifyFileError(int error) {
  switch (error) {
    case 0: return FileError::kNone;
    case ERROR_FILE_NOT_FOUND: return FileError::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return FileError::kBadPath;
    case ERROR_TOO_MANY_OPEN_FILES: return FileError::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return FileError::kAccessDenied;
    case ERROR_INVALID_HANDLE: return FileError::kInvalidFile;
    case ERROR_CURRENT_DIRECTORY: return FileError::kRemoveCurrentDir;
    case ERROR_CANNOT_MAKE: return FileError::kDirectoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return FileError::kBadSeek;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return FileError::kHardIo;
    case ERROR_SHARING_VIOLATION: return FileError::kSharingViolation;
    case ERROR_LOCK_VIOLATION: return FileError::kLockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileError::kDiskFull;
    case ERROR_HANDLE_EOF: return FileError::kEndOfFile;
    default: return FileError::kGeneric;
  }
}

FileHandle OpenFile(const std::string& path, unsigned access, unsigned share, Creation creation) {
  DWORD desired = 0;
  if (access & kAccessRead) desired |= GENERIC_READ;
  if (access & kAccessWrite) desired |= GENERIC_WRITE;
  DWORD shareMode = 0;
  // Share bits map one to one, and the system itself refuses a later opener whose access this
  // handle did not admit, so kShareNone is enforced here.
  if (share & kShareRead) shareMode |= FILE_SHARE_READ;
  if (share & kShareWrite) shareMode |= FILE_SHARE_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (creation) {
    case Creation::kCreateNew: disposition = CREATE_NEW; break;
    case Creation::kCreateAlways: disposition = CREATE_ALWAYS; break;
    case Creation::kOpenExisting: disposition = OPEN_EXISTING; break;
    case Creation::kOpenAlways: disposition = OPEN_ALWAYS; break;
    case Creation::kTruncateExisting: disposition = TRUNCATE_EXISTING; break;
  }
  HANDLE h = ::CreateFileA(path.c_str(), desired, shareMode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kInvalidHandle : reinterpret_cast<FileHandle>(h);
}

bool ReadFile(FileHandle h, void* buffer, std::uint32_t count, std::uint32_t* done) {
  DWORD n = 0;
  // On a synchronous handle, end of file reads as success with 0 bytes; done is set even when the
  // call fails.
  BOOL ok = ::ReadFile(AsHandle(h), buffer, count, &n, nullptr);
  *done = n;
  return ok != FALSE;
}

bool WriteFile(FileHandle h, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  DWORD n = 0;
  // done is filled on failure too, so a caller learns how much went out before the error.
  BOOL ok = ::WriteFile(AsHandle(h), buffer, count, &n, nullptr);
  *done = n;
  return ok != FALSE;
}

std::int64_t SetFilePosition(FileHandle h, std::int64_t position) {
  LARGE_INTEGER target, result;
  target.QuadPart = position;
  if (!::SetFilePointerEx(AsHandle(h), target, &result, FILE_BEGIN)) return -1;
  return result.QuadPart;
}

std::int64_t GetFilePosition(FileHandle h) {
  LARGE_INTEGER zero, result;
  zero.QuadPart = 0;
  if (!::SetFilePointerEx(AsHandle(h), zero, &result, FILE_CURRENT)) return -1;
  return result.QuadPart;
}

std::int64_t GetFileLength(FileHandle h) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(AsHandle(h), &size)) return -1;
  return size.QuadPart;
}

// The file ends at the current file pointer, cut or extended to it.
bool SetEndOfFile(FileHandle h) { return ::SetEndOfFile(AsHandle(h)) != FALSE; }

bool FlushFile(FileHandle h) { return ::FlushFileBuffers(AsHandle(h)) != FALSE; }

FileHandle DuplicateFile(FileHandle h) {
  HANDLE copy = nullptr;
  // The copy lives in this process, has the same access, is not inheritable, and refers to the
  // same open file, so both share one file pointer.
  if (!::DuplicateHandle(::GetCurrentProcess(), AsHandle(h), ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    return kInvalidHandle;
  return reinterpret_cast<FileHandle>(copy);
}

bool LockFileRange(FileHandle h, std::uint64_t position, std::uint64_t count) {
  // 64-bit values go as low and high DWORDs: position 0x100000000 passes low 0, high 1. LockFile
  // fails at once on a conflict, and reads and writes through other handles in the range are
  // refused by the system.
  return ::LockFile(AsHandle(h), static_cast<DWORD>(position), static_cast<DWORD>(position >> 32),
                    static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)) != FALSE;
}

bool UnlockFileRange(FileHandle h, std::uint64_t position, std::uint64_t count) {
  return ::UnlockFile(AsHandle(h), static_cast<DWORD>(position), static_cast<DWORD>(position >> 32),
                      static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)) != FALSE;
}

FileType GetHandleType(FileHandle h) {
  switch (::GetFileType(AsHandle(h))) {
    case FILE_TYPE_DISK: return FileType::kDisk;
    case FILE_TYPE_CHAR: return FileType::kChar;
    case FILE_TYPE_PIPE: return FileType::kPipe;
    default: return FileType::kUnknown;
  }
}

bool CloseFile(FileHandle h) { return ::CloseHandle(AsHandle(h)) != FALSE; }

bool DeleteFileAt(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// A path without a drive designator is relative to the executable's folder.
bool IsRelativePath(const std::string& path) { return path.find(':') == std::string::npos; }

// Asks about the system ANSI code page, where a trail byte may equal the backslash.
bool IsLeadByte(char c) { return ::IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE; }

// Byte index of the last separator, a double-byte character counting as one.
static std::size_t LastSeparator(const std::string& path) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A trail byte is skipped unseen, since in double-byte code pages it can hold the value of
    // '\\'; only the backslash counts as a separator here, not '/'.
    if (IsLeadByte(path[i])) {
      ++i;
      continue;
    }
    if (path[i] == '\\') last = i;
  }
  return last;
}

std::string ExecutableFolder() {
  char buffer[MAX_PATH + 1] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  // A return of MAX_PATH or more means the name was cut short, and 0 means failure; both give an
  // empty folder.
  if (n == 0 || n >= MAX_PATH) return {};
  std::string path(buffer, n);
  std::size_t cut = LastSeparator(path);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// ---- Listing ----------------------------------------------------------------

struct FolderListing::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data {};
  // True while the entry fetched by Open has not yet been returned by Next.
  bool pending = false;
};

FolderListing::FolderListing() : state_(new State) {}

FolderListing::~FolderListing() {
  if (state_->find != INVALID_HANDLE_VALUE) ::FindClose(state_->find);
  delete state_;
}

bool FolderListing::Open(const std::string& folder) {
  if (state_->find != INVALID_HANDLE_VALUE) ::FindClose(state_->find);
  std::string pattern = folder;
  // A separator and "*.*" are added, so "C:\data" becomes "C:\data\*.*", which matches every name
  // including ones without a dot.
  if (pattern.empty() || !IsPathSeparator(pattern.back())) pattern += '\\';
  pattern += "*.*";
  state_->find = ::FindFirstFileA(pattern.c_str(), &state_->data);
  // FindFirstFileA already fetched the first entry, so the first Next returns it without calling
  // FindNextFileA.
  state_->pending = state_->find != INVALID_HANDLE_VALUE;
  return state_->pending;
}

bool FolderListing::Next(ListedItem& item) {
  if (state_->find == INVALID_HANDLE_VALUE) return false;
  if (!state_->pending && !::FindNextFileA(state_->find, &state_->data)) return false;
  state_->pending = false;
  item.name = state_->data.cFileName;
  item.isFolder = (state_->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

static LocalTime FromFileTime(const FILETIME& utc) {
  LocalTime lt;
  FILETIME local;
  SYSTEMTIME st;
  // UTC goes to local file time, then to calendar fields; if either step fails every field stays
  // zero.
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st)) return lt;
  lt.year = st.wYear;
  lt.month = st.wMonth;
  lt.day = st.wDay;
  lt.hour = st.wHour;
  lt.minute = st.wMinute;
  lt.second = st.wSecond;
  return lt;
}

bool LookupItem(const std::string& path, ItemInfo& info) {
  info = ItemInfo {};
  std::string p = path;
  while (p.size() > 3 && IsPathSeparator(p.back())) p.pop_back();
  WIN32_FIND_DATAA data;
  // Without wildcards FindFirstFileA finds the item itself, giving attributes, size and time in
  // one call; the search handle is closed straight away.
  HANDLE find = ::FindFirstFileA(p.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Anything that is not a folder counts as a file, so kOther never comes from this function.
  info.type = folder ? (reparse ? ItemType::kFolderLink : ItemType::kFolder) : ItemType::kFile;
  info.hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  // The size comes in two 32-bit halves: high 1, low 0 gives 4294967296 bytes.
  info.size = folder ? 0 : (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.lastWrite = FromFileTime(data.ftLastWriteTime);
  return true;
}

// ---- Time --------------------------------------------------------------------

static constexpr std::int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970, 100 ns units

LocalTime CurrentLocalTime() {
  if (auto fixed = ClockOverride()) {
    // Seconds become 100 ns ticks since 1601: second 0 of 1970 gives exactly kEpochDifference. The
    // tick count is split into the two DWORD halves of a FILETIME.
    std::int64_t ticks = *fixed * 10000000LL + kEpochDifference;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return FromFileTime(ft);
  }
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return LocalTime {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

std::optional<std::int64_t> LocalToEpoch(const LocalTime& t) {
  SYSTEMTIME st {};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  FILETIME local, utc;
  // SystemTimeToFileTime rejects out-of-range fields such as month 13, which gives nullopt; the
  // local file time is then shifted to UTC.
  if (!::SystemTimeToFileTime(&st, &local) || !::LocalFileTimeToFileTime(&local, &utc)) return std::nullopt;
  std::int64_t ticks = (static_cast<std::int64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
  return (ticks - kEpochDifference) / 10000000LL;
}

// ---- Text: the system ANSI code page -------------------------------------------

std::size_t MultiByteToUtf16(const char* text, char16_t* out, std::size_t maxUnits) {
  // An empty text returns 0, the same as a failed conversion.
  if (!*text) return 0;
  // One unit more than maxUnits holds the terminating zero that length -1 makes the call write.
  std::vector<wchar_t> work(maxUnits + 1, L'\0');
  int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, work.data(), static_cast<int>(work.size()));
  // n counts that zero: "abc" gives 4 and 3 units. A result too long for the buffer makes the call
  // fail with 0.
  if (n <= 1) return 0;
  auto units = static_cast<std::size_t>(n - 1);  // without the terminating zero
  if (units > maxUnits) return 0;
  // wchar_t is 16 bits on Windows, so each unit copies over unchanged.
  for (std::size_t i = 0; i < units; ++i) out[i] = static_cast<char16_t>(work[i]);
  return units;
}

}  // namespace corvane::platform
