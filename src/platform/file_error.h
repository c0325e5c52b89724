// The error raised by file objects when a platform file operation fails.
#pragma once

#include <stdexcept>
#include <string>

namespace corvane::platform {

class FileError : public std::runtime_error {
 public:
  // Causes: the platform's error numbers classified; only kDiskFull is
  // fixed by the system (a short write).
  enum Cause {
    kNone = 0,
    kGeneric = 1,
    kFileNotFound = 2,
    kBadPath = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidFile = 6,
    kRemoveCurrentDir = 7,
    kDirectoryFull = 8,
    kBadSeek = 9,
    kHardIo = 10,
    kSharingViolation = 11,
    kLockViolation = 12,
    kDiskFull = 13,
    kEndOfFile = 14,
  };

  FileError(int cause, int osError, std::string fileName);

  int cause() const { return cause_; }
  int osError() const { return osError_; }
  const std::string& fileName() const { return fileName_; }

  // The platform's own classification of an error number.
  static int CauseOf(int osError);

 private:
  int cause_;
  int osError_;
  std::string fileName_;
};

}  // namespace corvane::platform
