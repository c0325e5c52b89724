// The process-wide status block, cancel flag and result codes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvane {

namespace state {
inline constexpr std::int32_t kStarted = 0x30000;
inline constexpr std::int32_t kWriting = 0x30001;
inline constexpr std::int32_t kDone = 0x30004;
inline constexpr std::int32_t kFailed = 0x30005;
}  // namespace state

// Results of the stages and codes given to the error hook. The digits count
// in decimal: 0x31009 is followed by 0x31010.
namespace code {
inline constexpr std::int32_t kSuccess = 1;
inline constexpr std::int32_t kStopped = 0;
inline constexpr std::int32_t kImageNotFound = 0x31000;
inline constexpr std::int32_t kOpenError = 0x31001;
inline constexpr std::int32_t kFileListError = 0x31002;
inline constexpr std::int32_t kFileModified = 0x31003;
inline constexpr std::int32_t kParameterError = 0x31004;
inline constexpr std::int32_t kNoFiles = 0x31005;
inline constexpr std::int32_t kFileCreationError = 0x31006;
inline constexpr std::int32_t kIoError = 0x31007;
inline constexpr std::int32_t kUnsupportedItem = 0x31008;
inline constexpr std::int32_t kPvdError = 0x31009;
inline constexpr std::int32_t kJolietError = 0x31010;
inline constexpr std::int32_t kTerminatorError = 0x31011;
inline constexpr std::int32_t kBeaError = 0x31012;
inline constexpr std::int32_t kNsrError = 0x31013;
inline constexpr std::int32_t kTeaError = 0x31014;
inline constexpr std::int32_t kUdfPvdError = 0x31015;
inline constexpr std::int32_t kImplUseError = 0x31016;
inline constexpr std::int32_t kPartitionError = 0x31017;
inline constexpr std::int32_t kLogicalVolumeError = 0x31018;
inline constexpr std::int32_t kUnallocatedError = 0x31019;
inline constexpr std::int32_t kTerminatingError = 0x31020;
inline constexpr std::int32_t kIntegrityError = 0x31021;
inline constexpr std::int32_t kFirstAnchorError = 0x31022;
inline constexpr std::int32_t kLastAnchorError = 0x31023;
inline constexpr std::int32_t kRootPathNull = 0x31040;
inline constexpr std::int32_t kImagePathNull = 0x31041;
inline constexpr std::int32_t kVolumeNameNull = 0x31042;
inline constexpr std::int32_t kApplicationIdNull = 0x31043;
inline constexpr std::int32_t kUdfFailed = -1;
}  // namespace code

// 44 bytes; every field one aligned 32-bit word written by a single store.
struct AuthoringStatus {
  std::atomic<std::int32_t> state;
  std::atomic<std::int32_t> reserved4;
  std::atomic<std::int32_t> reserved8;
  std::atomic<std::int32_t> progressRange;
  std::atomic<std::int32_t> progressPosition;
  std::atomic<std::int32_t> reserved20[5];
  std::atomic<std::int32_t> errorCode;
};
static_assert(std::atomic<std::int32_t>::is_always_lock_free);
static_assert(sizeof(AuthoringStatus) == 44);
static_assert(offsetof(AuthoringStatus, progressRange) == 12);
static_assert(offsetof(AuthoringStatus, progressPosition) == 16);
static_assert(offsetof(AuthoringStatus, errorCode) == 40);

extern AuthoringStatus authoringStatus;
extern std::atomic<std::int32_t> cancelRequested;

// Sets all 44 bytes to 0.
void ClearAuthoringStatus();
// Copies the block word by word into 44 bytes at destination.
void CopyAuthoringStatus(void* destination);

}  // namespace corvane
