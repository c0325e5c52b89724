// POSIX implementation of the platform services.
//
// What POSIX cannot express: the sharing argument of OpenFile. Windows refuses
// a second opener that the first one did not admit; POSIX has no such rule.
// An exclusive writer here takes an advisory flock, which only other openers
// that ask for a lock respect. Byte-range locks are advisory fcntl locks for
// the same reason.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <type_traits>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/file_error.h"
#include "platform/platform.h"

namespace corvane::platform {

const char kPathSeparator = '/';

int LastError() { return errno; }

// Both strerror_r variants are handled: XSI returns int and fills the buffer, GNU returns a char
// pointer, so the lambda picks its branch at compile time from the return type.
std::string ErrorText(int error) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  auto pick = [&](auto result) -> std::string {
    if constexpr (std::is_same_v<decltype(result), char*>) {
      return result ? result : "unknown error";
    } else {
      return result == 0 ? buffer : "unknown error";
    }
  };
  std::string text = pick(strerror_r(error, buffer, sizeof buffer));
  // Only the first letter is lowered, so "Permission denied" becomes "permission denied" and can
  // follow "name: " in a FileError message.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

FileHandle OpenFile(const std::string& path, unsigned access, unsigned share, Creation creation) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts. Access 3 gives O_RDWR, 2
  // gives O_WRONLY, and 1 or 0 give O_RDONLY.
  int flags = O_CLOEXEC;
  if ((access & kAccessReadWrite) == kAccessReadWrite)
    flags |= O_RDWR;
  else if (access & kAccessWrite)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  switch (creation) {
    case Creation::kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case Creation::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case Creation::kOpenExisting: break;
    case Creation::kOpenAlways: flags |= O_CREAT; break;
    case Creation::kTruncateExisting: flags |= O_TRUNC; break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return kInvalidHandle;
  struct stat st;
  // POSIX lets a directory be opened read-only, so a directory is closed here and reported as
  // EISDIR, which ClassifyFileError files under kGeneric.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return kInvalidHandle;
  }
  // Only an exclusive writer locks, without waiting: a flock held elsewhere fails with
  // EWOULDBLOCK, mapped to kSharingViolation. errno is saved across close so the caller still sees
  // that cause.
  if (share == kShareNone && (access & kAccessWrite)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      errno = e;
      return kInvalidHandle;
    }
  }
  return fd;
}

bool ReadFile(FileHandle h, void* buffer, std::uint32_t count, std::uint32_t* done) {
  ssize_t n;
  do {
    n = ::read(static_cast<int>(h), buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    *done = 0;
    return false;
  }
  *done = static_cast<std::uint32_t>(n);
  return true;
}

bool WriteFile(FileHandle h, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  // Like the Windows call, one request writes everything unless an error
  // stops it; a partial count with success means the device is full.
  const char* p = static_cast<const char*>(buffer);
  std::uint32_t total = 0;
  while (total < count) {
    ssize_t n = ::write(static_cast<int>(h), p + total, count - total);
    // ENOSPC after some bytes ends with success and a short count; with nothing written it fails
    // and classifies as kDiskFull. Example: count 4096, first write 1024, then ENOSPC gives done
    // 1024 and true.
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC && total > 0) break;
      *done = total;
      return false;
    }
    if (n == 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  *done = total;
  if (count == 0) {
    // A zero-byte write still checks the handle.
    if (::fcntl(static_cast<int>(h), F_GETFL) < 0) return false;
  }
  return true;
}

std::int64_t SetFilePosition(FileHandle h, std::int64_t position) {
  off_t r = ::lseek(static_cast<int>(h), static_cast<off_t>(position), SEEK_SET);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t GetFilePosition(FileHandle h) {
  off_t r = ::lseek(static_cast<int>(h), 0, SEEK_CUR);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t GetFileLength(FileHandle h) {
  struct stat st;
  if (::fstat(static_cast<int>(h), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool SetEndOfFile(FileHandle h) {
  // The file is cut, or extended with zeros, to the current position, as the Windows call ends the
  // file at the file pointer.
  off_t pos = ::lseek(static_cast<int>(h), 0, SEEK_CUR);
  if (pos < 0) return false;
  return ::ftruncate(static_cast<int>(h), pos) == 0;
}

bool FlushFile(FileHandle h) { return ::fsync(static_cast<int>(h)) == 0; }

FileHandle DuplicateFile(FileHandle h) {
  // The new descriptor is the lowest free one, close-on-exec, and shares its file position with h.
  int fd = ::fcntl(static_cast<int>(h), F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? kInvalidHandle : fd;
}

// F_SETLK never waits: a conflicting lock makes it fail at once. A count of 0 under fcntl covers
// from the position to any end of the file.
static bool RangeLock(FileHandle h, std::uint64_t position, std::uint64_t count, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(position);
  fl.l_len = static_cast<off_t>(count);
  return ::fcntl(static_cast<int>(h), F_SETLK, &fl) == 0;
}

bool LockFileRange(FileHandle h, std::uint64_t position, std::uint64_t count) {
  int flags = ::fcntl(static_cast<int>(h), F_GETFL);
  if (flags < 0) return false;
  // fcntl allows a read lock only on a readable descriptor and a write lock only on a writable
  // one, so the lock type follows the open mode.
  short type = (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
  return RangeLock(h, position, count, type);
}

bool UnlockFileRange(FileHandle h, std::uint64_t position, std::uint64_t count) {
  return RangeLock(h, position, count, F_UNLCK);
}

FileType GetHandleType(FileHandle h) {
  struct stat st;
  if (::fstat(static_cast<int>(h), &st) != 0) return FileType::kUnknown;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return FileType::kDisk;
  if (S_ISCHR(st.st_mode)) return FileType::kChar;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FileType::kPipe;
  return FileType::kUnknown;
}

bool CloseFile(FileHandle h) { return ::close(static_cast<int>(h)) == 0; }

bool DeleteFileAt(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// EINVAL counts as a bad seek because lseek reports a negative target with it. kRemoveCurrentDir,
// kDirectoryFull and kEndOfFile never come from this switch.
int ClassifyFileError(int osError) {
    switch (osError) {
    case 0: return FileError::kNone;
    case ENOENT: return FileError::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return FileError::kBadPath;
    case EMFILE:
    case ENFILE: return FileError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return FileError::kAccessDenied;
    case EBADF: return FileError::kInvalidFile;
    case ESPIPE:
    case EINVAL: return FileError::kBadSeek;
    case EIO: return FileError::kHardIo;
    case EBUSY:
    case EWOULDBLOCK: return FileError::kSharingViolation;
    case ENOLCK: return FileError::kLockViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return FileError::kDiskFull;
    default: return FileError::kGeneric;
  }
}

bool IsPathSeparator(char c) { return c == '/'; }

bool IsRelativePath(const std::string& path) { return path.empty() || path[0] != '/'; }

bool IsLeadByte(char) { return false; }  // UTF-8 never hides a separator byte

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink adds no terminating zero, so its returned length builds the string; where
  // /proc/self/exe is absent the folder is empty.
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  auto cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// ---- Listing ----------------------------------------------------------------

struct FolderListing::State {
  DIR* dir = nullptr;
  std::string folder;
  // Counts the synthesized "." and ".." entries already returned, 0 to 2.
  int dotsYielded = 0;
};

FolderListing::FolderListing() : state_(new State) {}

FolderListing::~FolderListing() {
  if (state_->dir) ::closedir(state_->dir);
  delete state_;
}

bool FolderListing::Open(const std::string& folder) {
  if (state_->dir) ::closedir(state_->dir);
  state_->dir = ::opendir(folder.empty() ? "." : folder.c_str());
  state_->folder = folder;
  if (!state_->folder.empty() && state_->folder.back() != '/') state_->folder += '/';
  state_->dotsYielded = 0;
  return state_->dir != nullptr;
}

bool FolderListing::Next(ListedItem& item) {
  if (!state_->dir) return false;
  // The dots are made up here so they come first whatever order readdir uses; the real ones are
  // skipped below.
  if (state_->dotsYielded < 2) {
    item.name = state_->dotsYielded == 0 ? "." : "..";
    item.isFolder = true;
    ++state_->dotsYielded;
    return true;
  }
  for (;;) {
    // errno is cleared so that, after Next returns false, a caller can tell the end of the folder
    // (errno 0) from a read error.
    errno = 0;
    dirent* e = ::readdir(state_->dir);
    if (!e) return false;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    item.name = e->d_name;
    // d_type saves a stat for plain folders and files; file systems that report DT_UNKNOWN fall
    // through to stat.
    if (e->d_type == DT_DIR) {
      item.isFolder = true;
    } else if (e->d_type == DT_REG) {
      item.isFolder = false;
    } else {
      // Links and unknown types: the listing reports what the item leads to.
      struct stat st;
      std::string full = state_->folder + e->d_name;
      // stat follows links, so a link to a folder lists as a folder; a dangling link or a failed
      // stat lists as a file.
      item.isFolder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return true;
  }
}

static LocalTime FromEpoch(std::time_t t) {
  LocalTime lt;
  std::tm tm {};
  if (!::localtime_r(&t, &tm)) return lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  return lt;
}

bool LookupItem(const std::string& path, ItemInfo& info) {
  info = ItemInfo {};
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat lst;
  if (::lstat(p.c_str(), &lst) != 0) return false;
  struct stat st;
  bool isLink = S_ISLNK(lst.st_mode);
  if (isLink) {
    if (::stat(p.c_str(), &st) != 0) {
      info.type = ItemType::kOther;  // dangling link
      st = lst;
    } else if (S_ISDIR(st.st_mode)) {
      info.type = ItemType::kFolderLink;
    } else if (S_ISREG(st.st_mode)) {
      info.type = ItemType::kFile;
    } else {
      info.type = ItemType::kOther;
    }
  } else {
    st = lst;
    info.type = S_ISDIR(st.st_mode) ? ItemType::kFolder
                : S_ISREG(st.st_mode) ? ItemType::kFile
                                      : ItemType::kOther;
  }
  auto slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // Hidden means a name beginning with a dot other than "." and "..": "/a/.cache" is hidden.
  info.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  // Only files report a size; a link to a file reports its target's size, folders and others 0.
  info.size = info.type == ItemType::kFile ? static_cast<std::uint64_t>(st.st_size) : 0;
  info.lastWrite = FromEpoch(st.st_mtime);
  return true;
}

// ---- Time --------------------------------------------------------------------

LocalTime CurrentLocalTime() {
  auto fixed = ClockOverride();
  std::time_t t = fixed ? static_cast<std::time_t>(*fixed) : std::time(nullptr);
  return FromEpoch(t);
}

std::optional<std::int64_t> LocalToEpoch(const LocalTime& t) {
  std::tm tm {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  std::time_t r = ::mktime(&tm);
  if (r == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime moves out-of-range fields into range, so day 30 of month 2 comes back as a day of month
  // 3; a changed year, month or day marks the input invalid.
  if (tm.tm_year != t.year - 1900 || tm.tm_mon != t.month - 1 || tm.tm_mday != t.day) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

// ---- Text: the system code page is UTF-8 ---------------------------------------

std::size_t MultiByteToUtf16(const char* text, char16_t* out, std::size_t maxUnits) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t units = 0;
  // put writes one code point, as a surrogate pair above 0xFFFF, and fails past maxUnits. Example:
  // U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
  auto put = [&](char32_t cp) -> bool {
    if (cp > 0xFFFF) {
      if (units + 2 > maxUnits) return false;
      cp -= 0x10000;
      out[units++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[units++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      if (units + 1 > maxUnits) return false;
      out[units++] = static_cast<char16_t>(cp);
    }
    return true;
  };
  while (*s) {
    unsigned char c = *s;
    int extra;
    char32_t cp;
    char32_t minimum;
    // The lead byte fixes the count of continuation bytes and the least code point that length may
    // carry; a stray continuation byte or 0xF8 and up is invalid.
    if (c < 0x80) { cp = c; extra = 0; minimum = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; minimum = 0x80; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; minimum = 0x800; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; minimum = 0x10000; }
    else { extra = -1; cp = 0; minimum = 0; }
    bool valid = extra >= 0;
    for (int i = 1; valid && i <= extra; ++i) {
      // A terminating zero fails the continuation test, so a sequence cut short by the end of the
      // text never reads past it.
      if ((s[i] & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Overlong forms (C0 80 gives 0, under the minimum 0x80), values above 0x10FFFF and surrogate
    // code points are rejected.
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    // Each invalid sequence becomes one U+FFFD and only its first byte is consumed, so decoding
    // resumes at the next byte.
    if (!valid) {
      // Running out of room fails the whole conversion with 0 rather than returning a cut string.
      if (!put(0xFFFD)) return 0;
      ++s;
      continue;
    }
    if (!put(cp)) return 0;
    s += extra + 1;
  }
  return units;
}

}  // namespace corvane::platform
