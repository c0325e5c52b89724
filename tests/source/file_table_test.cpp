/*
 * Tests FileTable record building and the source scan that fills it. CreateRootEntry makes slot 0,
 * ReserveEntries sizes the table, and AddEntry completes the parent path, derives the level, looks
 * the item up for kind, size and timestamps, and notes items a record cannot hold. Scanning takes
 * two passes: CountSourceItems counts first so the table can be reserved, then AppendSourceItems
 * records the items depth-first. The global scanCount must be zeroed before each count.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/platform.h"
#include "source/file_table.h"
#include "source/scan.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::TempDir;

// Fields are read by their stored length rather than up to a NUL.
std::string Text(const char* field, std::int16_t length) { return std::string(field, static_cast<std::size_t>(length)); }

// The root has kind 0xFF, level 0, empty paths and today's date. Reserving zero slots afterwards
// leaves the root as the only slot.
TEST(FileTable, RootEntryHoldsTodaysDate) {
  FileTable table;
  table.CreateRootEntry();
  ASSERT_EQ(table.slotCount(), 1);
  EXPECT_EQ(table.nextSlot(), 1);
  const FileTableEntry& root = table[0];
  EXPECT_EQ(Text(root.name, root.nameLength), "Root");
  EXPECT_EQ(root.kind, 0xFF);
  EXPECT_EQ(root.level, 0);
  EXPECT_EQ(root.sourcePathLength, 0);
  EXPECT_EQ(root.parentPathLength, 0);
  platform::LocalTime now = platform::CurrentLocalTime();
  EXPECT_EQ(root.date, DateInteger(now.year, now.month, now.day));
  table.ReserveEntries(0);
  EXPECT_EQ(table.slotCount(), 1);
}

TEST(FileTable, AddEntryCompletesPathsAndLooksTheItemUp) {
  TempDir dir;
  test::WriteFile(dir / "a.txt", std::string(1000, 'x'));
  std::filesystem::create_directories(dir / "A" / "B");
  std::filesystem::create_directory(dir / ".H");
  test::WriteFile(dir / "A" / "B" / "c.txt", "c");
  FileTable table;
  table.CreateRootEntry();
  table.ReserveEntries(5);

  // A parent given without a trailing backslash is completed, so "Root" becomes "Root\" with
  // length 5. The level counts the parent's components: "Root\" gives 1 and "Root\A\B\" gives 3. A
  // file flag of 1 gives kind 0.
  std::int32_t i = table.AddEntry((dir / "a.txt").string(), "Root", "a.txt", 1);
  EXPECT_EQ(i, 1);
  const FileTableEntry& file = table[i];
  EXPECT_EQ(Text(file.parentPath, file.parentPathLength), "Root\\");
  EXPECT_EQ(file.parentPathLength, 5);
  EXPECT_EQ(file.level, 1);
  EXPECT_EQ(file.kind, 0);
  EXPECT_EQ(file.size, 1000u);
  EXPECT_GT(file.date, 20000101);

  // A trailing separator on the source path and a trailing backslash on the name are both
  // stripped. A folder gets kind 2 and a dot-named folder kind 3.
  const FileTableEntry& folder = table[table.AddEntry((dir / "A").string() + "/", "Root\\", "A\\", 0)];
  EXPECT_EQ(Text(folder.name, folder.nameLength), "A");
  EXPECT_EQ(Text(folder.sourcePath, folder.sourcePathLength), (dir / "A").string());
  EXPECT_EQ(folder.level, 1);
  EXPECT_EQ(folder.kind, 2);

  EXPECT_EQ(table[table.AddEntry((dir / ".H").string(), "Root\\", ".H", 0)].kind, 3);
  const FileTableEntry& deep = table[table.AddEntry((dir / "A/B/c.txt").string(), "Root\\A\\B\\", "c.txt", 1)];
  EXPECT_EQ(deep.level, 3);

  // An item that vanished before its lookup is still recorded.
  const FileTableEntry& gone = table[table.AddEntry((dir / "gone.txt").string(), "Root\\", "gone.txt", 1)];
  // A vanished item gets zero date, time and size and is not flagged as unsupported.
  EXPECT_EQ(gone.date, 0);
  EXPECT_EQ(gone.time, 0);
  EXPECT_EQ(gone.size, 0u);
  EXPECT_FALSE(table.unsupported());

  // More items than reserved: the table grows instead of overflowing.
  for (int k = 0; k < 40; ++k) table.AddEntry((dir / "a.txt").string(), "Root", "a.txt", 1);
  EXPECT_EQ(table.nextSlot(), 46);
  EXPECT_GE(table.slotCount(), 46);
}

// Each case breaks one limit. The 300-character path is flagged without existing on disk. "Root\"
// plus 200 characters, a backslash and a 60-character name make 266 bytes, over 259. The FIFO is
// neither a file nor a folder.
TEST(FileTable, NotesItemsTheRecordCannotHold) {
  TempDir dir;
  test::WriteFile(dir / "ok", "x");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path, parent, name, reason;
  } cases[] = {
      {(dir / std::string(300, 'p')).string(), "Root", "p", "path longer than 259 bytes"},
      {(dir / "ok").string(), "Root", std::string(260, 'n'), "name longer than 259 bytes"},
      {(dir / "ok").string(), "Root\\" + std::string(200, 'f') + "\\", std::string(60, 'n'),
       "logical path longer than 259 bytes"},
      {(dir / "ok").string(), "Root", "a\\b", "name contains a backslash"},
      {(dir / "pipe").string(), "Root", "pipe", "not a regular file or folder"},
  };
  for (const auto& c : cases) {
    FileTable table;
    table.CreateRootEntry();
    table.AddEntry(c.path, c.parent, c.name, 1);
    ASSERT_TRUE(table.unsupported()) << c.reason;
    EXPECT_EQ(table.unsupported()->reason, c.reason);
  }
}

// The fixture holds eight items below the root: the files a.txt, .hidden, F/A/b.txt and F/c.txt,
// and the folders E, F, F/A and .hdir.
class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir / "a.txt", "a");
    std::filesystem::create_directory(dir / "E");
    test::WriteFile(dir / "F" / "A" / "b.txt", "b");
    test::WriteFile(dir / "F" / "c.txt", "c");
    test::WriteFile(dir / ".hidden", "h");
    std::filesystem::create_directory(dir / ".hdir");
  }
  // The table is reserved with the count before items are appended. Each call rebuilds the root,
  // so calling Record twice on one table gives comparable results.
  std::vector<std::string> Record(const std::string& source) {
    table.CreateRootEntry();
    scanCount = 0;
    count = CountSourceItems(source, "");
    table.ReserveEntries(count);
    AppendSourceItems(table, source, "Root", 1);
    std::vector<std::string> paths;
    for (std::int32_t i = 1; i < table.nextSlot(); ++i)
      paths.push_back(Text(table[i].parentPath, table[i].parentPathLength) + Text(table[i].name, table[i].nameLength));
    return paths;
  }
  TempDir dir;
  FileTable table;
  std::int32_t count = 0;
};

TEST_F(ScanTest, RecordsEveryItemDepthFirst) {
  auto paths = Record(dir.str());
  EXPECT_EQ(count, 8);
  ASSERT_EQ(paths.size(), 8u);
  std::vector<std::string> sorted = paths;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string> {"Root\\.hdir", "Root\\.hidden", "Root\\E", "Root\\F", "Root\\F\\A",
                                               "Root\\F\\A\\b.txt", "Root\\F\\c.txt", "Root\\a.txt"}));
  // Each folder comes directly before its contents.
  auto at = [&](const std::string& p) { return std::find(paths.begin(), paths.end(), p) - paths.begin(); };
  EXPECT_EQ(at("Root\\F\\A\\b.txt"), at("Root\\F\\A") + 1);
  EXPECT_LT(at("Root\\F"), at("Root\\F\\c.txt"));
  for (std::int32_t i = 1; i < table.nextSlot(); ++i) {
    std::string name = Text(table[i].name, table[i].nameLength);
    if (name == ".hidden") EXPECT_EQ(table[i].kind, 1);
    if (name == ".hdir") EXPECT_EQ(table[i].kind, 3);
    if (name == "E") EXPECT_EQ(table[i].kind, 2);
  }
}

// The source paths are copied first because the second Record overwrites the table. A trailing
// slash on the source must change neither the logical paths nor the recorded source paths.
TEST_F(ScanTest, TrailingSeparatorRecordsTheSamePaths) {
  auto plain = Record(dir.str());
  std::vector<std::string> sources;
  for (std::int32_t i = 1; i < table.nextSlot(); ++i) sources.emplace_back(table[i].sourcePath);
  auto slashed = Record(dir.str() + "/");
  EXPECT_EQ(plain, slashed);
  for (std::int32_t i = 1; i < table.nextSlot(); ++i) EXPECT_EQ(sources[static_cast<std::size_t>(i - 1)], table[i].sourcePath);
}

// The folder link points back at the scanned folder, so entering it would never end. Both links
// are recorded as items but not entered, which raises the count by exactly 2.
TEST_F(ScanTest, FolderLinksAreRecordedButNotEntered) {
  std::filesystem::create_directory_symlink(dir.path(), dir / "F" / "loop");
  std::filesystem::create_symlink(dir / "a.txt", dir / "alias.txt");
  auto paths = Record(dir.str());
  EXPECT_EQ(count, 10);
  EXPECT_EQ(paths.size(), 10u);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "Root\\F\\loop"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "Root\\alias.txt"), paths.end());
}

// A folder without permissions is still counted and recorded once, but its b.txt is not, which
// leaves 7 items. The test is skipped for root because root can read the folder anyway.
TEST_F(ScanTest, UnreadableSubFolderIsCountedAndRecordedEmpty) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  std::filesystem::permissions(dir / "F" / "A", std::filesystem::perms::none);
  auto paths = Record(dir.str());
  EXPECT_EQ(count, 7);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Root\\F\\A"), 1);
}

// An empty folder and a path that does not exist both count zero items.
TEST_F(ScanTest, EmptyOrMissingFolderCountsNothing) {
  TempDir empty;
  scanCount = 0;
  EXPECT_EQ(CountSourceItems(empty.str(), ""), 0);
  scanCount = 0;
  EXPECT_EQ(CountSourceItems(empty.str() + "/missing", ""), 0);
}

}  // namespace
}  // namespace corvane
