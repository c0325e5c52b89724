/*
 * Checks the public authoring status block, stop requests and serialisation of concurrent builds
 * through the authoring entry points. Status() prefills the struct with 0xAB, so any field
 * CopyAuthoringStatus leaves untouched shows up as a mismatch. TriggerSink runs an action, here
 * StopBuild, the first time the build traces a chosen message. That lets the stop tests land a
 * stop at a precise point in a build.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "api/authoring.h"
#include "api/status.h"
#include "corvane.h"
#include "support/test_support.h"

namespace corvane {
namespace {

using test::TempDir;

CorvaneAuthoringStatus Status() {
  CorvaneAuthoringStatus s;
  std::memset(&s, 0xAB, sizeof s);
  CopyAuthoringStatus(&s);
  return s;
}

// Every byte of the copied block, prefilled with 0xAB, must read zero after ClearAuthoringStatus.
TEST(StatusBlock, PublicLayoutMatchesTheBlock) {
  static_assert(sizeof(CorvaneAuthoringStatus) == CORVANE_STATUS_SIZE);
  static_assert(offsetof(CorvaneAuthoringStatus, progressRange) == 12);
  static_assert(offsetof(CorvaneAuthoringStatus, progressPosition) == 16);
  static_assert(offsetof(CorvaneAuthoringStatus, errorCode) == 40);
  ClearAuthoringStatus();
  std::uint8_t bytes[44];
  std::memset(bytes, 0xAB, sizeof bytes);
  CopyAuthoringStatus(bytes);
  for (std::uint8_t b : bytes) EXPECT_EQ(b, 0);
}

TEST(StatusBlock, ParameterFailureGoesStraightToFailed) {
  TempDir dir;
  // The parameter error is both returned and stored as errorCode, with no progress recorded.
  EXPECT_EQ(RunAuthoring(0, 0, dir.str().c_str(), "x.iso", "", "VOL"), 0x31004);
  auto s = Status();
  EXPECT_EQ(s.state, 0x30005);
  EXPECT_EQ(s.errorCode, 0x31004);
  EXPECT_EQ(s.progressRange, 0);
  EXPECT_EQ(s.progressPosition, 0);
  EXPECT_EQ(s.reserved1, 0);
  EXPECT_EQ(s.reserved2, 0);
  for (int w : s.reserved3) EXPECT_EQ(w, 0);
}

// The sizes straddle 32768: if each file counts one step per started 32768-byte chunk, then 0 + 1
// + 3 = 4.
TEST(StatusBlock, SuccessCountsChunksOfEveryFile) {
  TempDir dir;
  test::WriteFile(dir / "src" / "zero", "");
  test::WriteFile(dir / "src" / "one", "1");
  test::WritePatternFile(dir / "src" / "big", 2 * 32768 + 1);
  EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  auto s = Status();
  EXPECT_EQ(s.state, 0x30004);
  EXPECT_EQ(s.progressRange, 4);
  EXPECT_EQ(s.progressPosition, 4);
  EXPECT_EQ(s.errorCode, 0);
}

// Runs an action when the build traces a given message.
class TriggerSink : public test::RecordingSink {
 public:
  // Fires only once for the first matching trace.
  TriggerSink(std::string at, std::function<void()> action) : at_(std::move(at)), action_(std::move(action)) {}
  void OnTrace(std::string_view message) override {
    RecordingSink::OnTrace(message);
    if (message == at_ && action_) {
      // Clearing action_ before the call keeps a trace emitted by the action itself from running
      // it again.
      auto action = std::move(action_);
      action_ = nullptr;
      action();
    }
  }

 private:
  std::string at_;
  std::function<void()> action_;
};

// Stops at either trace before writing begins leave the result 1 and the final state unchanged.
TEST(StopRequests, StopBeforeTheLayoutEndsIsForgotten) {
  TempDir dir;
  test::WritePatternFile(dir / "src" / "data", 100000);
  for (const char* at : {"Append Files to File Structure", "File Structure Start LSN : 20"}) {
    TriggerSink sink(at, [] { StopBuild(); });
    EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), 1) << at;
    EXPECT_EQ(Status().state, 0x30004);
  }
}

// A stop while writing returns 0 with errorCode 0, yet the partly written image file remains.
TEST(StopRequests, StopDuringTheWritingPassEndsTheBuildWithZero) {
  TempDir dir;
  test::WritePatternFile(dir / "src" / "a", 100000, 1);
  test::WritePatternFile(dir / "src" / "b", 100000, 2);
  for (const char* at : {"Create Image File", "Proress Bar Step : 1"}) {
    TriggerSink sink(at, [] { StopBuild(); });
    EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), 0);
    auto s = Status();
    EXPECT_EQ(s.state, 0x30005);
    EXPECT_EQ(s.errorCode, 0);
    EXPECT_LE(s.progressPosition, s.progressRange);
    EXPECT_TRUE(sink.Traced("[---ERROR---] - Image Authoring Terminated by User Operation"));
    EXPECT_TRUE(sink.Traced("[---ERROR---] - File Creation Error with Code : 0"));
    // The stop reaches the error hook with 0 only; 0x31006 is not reported.
    for (const auto& [errorCode, text] : sink.errors) EXPECT_NE(errorCode, 0x31006);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.iso"));
  }
}

// With only folders the range is 0, so the build ends with 1 despite the stop.
TEST(StopRequests, BuildWithoutFilesCompletesDespiteAStop) {
  TempDir dir;
  std::filesystem::create_directories(dir / "src" / "only" / "folders");
  TriggerSink sink("Create Image File", [] { StopBuild(); });
  EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
  EXPECT_EQ(Status().progressRange, 0);
}

TEST(StopRequests, StopAfterTheLastChunkChangesNothing) {
  TempDir dir;
  test::WritePatternFile(dir / "src" / "a", 5000);
  TriggerSink sink("Image File Created Successfully", [] { StopBuild(); });
  EXPECT_EQ(test::Author(dir / "src", dir / "out.iso"), 1);
}

// The traces must show one full begin and end pair before the next begins, so the two threads'
// builds do not interleave.
TEST(Serialisation, TwoBuildsInOneProcessRunOneAfterTheOther) {
  TempDir dir;
  test::WritePatternFile(dir / "one" / "a", 300000, 1);
  test::WritePatternFile(dir / "two" / "b", 300000, 2);
  test::RecordingSink sink;
  std::int32_t r1 = 0, r2 = 0;
  std::thread first([&] { r1 = test::Author(dir / "one", dir / "one.iso"); });
  std::thread second([&] { r2 = test::Author(dir / "two", dir / "two.iso"); });
  // The status can be read at any time without waiting for a build.
  for (int i = 0; i < 100; ++i) Status();
  first.join();
  second.join();
  EXPECT_EQ(r1, 1);
  EXPECT_EQ(r2, 1);
  std::vector<std::string> marks;
  for (const auto& t : sink.traces)
    if (t == "[Corvane] called" || t == "End of Authoring") marks.push_back(t);
  EXPECT_EQ(marks, (std::vector<std::string> {"[Corvane] called", "End of Authoring", "[Corvane] called",
                                              "End of Authoring"}));
}

}  // namespace
}  // namespace corvane
