// File class with 64-bit positions and lengths over a platform file handle.
// Every failure of the platform raises platform::FileError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_error.h"
#include "platform/platform.h"

namespace corvane {

// Filled by a failed Open when the caller asks for it.
struct FileOpenError {
  int cause = platform::FileError::kNone;
  int osError = 0;
  std::string fileName;
};

class CFile64 {
 public:
  enum SeekOrigin { begin = 0, current = 1, end = 2 };

  CFile64();
  CFile64(platform::FileHandle handle, bool closeOnDelete);  // attach
  ~CFile64();
  CFile64(const CFile64&) = delete;
  CFile64& operator=(const CFile64&) = delete;

  bool Open(const std::string& path, unsigned access, unsigned share, platform::Creation creation,
            FileOpenError* error = nullptr);
  void Close();
  void Abort();
  std::uint32_t Read(void* buffer, std::uint32_t count);
  void Write(const void* buffer, std::uint32_t count);
  std::uint64_t Seek(std::uint64_t offset, SeekOrigin origin, bool forward = true);
  void SeekToBegin() { Seek(0, begin); }
  std::uint64_t SeekToEnd() { return Seek(0, end); }
  std::uint64_t GetLength() const;
  void SetLength(std::uint64_t length);
  std::uint64_t GetPosition() const;
  void Flush();
  std::unique_ptr<CFile64> Duplicate() const;
  void LockRange(std::uint64_t position, std::uint64_t count);
  void UnlockRange(std::uint64_t position, std::uint64_t count);
  platform::FileHandle GetHandle() const { return hFile_; }
  platform::FileType GetFileType() const;
  std::string GetFilePath() const { return fileName_; }
  void SetFilePath(const std::string& path) { fileName_ = path; }
  bool IsOpen() const { return hFile_ != platform::kInvalidHandle; }
  bool closeOnDelete() const { return closeOnDelete_; }

 private:
  // Raises the file error of the platform's last error (nothing when it is 0).
  static void RaiseLastError(const std::string& fileName = {});
  void Reset();

  platform::FileHandle hFile_ = platform::kInvalidHandle;
  bool closeOnDelete_ = false;
  std::string fileName_;
};

}  // namespace corvane
