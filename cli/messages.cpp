/*
 * Reporter is the sink the command attaches to the build's diagnostic hooks. It echoes traces and
 * error reports to stderr only under --verbose, but always records the last "[---ERROR---]" trace,
 * the first path given with a failure code, and the file and folder totals parsed from trace text.
 * A mutex guards that state, because hooks arrive on the build thread while main reads a snapshot.
 * DescribeFailure turns a result code plus that snapshot into one sentence, adding the OS reason
 * taken from "( Error Code : N )" in the last error trace.
 */
#include "messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/status.h"
#include "platform/platform.h"

namespace corvane::cli {

void Reporter::OnTraceOpen(std::string_view text) {
  // Returns before taking the lock when not verbose, since nothing from this hook is recorded.
  if (!verbose_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::fprintf(stderr, "corvane: [open] %.*s\n", static_cast<int>(text.size()), text.data());
}

void Reporter::OnTrace(std::string_view message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (verbose_) std::fprintf(stderr, "corvane: %.*s\n", static_cast<int>(message.size()), message.data());
  // rfind with position 0 is a starts-with test; each later error trace replaces the earlier one.
  if (message.rfind("[---ERROR---]", 0) == 0) state_.lastErrorTrace = std::string(message);
  // Reads the number after an exact prefix: "Total File Count : 120" sets fileCount to 120. A
  // prefix followed by no digits gives 0 from strtol, and a field stays -1 until such a message
  // arrives.
  auto number = [&](const char* prefix, long& out) {
    std::size_t n = std::strlen(prefix);
    if (message.size() > n && message.compare(0, n, prefix) == 0)
      out = std::strtol(std::string(message.substr(n)).c_str(), nullptr, 10);
  };
  number("Total File Count : ", state_.fileCount);
  number("Total Folder Count : ", state_.folderCount);
}

void Reporter::OnError(std::int32_t code, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (verbose_)
    std::fprintf(stderr, "corvane: [error hook] 0x%X %.*s\n", static_cast<unsigned>(code),
                 static_cast<int>(text.size()), text.data());
  // Success (1) and stopped (0) codes and empty texts are ignored, and only the first qualifying
  // text is kept, so later reports cannot replace the path that failed first.
  if (code != 1 && code != 0 && !text.empty() && state_.errorPath.empty()) {
    state_.errorPath = std::string(text);
    state_.errorPathCode = code;
  }
}

Reporter::Snapshot Reporter::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, so the caller gets a consistent set of fields.
  return state_;
}

// "( Error Code : 13 )" in a traced message, as text.
static std::string ReasonOf(const std::string& trace) {
  auto at = trace.find("( Error Code : ");
  if (at == std::string::npos) return {};
  // 15 is the length of "( Error Code : "; atoi stops at the first non-digit, and a zero, negative
  // or unparsable number gives an empty reason.
  int error = std::atoi(trace.c_str() + at + 15);
  if (error <= 0) return {};
  return " (" + platform::ErrorText(error) + ")";
}

std::string DescribeFailure(std::int32_t result, const Reporter::Snapshot& r, const std::string& imagePath,
                            const std::string& sourceDir) {
  const std::string& path = r.errorPath;
  const std::string reason = ReasonOf(r.lastErrorTrace);
  switch (result) {
    case code::kOpenError:
      // An open error with no path, or one naming the image itself, is reported as the image not
      // being creatable.
      if (path == imagePath || path.empty()) return "cannot create the image file " + imagePath + reason;
      return "cannot open source file " + path + reason;
    case code::kFileListError: {
      // The folder is joined directly to "File.lst" below, with no separator added.
      std::string folder = platform::ExecutableFolder();
      if (r.lastErrorTrace.find("File List Write Error") != std::string::npos)
        return "the folder of the corvane executable is not writable: the file list " + path +
               " cannot be written there" + reason;
      return "the file list " + (path.empty() ? folder + "File.lst" : path) + " cannot be read back" + reason;
    }
    case code::kFileModified: return path + " changed size during authoring";
    case code::kParameterError: return "a required text (source, image, application identifier or volume name) is empty";
    case code::kNoFiles: return "the source folder is empty or cannot be read: " + sourceDir;
    case code::kIoError:
      return "read or write failure on " + (path.empty() ? imagePath : path) + reason;
    case code::kUnsupportedItem: {
      // "... : PATH ( reason )" gives "reason: PATH".
      auto open = r.lastErrorTrace.rfind(" ( ");
      std::string why = open == std::string::npos ? std::string("cannot be recorded")
                                                  : r.lastErrorTrace.substr(open + 3, r.lastErrorTrace.size() - open - 5);
      return why + ": " + path;
    }
    case code::kImageNotFound:
    case code::kPvdError:
    case code::kJolietError:
    case code::kTerminatorError:
      return "cannot write the volume descriptors into " + imagePath + reason;
    case code::kUdfFailed: return "cannot write the UDF structures into " + imagePath + reason;
    // Codes with no case of their own, such as the separate UDF stage codes or the null-path
    // codes, are shown in hex.
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "the build failed with code 0x%X", static_cast<unsigned>(result));
      return text;
    }
  }
}

}  // namespace corvane::cli
