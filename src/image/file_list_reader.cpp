// Reading the file list back into the builder's entries.
#include <cstring>

#include "api/hooks.h"
#include "api/status.h"
#include "image/image_builder.h"
#include "platform/platform.h"
#include "source/file_table.h"

namespace corvane {

namespace {

// Bounds-checked reader over the list's bytes.
class ListCursor {
 public:
  ListCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Take(std::size_t n, const std::uint8_t*& out) {
    // This compares n with the bytes left instead of computing pos_ + n, so it cannot overflow for
    // any n. On failure neither out nor the position changes.
    if (size_ - pos_ < n) return false;
    out = data_ + pos_;
    pos_ += n;
    return true;
  }
  bool U8(std::uint8_t& v) {
    const std::uint8_t* p;
    if (!Take(1, p)) return false;
    v = p[0];
    return true;
  }
  bool U16(std::uint16_t& v) {
    const std::uint8_t* p;
    if (!Take(2, p)) return false;
    // Fields are little-endian: the bytes 0x34, 0x12 give 0x1234.
    v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
  }
  bool U32(std::uint32_t& v) {
    const std::uint8_t* p;
    if (!Take(4, p)) return false;
    v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return true;
  }
  // Reads a 16-bit byte count and then that many bytes. length keeps the stored count even when
  // the text is cut at a zero byte, so it can exceed text.size().
  bool Text(std::string& text, std::int16_t& length) {
    std::uint16_t n;
    const std::uint8_t* p;
    if (!U16(n) || n > kMaxText || !Take(n, p)) return false;
    length = static_cast<std::int16_t>(n);
    std::size_t used = 0;
    while (used < n && p[used] != 0) ++used;  // cut at the first zero byte
    text.assign(reinterpret_cast<const char*>(p), used);
    return true;
  }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The smallest record is 21 bytes: three 2-byte text lengths with empty texts (6), kind (1), level
// (2), and size, date and time (12).
constexpr std::size_t kMinRecord = 21;

// Accepts every kind up to kHiddenFolder, plus kRoot.
bool ValidKind(std::uint8_t k) { return k <= kind::kHiddenFolder || k == kind::kRoot; }

}  // namespace

std::int32_t ImageBuilder::ReadFileList(const std::string& pathIn) {
  // A relative list path is resolved against the executable's folder.
  std::string path = platform::IsRelativePath(pathIn) ? platform::ExecutableFolder() + pathIn : pathIn;
  CFile64 file;
  FileOpenError error;
  if (!file.Open(path, platform::kAccessRead, platform::kShareReadWrite, platform::Creation::kOpenExisting, &error)) {
    TraceHook("[---ERROR---] - File Open Error : %s ( Error Code : %d )", path.c_str(), error.osError);
    ErrorHook(code::kOpenError, path.c_str());
    return 0;
  }
  std::vector<std::uint8_t> data;
  try {
    std::uint64_t length = file.GetLength();
    // Records are at least 21 bytes and the count is a signed 32-bit number.
    if (length > 4 + kMinRecord * 0x7FFFFFFFull || length > SIZE_MAX) {
      TraceHook("[---ERROR---] - File List Damaged : %s", path.c_str());
      return 0;
    }
    data.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    while (got < data.size()) {
      // Read takes a 32-bit count, so the file is read at most 1 GiB at a time. A zero read stops
      // the loop early, and the data is trimmed to what arrived.
      auto want = static_cast<std::uint32_t>(std::min<std::size_t>(data.size() - got, 1u << 30));
      std::uint32_t n = file.Read(data.data() + got, want);
      if (n == 0) break;
      got += n;
    }
    data.resize(got);
    file.Close();
  } catch (const platform::FileError& e) {
    TraceHook("[---ERROR---] - File List Read Error : %s ( Error Code : %d )", path.c_str(), e.osError());
    return 0;
  }

  ListCursor cursor(data.data(), data.size());
  std::uint32_t count = 0;
  // The count must fit in the bytes left at 21 bytes per record, so a damaged count cannot size
  // the list beyond the data: 100 bytes after the count allow at most 4 records.
  bool ok = cursor.U32(count) && count >= 1 && count <= 0x7FFFFFFF && count <= cursor.remaining() / kMinRecord;
  std::vector<ImageEntry> list;
  if (ok) list.resize(count);
  for (std::uint32_t i = 0; ok && i < count; ++i) {
    ImageEntry& e = list[i];
    std::uint16_t level = 0;
    std::uint32_t size = 0, date = 0, time = 0;
    ok = cursor.Text(e.sourcePath, e.sourcePathLength) && cursor.Text(e.parentPath, e.parentPathLength) &&
         cursor.Text(e.name, e.nameLength) && cursor.U8(e.kind) && cursor.U16(level) && cursor.U32(size) &&
         cursor.U32(date) && cursor.U32(time) && ValidKind(e.kind);
    // The root comes first and only there: the layout depends on it.
    ok = ok && ((i == 0) == (e.kind == kind::kRoot));
    // These assignments run even after a failure; the list is then dropped, so the values do not
    // matter.
    e.level = static_cast<std::int16_t>(level);
    e.size = size;
    e.date = static_cast<std::int32_t>(date);
    e.time = static_cast<std::int32_t>(time);
  }
  if (!ok) {
    TraceHook("[---ERROR---] - File List Damaged : %s", path.c_str());
    return 0;
  }
  // entries and entryCount change only here, so any failed read leaves the previous list in place.
  entries = std::move(list);
  entryCount = static_cast<std::int32_t>(count);
  return 1;
}

}  // namespace corvane
