/*
 * Builds the in-memory table of scanned items. CreateRootEntry resets it to the single root entry,
 * and ReserveEntries adds empty slots. AddEntry fills the next slot from a source path, a logical
 * parent path and a name, and looks up the date, size and hidden state on disk. Slots at or beyond
 * nextSlot are allocated but unused. Items the image formats cannot hold are still recorded, each
 * text cut to 259 bytes, and the first such item is kept as the table's unsupported item.
 */
#include "source/file_table.h"

#include <cstring>

#include "platform/platform.h"

namespace corvane {

std::int32_t DateInteger(int year, int month, int day) { return year * 10000 + month * 100 + day; }
// Example: TimeInteger(9, 5, 7) is 90507.
std::int32_t TimeInteger(int hour, int minute, int second) { return hour * 10000 + minute * 100 + second; }

std::int16_t CountLevel(const std::string& logicalPath) {
  std::int16_t level = 0;
  for (std::size_t i = 0; i < logicalPath.size(); ++i) {
    if (platform::IsLeadByte(logicalPath[i])) {
      // The trail byte of a double-byte character is skipped, so it is never counted as a
      // backslash.
      ++i;
      continue;
    }
    // A backslash at index 0 is not counted: "Root\A\b" gives 2, "\A" gives 0.
    if (i > 0 && logicalPath[i] == '\\') ++level;
  }
  return level;
}

static void PutText(char (&field)[kTextField], std::int16_t& length, const std::string& text) {
  // Longer texts are cut to kMaxText bytes, which leaves room for the terminating zero in the
  // 260-byte field.
  std::size_t n = std::min(text.size(), kMaxText);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
  length = static_cast<std::int16_t>(n);
}

void FileTable::CreateRootEntry() {
  slots_.assign(1, FileTableEntry {});
  nextSlot_ = 1;
  // Starting over also clears any earlier unsupported item.
  unsupported_.reset();
  FileTableEntry& root = slots_[0];
  std::int16_t length = 0;
  // The root gets no source or parent path; both fields stay zero-filled with length 0.
  PutText(root.name, length, kRootName);
  root.nameLength = length;
  root.kind = kind::kRoot;
  root.level = 0;
  platform::LocalTime now = platform::CurrentLocalTime();
  root.date = DateInteger(now.year, now.month, now.day);
  root.time = TimeInteger(now.hour, now.minute, now.second);
}

void FileTable::ReserveEntries(std::int32_t n) {
  if (n > 0) slots_.resize(slots_.size() + static_cast<std::size_t>(n), FileTableEntry {});
}

void FileTable::Release() {
  // Swapping with an empty vector frees the slot memory, which clear() would keep. unsupported_ is
  // left as it is.
  std::vector<FileTableEntry>().swap(slots_);
  nextSlot_ = 0;
}

void FileTable::NoteUnsupported(const std::string& path, const std::string& reason) {
  // Only the first report is kept; later ones are dropped.
  if (!unsupported_) unsupported_ = UnsupportedItem {path, reason};
}

std::int32_t FileTable::AddEntry(const std::string& sourcePathIn, const std::string& parentPathIn,
                                 const std::string& nameIn, int isFile) {
  std::string sourcePath = sourcePathIn;
  std::string name = nameIn;
  std::string parentPath = parentPathIn;
  // A trailing separator is removed, unless the path is that single character.
  if (sourcePath.size() > 1 && platform::IsPathSeparator(sourcePath.back())) sourcePath.pop_back();
  if (!name.empty() && (name.back() == '\\' || platform::IsPathSeparator(name.back()))) name.pop_back();
  // The parent path always ends in one backslash, so parentPath + name is a logical path.
  if (parentPath.empty() || parentPath.back() != '\\') parentPath += '\\';

  // The folder changed between the passes: grow rather than write past the end.
  if (nextSlot_ >= slotCount()) slots_.resize(slots_.size() + slots_.size() / 2 + 16, FileTableEntry {});

  // Texts the record cannot hold, or that would break the logical paths.
  if (sourcePath.size() > kMaxText) NoteUnsupported(sourcePath, "path longer than 259 bytes");
  else if (name.size() > kMaxText) NoteUnsupported(sourcePath, "name longer than 259 bytes");
  else if (parentPath.size() + name.size() > kMaxText)
    NoteUnsupported(sourcePath, "logical path longer than 259 bytes");
  else if (name.find('\\') != std::string::npos) NoteUnsupported(sourcePath, "name contains a backslash");

  // The entry is recorded even when a check above failed, with texts over 259 bytes stored cut.
  // Only the first failing check of the else-if chain is reported.
  FileTableEntry& e = slots_[static_cast<std::size_t>(nextSlot_)];
  e = FileTableEntry {};
  std::int16_t length = 0;
  PutText(e.sourcePath, length, sourcePath);
  e.sourcePathLength = length;
  PutText(e.name, length, name);
  e.nameLength = length;
  PutText(e.parentPath, length, parentPath);
  e.parentPathLength = length;
  e.reserved = 0;
  e.level = CountLevel(parentPath + name);
  e.kind = isFile ? kind::kFile : kind::kFolder;

  platform::ItemInfo info;
  if (platform::LookupItem(sourcePath, info)) {
    const auto& t = info.lastWrite;
    // A zero year means there is no usable time, and date and time then stay 0. They also stay 0,
    // like the size, when the lookup fails.
    e.date = t.year ? DateInteger(t.year, t.month, t.day) : 0;
    e.time = t.year ? TimeInteger(t.hour, t.minute, t.second) : 0;
    // Only the low 32 bits of the size are kept; a file too large for that is reported below.
    e.size = static_cast<std::uint32_t>(info.size & 0xFFFFFFFFu);
    // Adding 1 turns kFile into kHiddenFile and kFolder into kHiddenFolder.
    if (info.hidden) e.kind = static_cast<std::uint8_t>(e.kind + 1);
    if (info.type == platform::ItemType::kOther)
      NoteUnsupported(sourcePath, "not a regular file or folder");
    else if (isFile && info.size > 0xFFFFFFFFull)
      NoteUnsupported(sourcePath, "file of 4 GiB or more");
  }
  // Returns the index of the filled slot, then moves on to the next slot.
  return nextSlot_++;
}

}  // namespace corvane
