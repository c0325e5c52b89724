// Helpers shared by the tests: temporary trees, file contents, recorded
// hook calls, running commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "api/hooks.h"

namespace corvane::test {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  fs::path operator/(const std::string& relative) const { return path_ / relative; }

 private:
  fs::path path_;
};

// Writes a file (creating folders); content is repeated bytes of a pattern
// that depends on the offset, so misplaced data shows.
void WriteFile(const fs::path& path, const std::string& content);
void WritePatternFile(const fs::path& path, std::uint64_t size, std::uint32_t seed = 1);
std::string ReadFile(const fs::path& path);
std::vector<std::uint8_t> ReadBytes(const fs::path& path, std::uint64_t offset, std::size_t count);
std::vector<std::uint8_t> ReadSector(const fs::path& image, std::uint32_t sector);

std::uint32_t Le32At(const std::vector<std::uint8_t>& b, std::size_t offset);
std::uint16_t Le16At(const std::vector<std::uint8_t>& b, std::size_t offset);
std::uint32_t Be32At(const std::vector<std::uint8_t>& b, std::size_t offset);

// Records every hook call while it is attached.
class RecordingSink : public DiagnosticSink {
 public:
  RecordingSink();
  ~RecordingSink() override;
  void OnTraceOpen(std::string_view text) override;
  void OnTrace(std::string_view message) override;
  void OnError(std::int32_t code, std::string_view text) override;

  std::vector<std::string> traces;
  std::vector<std::pair<std::int32_t, std::string>> errors;
  // Every call in order: "open:...", "trace:...", "error:<code hex>:<text>".
  std::vector<std::string> calls;
  bool Traced(const std::string& message) const;
};

// Builds an image through the library's build entry with a file format.
std::int32_t Author(const fs::path& source, const fs::path& image, std::int32_t fileFormat = 0,
                    std::int32_t startLsn = 0, const std::string& volume = "TESTVOL",
                    const std::string& applicationId = "CORVANE TEST");

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};
// Runs a shell command line.
CommandResult Run(const std::string& commandLine);
bool HaveCommand(const std::string& name);
std::string Quote(const std::string& text);

// Every file and folder below root: relative path -> content ("<dir>" for folders).
std::vector<std::pair<std::string, std::string>> ListTree(const fs::path& root);

}  // namespace corvane::test
