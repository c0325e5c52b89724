// The library's exported functions.
#include "corvane.h"

#include "api/authoring.h"
#include "api/hooks.h"
#include "api/status.h"

extern "C" {

// The exported entry always builds format 0, with no UDF; the catch-all keeps exceptions from
// crossing the C boundary.
CORVANE_API int32_t RomAuthoring(int32_t startLsn, const char* sourcePath, const char* imagePath,
                                 const char* applicationId, const char* volumeName) {
  try {
    return corvane::RunAuthoring(0, startLsn, sourcePath, imagePath,
                                 applicationId, volumeName);
  } catch (...) {
    return corvane::code::kIoError;
  }
}

// If StopBuild throws, for example from the sink its trace reaches, the flag is still set.
CORVANE_API void StopAuthoring(void) {
  try {
    corvane::StopBuild();
  } catch (...) {
    corvane::cancelRequested.store(1);
  }
}

// Always returns 1, whether or not a block was given.
CORVANE_API int32_t GetAuthoringStatus(void* status) {
  // A null block is ignored rather than written through.
  if (status) corvane::CopyAuthoringStatus(status);
  return 1;
}

}  // extern "C"
