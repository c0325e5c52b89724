/*
 * Runs one build under a process-wide mutex: it clears the status block, marks it started, and
 * calls the Corvane driver. Any exception escaping the driver is turned into kIoError, together
 * with an error trace and an error report. The block then ends as done, or as failed with the
 * result stored in errorCode.
 */
#include "api/authoring.h"

#include <exception>
#include <mutex>
#include <new>
#include <string>

#include "api/hooks.h"
#include "api/status.h"
#include "pipeline/pipeline.h"
#include "platform/file_error.h"

namespace corvane {

static std::mutex g_buildMutex;

void StopBuild() {
  TraceHook("[StopAuthoring] called");
  // Takes no lock, so any thread can call it while a build holds g_buildMutex.
  cancelRequested.store(1);
}

std::int32_t RunAuthoring(std::int32_t fileFormat, std::int32_t lsn, const char* sourcePath,
                          const char* imagePath, const char* applicationId, const char* volumeName) {
  // Serialises builds, so the shared status block and cancel flag belong to one build at a time.
  std::lock_guard<std::mutex> lock(g_buildMutex);
  ClearAuthoringStatus();
  authoringStatus.state.store(state::kStarted);
  std::int32_t result;
  try {
    // A null image path becomes an empty string; the other texts are passed on as they are.
    result = Corvane(fileFormat, lsn, sourcePath, std::string(imagePath ? imagePath : ""), applicationId,
                     volumeName);
  } catch (const platform::FileError& e) {
    // The stages turn file errors into 0x31007 themselves; this is the last net.
    TraceHook("[---ERROR---] - I/O Error : %s ( Error Code : %d )", e.fileName().c_str(), e.osError());
    ErrorHook(code::kIoError, e.fileName().c_str());
    result = code::kIoError;
  } catch (const std::bad_alloc&) {
    TraceHook("[---ERROR---] - Out of Memory");
    ErrorHook(code::kIoError, "");
    result = code::kIoError;
  } catch (const std::exception& e) {
    TraceHook("[---ERROR---] - Internal Error : %s", e.what());
    ErrorHook(code::kIoError, "");
    result = code::kIoError;
  } catch (...) {
    TraceHook("[---ERROR---] - Internal Error");
    ErrorHook(code::kIoError, "");
    result = code::kIoError;
  }
  if (result == code::kSuccess) {
    authoringStatus.state.store(state::kDone);
  } else {
    // errorCode is stored before state, and CopyAuthoringStatus loads state first, so a reader
    // that sees kFailed also sees the code.
    authoringStatus.errorCode.store(result);
    authoringStatus.state.store(state::kFailed);
  }
  return result;
}

}  // namespace corvane
