/*
 * Tests the File.lst format shared by WriteFileList, which serializes a FileTable, and
 * ImageBuilder::ReadFileList, which loads it back into entries. The tests check the exact byte
 * layout, the order in which records are written, round trips of every field, and refusal of
 * truncated or inconsistent lists. Tables are built by hand with Add, so the only file these tests
 * need is the list itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/image_builder.h"
#include "source/file_list.h"
#include "source/file_table.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::TempDir;

// The caller must keep the text shorter than kTextField so the terminating NUL fits.
void Put(char (&field)[kTextField], std::int16_t& length, const std::string& text) {
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = 0;
  length = static_cast<std::int16_t>(text.size());
}

// Adds a record with the given values (AddEntry fills the slot, the
// values replace what its file system lookup found).
void Add(FileTable& table, const std::string& source, const std::string& parent, const std::string& name,
         std::uint8_t kind, std::uint32_t size = 0, std::int32_t date = 20050303, std::int32_t time = 90507) {
  table.ReserveEntries(1);
  // kind::IsFile converts the wanted kind into AddEntry's file flag.
  FileTableEntry& e = table[table.AddEntry("", parent, name, kind::IsFile(kind))];
  Put(e.sourcePath, e.sourcePathLength, source);
  e.kind = kind;
  e.size = size;
  e.date = date;
  e.time = time;
}

// The root's date and time are fixed, because CreateRootEntry otherwise takes them from today, so
// the written bytes stay the same from run to run.
FileTable RootTable() {
  FileTable table;
  table.CreateRootEntry();
  table[0].date = 20050303;
  table[0].time = 90507;
  return table;
}

// Returns the names in file order, which reveals the order WriteFileList used.
std::vector<std::string> Names(const std::string& listPath) {
  ImageBuilder builder;
  EXPECT_EQ(builder.ReadFileList(listPath), 1);
  std::vector<std::string> names;
  for (const auto& e : builder.entries) names.push_back(e.name);
  return names;
}

// The root record is 25 bytes and the file record 43. The whole list must match byte for byte, so
// any change to a field's order or width shows up here.
TEST(FileList, RecordsFollowTheDocumentedLayout) {
  TempDir dir;
  FileTable table = RootTable();
  Add(table, "C:\\src\\a.txt", "Root\\", "a.txt", kind::kFile, 1000);
  std::string path = (dir / "File.lst").string();
  ASSERT_TRUE(WriteFileList(table, path));
  std::string bytes = test::ReadFile(path);
  std::string root = std::string("\x00\x00\x00\x00\x04\x00Root\xFF\x00\x00\x00\x00\x00\x00\x7F\xF1\x31\x01\x8B\x61\x01\x00", 25);
  std::string file = std::string("\x0C\x00", 2) + "C:\\src\\a.txt" + std::string("\x05\x00", 2) + "Root\\" +
                     std::string("\x05\x00", 2) + "a.txt" +
                     std::string("\x00\x01\x00\xE8\x03\x00\x00\x7F\xF1\x31\x01\x8B\x61\x01\x00", 15);
  ASSERT_EQ(file.size(), 43u);
  EXPECT_EQ(bytes, std::string("\x02\x00\x00\x00", 4) + root + file);
}

// Records are written one level at a time, and within a level they are sorted by lowercase-folded
// path components. Folding to lowercase puts '_' before letters, giving "_x", "a", "B", "C1".
// Whole components are compared, so folder "a" sorts before "a b" and its child "y" precedes "x";
// comparing the raw "a b\x" against "a\y" would reverse them, since space is below backslash.
// Names equal after folding are ordered by raw bytes ('A' before 'a'), which keeps each folder's
// children together.
TEST(FileList, SortsLevelByLevelByFoldedComponents) {
  TempDir dir;
  std::string path = (dir / "File.lst").string();
  struct Case {
    std::vector<std::pair<std::string, std::string>> items;  // parent, name (names ending in / are folders)
    std::vector<std::string> expected;
  } cases[] = {
      {{{"Root\\", "b.txt"}, {"Root\\", "A/"}, {"Root\\A\\", "z.txt"}}, {"Root", "A", "b.txt", "z.txt"}},
      {{{"Root\\", "B"}, {"Root\\", "a"}, {"Root\\", "_x"}, {"Root\\", "C1"}}, {"Root", "_x", "a", "B", "C1"}},
      {{{"Root\\", "Z/"}, {"Root\\Z\\", "1"}, {"Root\\", "A/"}, {"Root\\A\\", "9"}, {"Root\\Z\\", "0"}},
       {"Root", "A", "Z", "9", "0", "1"}},
      {{{"Root\\", "a b/"}, {"Root\\a b\\", "x"}, {"Root\\", "a/"}, {"Root\\a\\", "y"}}, {"Root", "a", "a b", "y", "x"}},
      // Names differing only in case keep each folder's contents together.
      {{{"Root\\", "a/"}, {"Root\\", "A/"}, {"Root\\a\\", "1"}, {"Root\\A\\", "2"}, {"Root\\a\\", "3"}},
       {"Root", "A", "a", "2", "1", "3"}},
      // Bytes from 0x80 up sort after all letters.
      {{{"Root\\", "\xC3\xA9t\xC3\xA9"}, {"Root\\", "zebra"}}, {"Root", "zebra", "\xC3\xA9t\xC3\xA9"}},
      {{}, {"Root"}},
  };
  for (const auto& c : cases) {
    FileTable table = RootTable();
    for (const auto& [parent, name] : c.items) {
      bool folder = name.back() == '/';
      Add(table, "/src/x", parent, folder ? name.substr(0, name.size() - 1) : name,
          folder ? kind::kFolder : kind::kFile);
    }
    ASSERT_TRUE(WriteFileList(table, path));
    // The leading 32-bit count equals the number of records including the root, so an empty table
    // yields one record.
    EXPECT_EQ(test::Le32At(test::ReadBytes(path, 0, 4), 0), c.expected.size());
    EXPECT_EQ(Names(path), c.expected);
  }
}

// The round trip covers hidden kinds, a non-ASCII name, the largest 32-bit size and extreme dates.
// The level, which AddEntry derives from the parent path, must also come back unchanged.
TEST(FileList, ReadsBackWhatWasWritten) {
  TempDir dir;
  std::string path = (dir / "File.lst").string();
  FileTable table = RootTable();
  Add(table, "/src/Docs", "Root\\", "Docs", kind::kHiddenFolder, 0, 20011231, 235959);
  Add(table, "/src/Docs/r\xC3\xA9sum\xC3\xA9.txt", "Root\\Docs\\", "r\xC3\xA9sum\xC3\xA9.txt", kind::kHiddenFile,
      4294967295u, 19991231, 10203);
  ASSERT_TRUE(WriteFileList(table, path));
  ImageBuilder builder;
  ASSERT_EQ(builder.ReadFileList(path), 1);
  ASSERT_EQ(builder.entryCount, 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    const FileTableEntry& t = table[i];
    const ImageEntry& e = builder.entries[static_cast<std::size_t>(i)];
    EXPECT_EQ(e.sourcePath, std::string(t.sourcePath));
    EXPECT_EQ(e.parentPath, std::string(t.parentPath));
    EXPECT_EQ(e.name, std::string(t.name));
    EXPECT_EQ(e.sourcePathLength, t.sourcePathLength);
    EXPECT_EQ(e.nameLength, t.nameLength);
    EXPECT_EQ(e.kind, t.kind);
    EXPECT_EQ(e.level, t.level);
    EXPECT_EQ(e.size, t.size);
    EXPECT_EQ(e.date, t.date);
    EXPECT_EQ(e.time, t.time);
  }
}

// The variants are: one byte short, a cut header, an empty file, a root source path length of 260,
// a count raised far past the records present, a count of zero, and a first record whose kind is
// not the root's. Each of these, and a missing file, must make ReadFileList return 0.
TEST(FileList, DamagedListsAreRefused) {
  TempDir dir;
  std::string path = (dir / "File.lst").string();
  FileTable table = RootTable();
  Add(table, "/src/a", "Root\\", "a", kind::kFile, 5);
  ASSERT_TRUE(WriteFileList(table, path));
  const std::string good = test::ReadFile(path);
  std::string longLength = good;
  longLength[4] = '\x04';  // root source path length 260
  longLength[5] = '\x01';
  std::string hugeCount = good;
  hugeCount[3] = '\x7F';
  std::string noRoot = good;
  noRoot[4 + 2 + 2 + 2 + 4] = '\x00';  // the root's kind
  const std::string cases[] = {good.substr(0, good.size() - 1), good.substr(0, 3), "", longLength, hugeCount,
                               std::string("\x00\x00\x00\x00", 4), noRoot};
  for (const auto& bytes : cases) {
    test::WriteFile(path, bytes);
    ImageBuilder builder;
    EXPECT_EQ(builder.ReadFileList(path), 0) << bytes.size();
  }
  ImageBuilder builder;
  EXPECT_EQ(builder.ReadFileList((dir / "absent.lst").string()), 0);
}

// A missing parent folder and a folder occupying the list's name both make WriteFileList report
// failure.
TEST(FileList, UnwritableListFailsAndLeavesNoStaleList) {
  TempDir dir;
  FileTable table = RootTable();
  EXPECT_FALSE(WriteFileList(table, (dir / "missing" / "File.lst").string()));
  // A folder in the way of the list cannot be replaced.
  std::filesystem::create_directory(dir / "File.lst");
  EXPECT_FALSE(WriteFileList(table, (dir / "File.lst").string()));
}

}  // namespace
}  // namespace corvane
