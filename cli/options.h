// Command-line options of the corvane command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::cli {

struct Options {
  std::string sourceDir;
  std::string imageFile;
  std::string volumeName;       // empty: the source folder's own name
  std::string applicationId = "CORVANE";
  std::int32_t startLsn = 0;
  bool udf = false;
  bool verbose = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::optional<std::int64_t> clock;  // --date or SOURCE_DATE_EPOCH, seconds since 1970
};

// Parses argv; on a usage error returns false with a message in error.
bool ParseOptions(int argc, char** argv, const char* sourceDateEpoch, Options& options, std::string& error);

// Name of a folder as the default volume name ("/data/My Disc/" gives "My Disc").
std::string FolderName(const std::string& path);

extern const char* const kUsage;

}  // namespace corvane::cli
