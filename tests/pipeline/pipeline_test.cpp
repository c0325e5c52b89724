/*
 * Runs the whole authoring pipeline through RunAuthoring and test::Author. A RecordingSink
 * captures every open, trace and error callback, so each test can check both the returned code and
 * the exact sequence of reports. Each test builds a source tree in a TempDir, runs a build, and
 * checks which codes were reported with which paths, whether the image file appears, and what
 * happened to File.lst. Because File.lst lives beside the test executable rather than in the temp
 * folder, tests that create or replace it remove it afterwards. The ItemCheck test calls
 * CheckRecordedItems directly on a hand-filled FileTable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "api/authoring.h"
#include "api/status.h"
#include "pipeline/item_check.h"
#include "pipeline/job.h"
#include "source/file_table.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::RecordingSink;
using test::TempDir;

// The pipeline writes its list under a fixed name in the executable's folder, so every test
// inspects or cleans up this one path. ExecutableFolder ends with a separator, so plain
// concatenation gives a valid path.
std::string FileListPath() { return platform::ExecutableFolder() + "File.lst"; }

TEST(Pipeline, ParameterFailureReportsInOrder) {
  TempDir dir;
  RecordingSink sink;
  // An empty application ID makes global initialization fail. The expected calls show the order:
  // the parameters are echoed first, then the setup traces, then the specific error, then the
  // general one that RunAuthoring also returns.
  EXPECT_EQ(RunAuthoring(0, 7, dir.str().c_str(), "out.iso", "", "VOL"), 0x31004);
  // The sink flattens every callback into one list of "kind:text" strings, so this vector fixes
  // the exact order. These errors carry no path, which leaves the text after the last colon empty.
  std::vector<std::string> expected = {
      "open:Corvane:corvn",
      "trace:[Corvane] called",
      "trace:File Format : 0",
      "trace:Start LSN : 7",
      "trace:Source Path : " + dir.str(),
      "trace:Image File Path : out.iso",
      "trace:Application ID : ",
      "trace:Volume Name : VOL",
      "trace:Start Image Authoring",
      "trace:Initialize Global Variable",
      "trace:Current Path : " + platform::ExecutableFolder(),
      "trace:File List Path : " + FileListPath(),
      "trace:File Format : 0",
      "trace:[---ERROR---] - Application ID is NULL",
      "error:31043:",
      "trace:[---ERROR---] - Failed to Initialize Global Variables",
      "error:31004:",
  };
  EXPECT_EQ(sink.calls, expected);
  // The source and image paths are already stored in the global jobSettings even though
  // initialization failed.
  EXPECT_EQ(jobSettings.sourcePath, dir.str());
  EXPECT_EQ(jobSettings.imagePath, "out.iso");
}

TEST(Pipeline, EachMissingTextHasItsCode) {
  struct Case {
    const char *source, *image, *app, *volume;
    std::int32_t code;
  } cases[] = {{nullptr, "i", "a", "v", 0x31040}, {"", "i", "a", "v", 0x31040}, {"s", nullptr, "a", "v", 0x31041},
               {"s", "i", nullptr, "v", 0x31043}, {"s", "i", "a", nullptr, 0x31042}, {"s", "i", "a", "", 0x31042}};
  // Every missing text fails with the same final code, preceded by exactly one specific code. A
  // null source and an empty one share a code, and so do a null volume and an empty one.
  for (const auto& c : cases) {
    RecordingSink sink;
    EXPECT_EQ(RunAuthoring(0, 0, c.source, c.image, c.app, c.volume), 0x31004);
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].first, c.code);
    EXPECT_EQ(sink.errors[1].first, 0x31004);
  }
}

// An empty source folder and a missing one both stop at the root item count. That check runs
// before the list is written, so the earlier list content survives and no image is created.
TEST(Pipeline, EmptyOrMissingSourceEndsWithoutWritingTheList) {
  TempDir dir;
  std::filesystem::create_directory(dir / "empty");
  test::WriteFile(FileListPath(), "earlier list");
  for (auto source : {dir / "empty", dir / "missing"}) {
    RecordingSink sink;
    EXPECT_EQ(test::Author(source, dir / "out.iso"), 0x31005);
    ASSERT_GE(sink.calls.size(), 4u);
    // Only the last four calls are compared, because earlier traces contain temp-folder paths that
    // change on every run.
    std::vector<std::string> tail(sink.calls.end() - 4, sink.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string> {"trace:Check the Number of Files of Root Directory",
                                               "trace:Total Files of Root Directory : 0",
                                               "trace:[---ERROR---] - No Files in Root Directory", "error:31005:"}));
    EXPECT_EQ(test::ReadFile(FileListPath()), "earlier list");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.iso"));
  }
  // File.lst lies outside the TempDir, so it is removed by hand.
  std::filesystem::remove(FileListPath());
}

// A folder in place of File.lst makes opening the list for writing fail with EISDIR. The error
// carries the list path, the trace shows the errno, and the build stops before any image is
// written.
TEST(Pipeline, UnwritableFileListFailsTheBuild) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a", "a");
  std::filesystem::remove(FileListPath());
  std::filesystem::create_directory(FileListPath());  // a folder in the list's place
  RecordingSink sink;
  std::int32_t r = test::Author(dir / "src", dir / "out.iso");
  // The folder is removed before the assertions, because a failing ASSERT_EQ would return early
  // and leave it behind to break later tests.
  std::filesystem::remove(FileListPath());
  EXPECT_EQ(r, 0x31002);
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_EQ(sink.errors[0], std::make_pair(0x31002, FileListPath()));
  EXPECT_TRUE(sink.Traced("[---ERROR---] - File List Write Error : " + FileListPath() + " ( Error Code : " +
                          std::to_string(EISDIR) + " )"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.iso"));
}

// A successful build still ends with one error callback carrying 1, and it is the very last call.
// A root holding only folders passes the root item check, and the traced progress range is then 0
// to 0.
TEST(Pipeline, SuccessEndsWithErrorHookOne) {
  TempDir dir;
  std::filesystem::create_directories(dir / "src" / "A" / "B");
  RecordingSink sink;
  EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_EQ(sink.errors[0].first, 1);
  EXPECT_EQ(sink.calls.back(), "error:1:");
  EXPECT_EQ(sink.traces.back(), "End of Authoring");
  EXPECT_TRUE(sink.Traced("Progress Bar Range : 0 to 0"));
  EXPECT_TRUE(std::filesystem::exists(FileListPath()));
}

TEST(Pipeline, RelativeImagePathLandsBesideTheExecutable) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a", "a");
  // The process id in the name keeps concurrent runs apart, since they share the executable's
  // folder.
  std::string name = "relative-test-" + std::to_string(::getpid()) + ".iso";
  EXPECT_EQ(test::Author(dir / "src", name), 1);
  // A relative image path is resolved against the executable's folder, not the working directory.
  std::string expected = platform::ExecutableFolder() + name;
  EXPECT_TRUE(std::filesystem::exists(expected));
  std::filesystem::remove(expected);
}

// The file is altered inside the trace callback when "Write File List" is traced, after the scan
// has recorded its 10000-byte size. Growth and shrinkage report one code and a vanished file
// another, each with the file's path and followed by a further error. The image file is still
// created.
TEST(Pipeline, SourceChangesAfterTheScanAreReported) {
  TempDir dir;
  auto file = dir / "src" / "data.bin";
  test::WritePatternFile(file, 10000);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::int32_t code;
  } cases[] = {
      {"grew", [&] { std::ofstream(file, std::ios::app) << "more"; }, 0x31003},
      {"shrank", [&] { std::filesystem::resize_file(file, 10); }, 0x31003},
      {"vanished", [&] { std::filesystem::remove(file); }, 0x31001},
  };
  for (const auto& c : cases) {
    // The 10000-byte file is restored because the previous case grew, shrank or removed it.
    test::WritePatternFile(file, 10000);
    struct Sink : RecordingSink {
      std::function<void()> change;
      void OnTrace(std::string_view m) override {
        RecordingSink::OnTrace(m);
        if (m == "Write File List" && change) change();
      }
    } sink;
    sink.change = c.change;
    EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), c.code) << c.name;
    ASSERT_GE(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0], std::make_pair(c.code, file.string())) << c.name;
    EXPECT_EQ(sink.errors[1].first, 0x31006);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.iso"));
  }
}

// A missing parent folder makes opening the image fail with errno 2, and the same code and path
// reach the sink twice.
TEST(Pipeline, ImageThatCannotBeCreatedIsReportedTwice) {
  TempDir dir;
  test::WriteFile(dir / "src" / "a", "a");
  std::string image = (dir / "no" / "such" / "out.iso").string();
  RecordingSink sink;
  EXPECT_EQ(test::Author(dir / "src", image), 0x31001);
  std::vector<std::pair<std::int32_t, std::string>> expected = {{0x31001, image}, {0x31001, image}};
  EXPECT_EQ(sink.errors, expected);
  EXPECT_TRUE(sink.Traced("[---ERROR---] - File Open Error : " + image + " ( Error Code : 2 )"));
}

TEST(Pipeline, WriteFailureEndsWithIoError) {
  // /dev/full accepts opens but fails writes, which forces a write error. The test is skipped
  // where that device does not exist.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  TempDir dir;
  test::WritePatternFile(dir / "src" / "a", 100000);
  RecordingSink sink;
  EXPECT_EQ(test::Author(dir / "src", "/dev/full"), 0x31007);
  ASSERT_FALSE(sink.errors.empty());
  EXPECT_EQ(sink.errors.back(), std::make_pair(0x31007, std::string("/dev/full")));
}

// Each case plants one item that the formats cannot record beside an acceptable file. The build
// must stop with exactly one error naming that item and its reason, before any image exists.
TEST(Pipeline, ItemsTheFormatsCannotHoldEndTheBuildBeforeTheImage) {
  struct Case {
    std::string name;
    std::function<std::string(const test::fs::path&)> make;  // returns the offending path
    std::int32_t fileFormat;
    std::string reason;
  } cases[] = {
      {"Joliet file name", [](auto& s) { auto p = s / std::string(109, 'j'); test::WriteFile(p, "x"); return p.string(); },
       0, "name too long for Joliet"},
      {"Joliet folder name", [](auto& s) { auto p = s / std::string(111, 'd'); std::filesystem::create_directory(p); return p.string(); },
       0, "name too long for Joliet"},
      {"ISO name", [](auto& s) {
         std::string name(40, 'b');
         for (int i = 0; i < 60; ++i) name += "\xE6\x97\xA5";  // 220 bytes, 100 UCS-2 units
         auto p = s / name; test::WriteFile(p, "x"); return p.string(); },
       0, "name too long for ISO 9660"},
      {"file of 4 GiB", [](auto& s) { auto p = s / "huge.bin"; test::WriteFile(p, ""); std::filesystem::resize_file(p, 4294967296ull); return p.string(); },
       0, "file of 4 GiB or more"},
      {"named pipe", [](auto& s) { auto p = s / "pipe"; ::mkfifo(p.c_str(), 0600); return p.string(); },
       0, "not a regular file or folder"},
      {"backslash", [](auto& s) { auto p = s / "a\\b"; test::WriteFile(p, "x"); return p.string(); },
       0, "name contains a backslash"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "src");
    test::WriteFile(dir / "src" / "fine.txt", "fine");
    // make returns the offending path so that the expected error and trace can name it exactly.
    std::string offending = c.make(dir / "src");
    RecordingSink sink;
    std::int32_t r = test::Author(dir / "src", dir / "out.iso", c.fileFormat);
    if (c.reason.empty()) {
      EXPECT_EQ(r, 1) << c.name;  // fits every ISO-only limit
      continue;
    }
    EXPECT_EQ(r, 0x31008) << c.name;
    ASSERT_EQ(sink.errors.size(), 1u) << c.name;
    EXPECT_EQ(sink.errors[0], std::make_pair(0x31008, offending)) << c.name;
    EXPECT_TRUE(sink.Traced("[---ERROR---] - Item Cannot Be Recorded : " + offending + " ( " + c.reason + " )"))
        << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.iso")) << c.name;
  }
}

TEST(ItemCheck, MoreThan65535FoldersAreRefused) {
  FileTable table;
  table.CreateRootEntry();
  // Reserving 65535 slots covers the root and the 65534 folders. The extra entry added later
  // relies on the table growing.
  table.ReserveEntries(65535);
  // These source paths do not exist, yet AddEntry still records them. With a last argument of 0
  // they count as folders.
  for (int i = 0; i < 65534; ++i) table.AddEntry("/absent/f" + std::to_string(i), "Root", "f" + std::to_string(i), 0);
  RecordingSink sink;
  EXPECT_EQ(CheckRecordedItems(table, 0), 1);  // 65535 with the root
  table.AddEntry("/absent/last", "Root", "last", 0);
  EXPECT_EQ(CheckRecordedItems(table, 0), 0x31008);
  // The refusal names the entry that pushed the count past the limit.
  EXPECT_EQ(sink.errors.back(), std::make_pair(0x31008, std::string("/absent/last")));
}

}  // namespace
}  // namespace corvane
