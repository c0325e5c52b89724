// The corvane command, run as its users run it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "api/status.h"
#include "messages.h"
#include "options.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::Quote;
using test::TempDir;
namespace fs = std::filesystem;

// Path of the built command, taken from the CORVANE_CLI build definition; every test here runs
// this binary as a separate process instead of calling the library.
const std::string kCli = CORVANE_CLI;

// Builds one shell line; a non-empty environment such as "VAR=value" goes before the command, so
// the shell sets it for that command only. Only the command path is quoted here, so callers must
// quote their own path arguments.
test::CommandResult Corvane(const std::string& arguments, const std::string& environment = "") {
  return test::Run(environment + " " + Quote(kCli) + " " + arguments);
}

// Gives four files and two folders ("docs" and the empty "nothing here"), with a space, a
// non-ASCII name, an empty file and a 100000-byte file, so one tree covers the awkward cases.
void SmallTree(const fs::path& root) {
  test::WriteFile(root / "docs" / "read me.txt", "hello\n");
  test::WriteFile(root / "docs" / "Über.txt", "umlaut\n");
  test::WriteFile(root / "empty.txt", "");
  fs::create_directories(root / "nothing here");
  test::WritePatternFile(root / "data.bin", 100000);
}

TEST(Command, AuthorsAnImageAndSummarises) {
  TempDir dir;
  SmallTree(dir / "My Disc");
  // Runs from the temporary folder with relative paths, so the check below shows that the summary
  // reports the image path in absolute form.
  auto r = test::Run("cd " + Quote(dir.str()) + " && " + Quote(kCli) + " 'My Disc' out.iso");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Image:      " + (dir / "out.iso").string()), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("4 files, 2 folders"), std::string::npos) << r.output;
  // With no volume name given, the source folder's name becomes the volume name.
  EXPECT_NE(r.output.find("Volume:     My Disc"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("\r"), std::string::npos);  // no progress line off a terminal
  fs::create_directory(dir / "x");
  // bsdtar reads the image independently; its extracted tree must match the source in names and
  // contents.
  auto x = test::Run("bsdtar -xf " + Quote((dir / "out.iso").string()) + " -C " + Quote((dir / "x").string()));
  ASSERT_EQ(x.exitCode, 0) << x.output;
  EXPECT_EQ(test::ListTree(dir / "x"), test::ListTree(dir / "My Disc"));
  // Sector 16 holds the primary volume descriptor; bytes 40 onward are the volume identifier and
  // bytes 574 onward the application identifier.
  auto pvd = test::ReadSector(dir / "out.iso", 16);
  EXPECT_EQ(std::string(pvd.begin() + 40, pvd.begin() + 47), "My Disc");
  EXPECT_EQ(std::string(pvd.begin() + 574, pvd.begin() + 581), "CORVANE");
}

TEST(Command, UsageErrorsExitWithTwo) {
  // Each pair is the arguments and a fragment of the expected message. "--start-lsn -5" shows that
  // a negative number is refused just like a non-numeric one.
  const std::pair<std::string, std::string> cases[] = {
      {"", "SOURCE_DIR and IMAGE_FILE are required"},
      {"a", "SOURCE_DIR and IMAGE_FILE are required"},
      {"a b c", "too many arguments"},
      {"--start-lsn -5 a b", "--start-lsn needs a number"},
      {"--start-lsn abc a b", "--start-lsn needs a number"},
      {"--bogus a b", "unknown option --bogus"},
      {"--volume", "needs a value"},
      {"--date 2020-13-01 a b", "--date needs"},
      {"-v -q a b", "exclude each other"},
  };
  // Every usage case must exit with 2 and print its message.
  for (const auto& [arguments, message] : cases) {
    auto r = Corvane(arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_NE(r.output.find(message), std::string::npos) << arguments << ": " << r.output;
  }
  // Help and version are not errors, so both exit with 0.
  auto help = Corvane("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--start-lsn"), std::string::npos);
  EXPECT_EQ(Corvane("--version").exitCode, 0);
  // A SOURCE_DATE_EPOCH that is not a number is also a usage error, even when the paths themselves
  // are valid.
  EXPECT_EQ(Corvane("a b", "SOURCE_DATE_EPOCH=yesterday").exitCode, 2);
}

TEST(Command, FailuresNameTheFileConcerned) {
  TempDir dir;
  SmallTree(dir / "src");
  fs::path bad = dir / "src" / "docs" / "secret.txt";
  std::string expected;
  // Root ignores file permissions, so an unreadable file cannot be made; a link to a path that
  // does not exist gives a failing item with its own message instead.
  if (::geteuid() == 0) {
    fs::create_symlink(dir / "gone", bad);  // root reads everything: use a dangling link
    expected = "not a regular file or folder: " + bad.string();
  } else {
    test::WriteFile(bad, "secret");
    fs::permissions(bad, fs::perms::none);
    expected = "cannot open source file " + bad.string() + " (permission denied)";
  }
  auto r = Corvane(Quote((dir / "src").string()) + " " + Quote((dir / "out.iso").string()));
  // Exit code 1 marks a failed build, which is distinct from the usage code 2.
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;

  // An empty source folder is refused with a message of its own.
  fs::create_directory(dir / "empty");
  r = Corvane(Quote((dir / "empty").string()) + " " + Quote((dir / "out.iso").string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("the source folder is empty or cannot be read: " + (dir / "empty").string()),
            std::string::npos)
      << r.output;

  // Removing the bad item makes the source valid again, so the next failure can only come from the
  // image path, whose folder "no" does not exist.
  fs::remove(bad);
  r = Corvane(Quote((dir / "src").string()) + " " + Quote((dir / "no" / "out.iso").string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("cannot create the image file " + (dir / "no" / "out.iso").string() +
                          " (no such file or directory)"),
            std::string::npos)
      << r.output;
}

TEST(Command, VerboseTracesEveryMessageWithHexCodes) {
  TempDir dir;
  SmallTree(dir / "src");
  auto r = Corvane("-v " + Quote((dir / "src").string()) + " " + Quote((dir / "out.iso").string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("corvane: Start Image Authoring"), std::string::npos);
  EXPECT_NE(r.output.find("corvane: End of Authoring"), std::string::npos);
  // With -v each message is also traced with its code in hex, as in the 0x1 entry checked here.
  EXPECT_NE(r.output.find("[error hook] 0x1"), std::string::npos);
  // With -q a successful build prints nothing at all, not even the summary.
  auto q = Corvane("-q " + Quote((dir / "src").string()) + " " + Quote((dir / "out2.iso").string()));
  EXPECT_EQ(q.exitCode, 0);
  EXPECT_EQ(q.output, "");
}

// Calls DescribeFailure directly: from a failure code, the last error trace and the error path it
// builds the sentence the user sees, and it is also given the image and source paths.
TEST(Command, FailureSentencesForEveryCode) {
  cli::Reporter::Snapshot report;
  report.errorPath = "/data/a.txt";
  report.lastErrorTrace = "[---ERROR---] - File List Write Error : /opt/bin/File.lst ( Error Code : 13 )";
  report.errorPath = "/opt/bin/File.lst";
  // "Error Code : 13" in the trace becomes the system text "permission denied" (errno 13 on
  // Linux), and the path in the sentence comes from errorPath.
  EXPECT_EQ(cli::DescribeFailure(code::kFileListError, report, "/i.iso", "/src"),
            "the folder of the corvane executable is not writable: the file list /opt/bin/File.lst cannot be "
            "written there (permission denied)");
  report.errorPath = "/data/a.txt";
  report.lastErrorTrace = "[---ERROR---] - File Modified during Authoring : /data/a.txt";
  EXPECT_EQ(cli::DescribeFailure(code::kFileModified, report, "/i.iso", "/src"), "/data/a.txt changed size during authoring");
  report.lastErrorTrace = "[---ERROR---] - Item Cannot Be Recorded : /data/a.txt ( name too long for Joliet )";
  // The reason inside the trace's parentheses leads the sentence, followed by the path.
  EXPECT_EQ(cli::DescribeFailure(code::kUnsupportedItem, report, "/i.iso", "/src"), "name too long for Joliet: /data/a.txt");
  // Code 28 is ENOSPC on Linux, so the sentence ends with "no space left on device".
  report.lastErrorTrace = "[---ERROR---] - I/O Error : /i.iso ( Error Code : 28 )";
  report.errorPath = "/i.iso";
  EXPECT_EQ(cli::DescribeFailure(code::kIoError, report, "/i.iso", "/src"),
            "read or write failure on /i.iso (no space left on device)");
}

TEST(Command, SameDateGivesIdenticalImages) {
  TempDir dir;
  SmallTree(dir / "src");
  // Runs once for a plain image and once with --udf, so both formats must be reproducible.
  for (const char* udf : {"", "--udf "}) {
    auto a = Corvane(std::string(udf) + "--date '2024-02-29 12:34:56' " + Quote((dir / "src").string()) + " " +
                     Quote((dir / "a.iso").string()));
    ASSERT_EQ(a.exitCode, 0) << a.output;
    // More than a second passes between the two builds, so any time read from the clock instead of
    // the given date would make the images differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The second build gets the same instant through SOURCE_DATE_EPOCH, which the shell's date
    // command computes from the same local time.
    auto b = Corvane(std::string(udf) + Quote((dir / "src").string()) + " " + Quote((dir / "b.iso").string()),
                     "SOURCE_DATE_EPOCH=$(date -d '2024-02-29 12:34:56' +%s)");
    ASSERT_EQ(b.exitCode, 0) << b.output;
    // The two files must be equal byte for byte.
    EXPECT_TRUE(test::ReadFile(dir / "a.iso") == test::ReadFile(dir / "b.iso")) << udf;
    auto pvd = test::ReadSector(dir / "a.iso", 16);
    // Bytes 813 to 826 of the primary descriptor are the creation date digits, from the year to
    // the second.
    EXPECT_EQ(std::string(pvd.begin() + 813, pvd.begin() + 827), "20240229123456");
  }
}

TEST(Command, UdfBridgeIsAcceptedByUdfinfo) {
  TempDir dir;
  SmallTree(dir / "src");
  auto r = Corvane("--udf -V Bridge " + Quote((dir / "src").string()) + " " + Quote((dir / "u.iso").string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  auto info = test::Run("udfinfo " + Quote((dir / "u.iso").string()));
  EXPECT_EQ(info.exitCode, 0) << info.output;
  // The volume name given with -V is the label that udfinfo reports, and SmallTree's four files
  // must all be counted.
  EXPECT_NE(info.output.find("label=Bridge"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("numfiles=4"), std::string::npos) << info.output;
}

TEST(Command, TerminalShowsTheProgressLine) {
  // "script" runs the command under a pseudo-terminal, which is how the build is made to see a
  // terminal; without it the test is skipped.
  if (!test::HaveCommand("script")) GTEST_SKIP() << "no script command";
  TempDir dir;
  test::WriteFile(dir / "src" / "big.bin", "");
  // A 600 MiB file, made by resizing an empty one, keeps the build running long enough for
  // progress to be drawn.
  fs::resize_file(dir / "src" / "big.bin", 600ull << 20);
  // With script, -q hides its own messages, -e passes on the child's exit code and -c gives the
  // command; the typescript goes to /dev/null. The command is quoted twice, once for its own paths
  // and once as script's single argument.
  auto r = test::Run("script -qec " + Quote(Quote(kCli) + " " + Quote((dir / "src").string()) + " " +
                                          Quote((dir / "out.iso").string())) +
                     " /dev/null");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("%"), std::string::npos) << r.output;
  // A carriage return before "[" is how the progress line redraws itself in place.
  EXPECT_NE(r.output.find("\r["), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Image:"), std::string::npos);
}

TEST(Command, InterruptStopsTheBuildAndLeavesThePartialImage) {
  TempDir dir;
  test::WriteFile(dir / "src" / "big.bin", "");
  // A 3 GiB file gives a build long enough to be interrupted part way through.
  fs::resize_file(dir / "src" / "big.bin", 3ull << 30);
  fs::path image = dir / "out.iso";
  fs::path log = dir / "log.txt";
  // The child sends its standard error to the log and replaces itself with the command; _exit(127)
  // runs only if execl fails.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FILE* out = std::freopen(log.c_str(), "w", stderr);
    (void)out;
    ::execl(kCli.c_str(), kCli.c_str(), (dir / "src").c_str(), image.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Wait until file data are being copied, then interrupt once.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // file_size with an error code returns the largest value on failure, so "|| ec" keeps waiting
  // while the image does not exist yet; the loop ends once 64 MiB are written or 60 seconds have
  // passed.
  std::error_code ec;
  while (std::chrono::steady_clock::now() < deadline && (fs::file_size(image, ec) < (64u << 20) || ec))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The command must exit by itself after the signal rather than be killed by it; 130 is 128 plus
  // SIGINT's number.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_NE(test::ReadFile(log).find("the build was stopped; a partial image was left at " + image.string()),
            std::string::npos)
      << test::ReadFile(log);
  // The partial image stays in place and is smaller than the source file, which shows that the
  // build stopped early.
  EXPECT_TRUE(fs::exists(image));
  EXPECT_LT(fs::file_size(image), (3ull << 30));
}

TEST(Command, InstalledPackageServesCMakeAndPkgConfigConsumers) {
  TempDir dir;
  // Installs the build tree into a temporary prefix, then checks that the command and the public
  // header arrived there.
  auto install = test::Run("cmake --install " + Quote(CORVANE_BINARY_DIR) + " --prefix " + Quote((dir / "prefix").string()));
  ASSERT_EQ(install.exitCode, 0) << install.output;
  EXPECT_TRUE(fs::exists(dir / "prefix" / "bin" / "corvane"));
  EXPECT_TRUE(fs::exists(dir / "prefix" / "include" / "corvane.h"));
  // A separate consumer project, built against the installed prefix through CMAKE_PREFIX_PATH,
  // acts as a downstream user.
  std::string consumer = std::string(CORVANE_SOURCE_DIR) + "/tests/cli/consumer";
  SmallTree(dir / "src");
  auto cm = test::Run("cmake -S " + Quote(consumer) + " -B " + Quote((dir / "build").string()) +
                      " -DCMAKE_PREFIX_PATH=" + Quote((dir / "prefix").string()) + " && cmake --build " +
                      Quote((dir / "build").string()));
  ASSERT_EQ(cm.exitCode, 0) << cm.output;
  auto run = test::Run(Quote((dir / "build" / "consumer").string()) + " " + Quote((dir / "src").string()) + " " +
                       Quote((dir / "c.iso").string()));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Together with the exit code 0, this shows that the printed result 1 is CORVANE_SUCCESS.
  EXPECT_NE(run.output.find("result 1"), std::string::npos) << run.output;

  // The same C program is compiled with flags from pkg-config, with PKG_CONFIG_PATH pointing at
  // the installed .pc file.
  auto pc = test::Run("PKG_CONFIG_PATH=" + Quote((dir / "prefix" / "lib" / "pkgconfig").string()) +
                      " sh -c 'cc -o " + (dir / "pc").string() + " " + consumer + "/consumer.c $(pkg-config --cflags --libs corvane) -lpthread'");
  ASSERT_EQ(pc.exitCode, 0) << pc.output;
  // LD_LIBRARY_PATH lets the dynamic linker find the installed library, which is not in a system
  // folder.
  auto pcRun = test::Run("LD_LIBRARY_PATH=" + Quote((dir / "prefix" / "lib").string()) + " " + (dir / "pc").string() +
                         " " + Quote((dir / "src").string()) + " " + Quote((dir / "p.iso").string()));
  EXPECT_EQ(pcRun.exitCode, 0) << pcRun.output;
  EXPECT_TRUE(fs::exists(dir / "p.iso"));
}

}  // namespace
}  // namespace corvane
