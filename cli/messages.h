// What the command tells its user: diagnostics it gathers from the
// library's hooks, and one plain sentence per failure.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "api/hooks.h"

namespace corvane::cli {

// Collects what the build reports; prints everything with --verbose.
class Reporter : public DiagnosticSink {
 public:
  explicit Reporter(bool verbose) : verbose_(verbose) {}
  void OnTraceOpen(std::string_view text) override;
  void OnTrace(std::string_view message) override;
  void OnError(std::int32_t code, std::string_view text) override;

  struct Snapshot {
    std::string lastErrorTrace;  // last "[---ERROR---]" message
    std::string errorPath;       // first non-empty text given with a failure code
    std::int32_t errorPathCode = 0;
    long fileCount = -1, folderCount = -1;
  };
  Snapshot snapshot() const;

 private:
  bool verbose_;
  mutable std::mutex mutex_;
  Snapshot state_;
};

// A plain sentence for a failed build, naming the file concerned.
std::string DescribeFailure(std::int32_t result, const Reporter::Snapshot& report, const std::string& imagePath,
                            const std::string& sourceDir);

}  // namespace corvane::cli
