/*
 * Orders the scanned table and writes it out as the file list. SortFileTable reorders the entries
 * within each level by comparing logical paths (parent path plus name) one component at a time.
 * WriteFileList sorts first, then writes a 4-byte count followed by one record per used slot,
 * level 0 first. The count is patched in once all records are known. Writing sorts the caller's
 * table in place, so afterwards the table's order matches the list.
 */
#include "source/file_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "source/file_table.h"

namespace corvane {

static std::string_view NextComponent(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size()) {
    // A lead byte and its trail byte are skipped together, so a trail byte equal to a backslash
    // does not split the component.
    if (platform::IsLeadByte(rest[i]) && i + 1 < rest.size()) {
      i += 2;
      continue;
    }
    if (rest[i] == '\\') break;
    ++i;
  }
  std::string_view component = rest.substr(0, i);
  // After the last component, rest becomes empty. A trailing backslash also leaves it empty, so
  // "a\" yields just "a".
  rest = i < rest.size() ? rest.substr(i + 1) : std::string_view();
  return component;
}

static unsigned char Fold(char c) {
  auto u = static_cast<unsigned char>(c);
  // Only ASCII A to Z are folded. Every other byte, including those of double-byte characters,
  // compares as it is.
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

static int CompareComponents(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A component that is a prefix of the other sorts first, e.g. "ab" before "abc".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Equal after folding (names differing only in letter case, possible on
  // case-sensitive file systems): the raw bytes decide, so that no two
  // entries compare equal and each folder's contents stay together.
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareLogicalPaths(std::string_view a, std::string_view b) {
  bool moreA = !a.empty(), moreB = !b.empty();
  while (moreA && moreB) {
    std::string_view ca = NextComponent(a), cb = NextComponent(b);
    if (int c = CompareComponents(ca, cb)) return c;
    moreA = !a.empty();
    moreB = !b.empty();
  }
  // The path that runs out first sorts first: "a\b" against "a" gives 1 after their equal first
  // components.
  if (moreA != moreB) return moreA ? 1 : -1;
  return 0;
}

static std::string LogicalPath(const FileTableEntry& e) {
  // The parent path keeps its trailing backslash, so parent "Root\A\" and name "b" join to
  // "Root\A\b".
  return std::string(e.parentPath, static_cast<std::size_t>(e.parentPathLength)) +
         std::string(e.name, static_cast<std::size_t>(e.nameLength));
}

void SortFileTable(FileTable& table) {
  // The slots of each level keep their positions; only the order of the
  // entries within one level changes. With a strict order (no two logical
  // paths compare equal) this is the order an exchange of every out-of-order
  // pair within a level leaves, reached in n log n.
  const std::int32_t n = table.nextSlot();
  std::vector<std::vector<std::int32_t>> slotsByLevel;
  for (std::int32_t i = 0; i < n; ++i) {
    // A negative level is grouped with level 0.
    auto level = static_cast<std::size_t>(std::max<std::int16_t>(table[i].level, 0));
    if (level >= slotsByLevel.size()) slotsByLevel.resize(level + 1);
    slotsByLevel[level].push_back(i);
  }
  for (const auto& slots : slotsByLevel) {
    if (slots.size() < 2) continue;
    std::vector<std::pair<std::string, FileTableEntry>> items;
    items.reserve(slots.size());
    // The entries are sorted as copies and written back into the same slot indices of their level,
    // so the slots of other levels stay untouched.
    for (std::int32_t s : slots) items.emplace_back(LogicalPath(table[s]), table[s]);
    std::stable_sort(items.begin(), items.end(), [](const auto& x, const auto& y) {
      return CompareLogicalPaths(x.first, y.first) < 0;
    });
    for (std::size_t k = 0; k < slots.size(); ++k) table[slots[k]] = items[k].second;
  }
}

static void Put16(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  // Low byte first: Put16(out, 300) appends 0x2C, then 0x01.
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

static void PutRecord(std::vector<std::uint8_t>& out, const FileTableEntry& e) {
  // Each text is a 16-bit length followed by that many bytes, with no terminator; name "ab"
  // becomes 02 00 'a' 'b'.
  auto text = [&](const char* s, std::int16_t length) {
    Put16(out, length);
    out.insert(out.end(), s, s + length);
  };
  text(e.sourcePath, e.sourcePathLength);
  text(e.parentPath, e.parentPathLength);
  text(e.name, e.nameLength);
  // After the three texts come the kind byte, the 16-bit level, then the 32-bit size, date and
  // time, all little-endian.
  out.push_back(e.kind);
  Put16(out, e.level);
  Put32(out, e.size);
  Put32(out, static_cast<std::uint32_t>(e.date));
  Put32(out, static_cast<std::uint32_t>(e.time));
}

bool WriteFileList(FileTable& table, const std::string& path, int* error) {
  platform::DeleteFileAt(path);
  platform::FileHandle h = platform::OpenFile(path, platform::kAccessWrite, platform::kShareNone,
                                              platform::Creation::kCreateAlways);
  if (h == platform::kInvalidHandle) {
    if (error) *error = platform::LastError();
    return false;
  }

  SortFileTable(table);
  // Four zero bytes hold the place of the record count, which is known only after the loop.
  std::vector<std::uint8_t> out(4, 0);
  std::uint32_t count = 0;
  std::int16_t deepest = 0;
  for (std::int32_t i = 0; i < table.nextSlot(); ++i) deepest = std::max(deepest, table[i].level);
  // Level 0 records come first, then each deeper level in turn, each in the slot order the sort
  // left. A level with no entries adds nothing.
  for (std::int16_t level = 0; level <= deepest; ++level) {
    for (std::int32_t i = 0; i < table.nextSlot(); ++i) {
      if (table[i].level != level) continue;
      PutRecord(out, table[i]);
      ++count;
    }
  }
  // The count is written over the placeholder in little-endian form.
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((count >> (8 * i)) & 0xFF);

  bool ok = true;
  std::size_t done = 0;
  while (ok && done < out.size()) {
    // Writes go in pieces of at most 1 GiB, so each length fits the 32-bit count of the platform
    // call.
    auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(out.size() - done, 1u << 30));
    std::uint32_t written = 0;
    // A short write counts as a failure. done still advances by what was written, but the loop
    // stops.
    ok = platform::WriteFile(h, out.data() + done, chunk, &written) && written == chunk;
    if (!ok && error) *error = platform::LastError();
    done += written;
  }
  // A close failure sets the error only when writing succeeded, so the first error is the one
  // reported.
  if (!platform::CloseFile(h) && ok) {
    ok = false;
    if (error) *error = platform::LastError();
  }
  if (!ok) platform::DeleteFileAt(path);
  return ok;
}

}  // namespace corvane
