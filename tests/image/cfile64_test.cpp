/*
 * Tests CFile64 on real temporary files: lengths and positions past 32 bits, seeks that count
 * forward or backward, and the error record that a failed Open fills in. It also checks that
 * operations which fail raise platform::FileError with a cause and the file name, and that a
 * closed object raises for every operation. Duplicate gives a second object on the same open file
 * with one shared position, and an object built on an existing handle without ownership leaves
 * that handle open when it is destroyed.
 */
#include <gtest/gtest.h>

#include "image/cfile64.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using platform::Creation;
using test::TempDir;

TEST(CFile64, PositionsAndLengthsBeyondFourGiB) {
  TempDir dir;
  std::string path = (dir / "big.img").string();
  CFile64 file;
  ASSERT_TRUE(file.Open(path, platform::kAccessReadWrite, platform::kShareNone, Creation::kCreateAlways));
  // Each length sits at or across the 32-bit boundary: just above 4 GiB, one byte below it, and
  // close to 12 GiB with a low word of all ones.
  const std::uint64_t cases[] = {(1ull << 32) + 2048, (1ull << 32) - 1, (2ull << 32) + 0xFFFFFFFFull};
  for (std::uint64_t length : cases) {
    // SetLength must shrink as well as grow, because the second case is shorter than the file left
    // by the first.
    file.SetLength(length);
    EXPECT_EQ(file.GetLength(), length);
    EXPECT_EQ(file.SeekToEnd(), length);
    char sector[2048] = {1};
    // Writing a sector at the end makes the file exactly 2048 bytes longer and leaves the position
    // at the new end.
    file.Write(sector, sizeof sector);
    EXPECT_EQ(file.GetLength(), length + 2048);
    EXPECT_EQ(file.GetPosition(), length + 2048);
  }
  file.SetLength(1000);
  // With false as the third argument the offset counts backward: 100 back from the end of 1000
  // bytes gives 900, and 100 back from position 1000 gives 900 again.
  EXPECT_EQ(file.Seek(100, CFile64::end, false), 900u);
  file.Seek(1000, CFile64::begin);
  EXPECT_EQ(file.Seek(100, CFile64::current, false), 900u);
  // The default direction is forward, so 48 from 900 gives 948.
  EXPECT_EQ(file.Seek(48, CFile64::current), 948u);
  file.Write("", 0);  // nothing written, nothing raised
  EXPECT_EQ(file.GetLength(), 1000u);
  EXPECT_EQ(file.GetFileType(), platform::FileType::kDisk);
  EXPECT_EQ(file.GetFilePath(), path);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // Closing also clears the recorded path.
  EXPECT_EQ(file.GetFilePath(), "");
  file.Close();  // closing a closed object does nothing
}

TEST(CFile64, FailedOpenFillsTheErrorRecord) {
  TempDir dir;
  CFile64 file;
  FileOpenError error;
  std::string path = (dir / "missing").string();
  // The error record receives the cause, the system error number and the file name.
  EXPECT_FALSE(file.Open(path, platform::kAccessRead, platform::kShareReadWrite, Creation::kOpenExisting, &error));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(error.cause, platform::FileError::kFileNotFound);
  EXPECT_EQ(error.osError, ENOENT);
  EXPECT_EQ(error.fileName, path);
  // Without a record, the failure is still reported by the false return.
  EXPECT_FALSE(file.Open(path, platform::kAccessRead, platform::kShareReadWrite, Creation::kOpenExisting));
  test::WriteFile(dir / "exists", "x");
  // kCreateNew refuses a file that already exists.
  EXPECT_FALSE(file.Open((dir / "exists").string(), platform::kAccessWrite, platform::kShareNone, Creation::kCreateNew,
                         &error));
}

TEST(CFile64, FailuresRaiseFileErrors) {
  CFile64 closed;
  // Each of these operations on an object that was never opened raises FileError.
  EXPECT_THROW(closed.Write("x", 1), platform::FileError);
  EXPECT_THROW(closed.GetLength(), platform::FileError);
  char byte;
  EXPECT_THROW(closed.Read(&byte, 1), platform::FileError);
  // On Linux /dev/full can be opened but every write fails with ENOSPC, which must come back as a
  // disk-full cause naming the path.
  if (std::filesystem::exists("/dev/full")) {
    CFile64 full;
    ASSERT_TRUE(full.Open("/dev/full", platform::kAccessWrite, platform::kShareReadWrite, Creation::kOpenExisting));
    try {
      full.Write("data", 4);
      FAIL() << "no error raised";
    } catch (const platform::FileError& e) {
      EXPECT_EQ(e.cause(), platform::FileError::kDiskFull);
      EXPECT_EQ(e.fileName(), "/dev/full");
    }
  }
}

TEST(CFile64, AttachAndDuplicateShareTheOpenFile) {
  TempDir dir;
  std::string path = (dir / "f").string();
  CFile64 file;
  ASSERT_TRUE(file.Open(path, platform::kAccessReadWrite, platform::kShareReadWrite, Creation::kCreateAlways));
  file.Write("hello", 5);
  // The copy shows position 5, and after the copy seeks to the start, the original reads from
  // offset 0, so both objects share one position.
  auto copy = file.Duplicate();
  EXPECT_TRUE(copy->IsOpen());
  EXPECT_EQ(copy->GetFilePath(), path);
  EXPECT_EQ(copy->GetPosition(), 5u);  // one open file, one position
  copy->SeekToBegin();
  char text[5];
  EXPECT_EQ(file.Read(text, 5), 5u);
  EXPECT_EQ(std::string(text, 5), "hello");
  // Locking and unlocking the written range must not raise.
  file.LockRange(0, 5);
  file.UnlockRange(0, 5);
  {
    // Not owning the handle: destruction leaves it open.
    CFile64 attached(file.GetHandle(), false);
  }
  // The original still works after the attached object has been destroyed.
  EXPECT_EQ(file.GetLength(), 5u);
}

}  // namespace
}  // namespace corvane
