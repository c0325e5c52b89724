/*
 * Builds the exception that file operations raise. Its message is the platform's text for the
 * error number, or "disk full" for that cause, prefixed with "name: " when a file name is given.
 * CauseOf leaves classification of error numbers to the platform layer.
 */
#include "platform/file_error.h"

#include "platform/platform.h"

namespace corvane::platform {

static std::string Describe(int cause, int osError, const std::string& fileName) {
  std::string text = cause == FileError::kDiskFull ? std::string("disk full") : ErrorText(osError);
  if (!fileName.empty()) text = fileName + ": " + text;
  return text;
}

FileError::FileError(int cause, int osError, std::string fileName)
    : std::runtime_error(Describe(cause, osError, fileName)),
      cause_(cause),
      osError_(osError),
      fileName_(std::move(fileName)) {}

int FileError::CauseOf(int osError) { return ClassifyFileError(osError); }

}  // namespace corvane::platform
