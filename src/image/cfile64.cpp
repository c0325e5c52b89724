/*
 * Wraps one platform file handle with opening, closing, sequential reads and writes, 64-bit
 * seeking and sizing, range locks and duplication. The handle, the closeOnDelete flag and the file
 * name are the shared state, and Reset returns all three to the unopened state after each close or
 * abort. Open reports failure through its result and an optional FileOpenError. The other calls
 * raise platform::FileError through RaiseLastError. The destructor closes only an owned handle,
 * and it does so through Abort so that no exception leaves it.
 */
#include "image/cfile64.h"

namespace corvane {

using platform::FileError;

CFile64::CFile64() = default;

CFile64::CFile64(platform::FileHandle handle, bool closeOnDelete) : hFile_(handle), closeOnDelete_(closeOnDelete) {}

CFile64::~CFile64() {
  // An attached handle with closeOnDelete false stays open; only the fields are cleared.
  if (IsOpen() && closeOnDelete_) {
    // A destructor cannot raise; a failed close is dropped here.
    Abort();
  } else {
    Reset();
  }
}

void CFile64::Reset() {
  hFile_ = platform::kInvalidHandle;
  closeOnDelete_ = false;
  fileName_.clear();
}

// When the last error is 0 this returns normally, and the caller goes on with whatever result the
// platform call gave.
void CFile64::RaiseLastError(const std::string& fileName) {
  int e = platform::LastError();
  if (e == 0) return;
  throw FileError(FileError::CauseOf(e), e, fileName);
}

bool CFile64::Open(const std::string& path, unsigned access, unsigned share, platform::Creation creation,
                   FileOpenError* error) {
  platform::FileHandle h = platform::OpenFile(path, access, share, creation);
  if (h == platform::kInvalidHandle) {
    if (error) {
      error->osError = platform::LastError();
      error->cause = FileError::CauseOf(error->osError);
      error->fileName = path;
    }
    return false;
  }
  hFile_ = h;
  fileName_ = path;
  closeOnDelete_ = true;
  return true;
}

void CFile64::Close() {
  bool failed = false;
  int e = 0;
  if (IsOpen()) {
    failed = !platform::CloseFile(hFile_);
    if (failed) e = platform::LastError();
  }
  // Reset runs before the throw, so the object counts as closed even when the close failed; a
  // failure that carries no error code is not raised.
  Reset();
  if (failed && e != 0) throw FileError(FileError::CauseOf(e), e, {});
}

void CFile64::Abort() {
  if (IsOpen()) platform::CloseFile(hFile_);
  Reset();
}

std::uint32_t CFile64::Read(void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  if (!platform::ReadFile(hFile_, buffer, count, &done)) RaiseLastError();
  return done;
}

void CFile64::Write(const void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  if (!platform::WriteFile(hFile_, buffer, count, &done)) {
    RaiseLastError(fileName_);
    return;
  }
  // A short write that the platform did not report as failed is raised as kDiskFull with osError
  // -1.
  if (done < count) throw FileError(FileError::kDiskFull, -1, fileName_);
}

std::uint64_t CFile64::Seek(std::uint64_t offset, SeekOrigin origin, bool forward) {
  std::uint64_t target = offset;
  if (origin == current || origin == end) {
    std::uint64_t base = origin == current ? GetPosition() : GetLength();
    // With forward false the offset is subtracted: at position 5000, Seek(48, current, false)
    // targets 4952.
    target = forward ? base + offset : base - offset;
  }
  std::int64_t r = platform::SetFilePosition(hFile_, static_cast<std::int64_t>(target));
  if (r < 0) RaiseLastError();
  return static_cast<std::uint64_t>(r);
}

std::uint64_t CFile64::GetLength() const {
  std::int64_t r = platform::GetFileLength(hFile_);
  if (r < 0) RaiseLastError();
  return static_cast<std::uint64_t>(r);
}

void CFile64::SetLength(std::uint64_t length) {
  Seek(length, begin);
  // The position is left at length afterwards.
  if (!platform::SetEndOfFile(hFile_)) RaiseLastError();
}

std::uint64_t CFile64::GetPosition() const {
  std::int64_t r = platform::GetFilePosition(hFile_);
  if (r < 0) RaiseLastError();
  return static_cast<std::uint64_t>(r);
}

void CFile64::Flush() {
  if (!IsOpen()) return;
  if (!platform::FlushFile(hFile_)) RaiseLastError();
}

std::unique_ptr<CFile64> CFile64::Duplicate() const {
  auto copy = std::make_unique<CFile64>();
  platform::FileHandle h = platform::DuplicateFile(hFile_);
  if (h == platform::kInvalidHandle) {
    int e = platform::LastError();
    throw FileError(FileError::CauseOf(e), e, {});
  }
  copy->hFile_ = h;
  copy->fileName_ = fileName_;
  // closeOnDelete is copied as well, so duplicating a non-owning file gives a copy that also
  // leaves its own handle open.
  copy->closeOnDelete_ = closeOnDelete_;
  return copy;
}

void CFile64::LockRange(std::uint64_t position, std::uint64_t count) {
  if (!platform::LockFileRange(hFile_, position, count)) RaiseLastError();
}

void CFile64::UnlockRange(std::uint64_t position, std::uint64_t count) {
  if (!platform::UnlockFileRange(hFile_, position, count)) RaiseLastError();
}

platform::FileType CFile64::GetFileType() const { return platform::GetHandleType(hFile_); }

}  // namespace corvane
