/*
 * Provides the file, image and process helpers the tests share: a self-removing temporary folder,
 * writers and readers of files and sectors, and little- and big-endian field readers. It also
 * provides a diagnostic sink that records hook calls, a wrapper around the library's authoring
 * entry, and shell command running. Sector reads assume 2048-byte sectors, as does the directory
 * walker built on ReadBytes.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "api/authoring.h"

namespace corvane::test {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated buffer rather
  // than the string's own data.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  char* made = ::mkdtemp(buffer.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore permissions a test may have removed, then delete.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    // Adds owner rights back to each entry so remove_all can enter and delete folders a test made
    // unreadable; symlinks are skipped so their targets keep their permissions.
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  // The iterator never visits the root itself, so its rights are restored separately; errors go
  // into ec because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void WritePatternFile(const fs::path& path, std::uint64_t size, std::uint32_t seed) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<char> block(65536);
  std::uint64_t written = 0;
  // The same seed always reproduces the same bytes, and different seeds start the generator at
  // different states.
  std::uint32_t x = seed * 2654435761u + 1;
  while (written < size) {
    for (auto& c : block) {
      x = x * 1664525u + 1013904223u;
      // Only the top byte of each step is kept, because the low bits of a power-of-two linear
      // congruential generator repeat with short periods.
      c = static_cast<char>(x >> 24);
    }
    // The last block is cut to what is left, e.g. a size of 70000 writes 65536 and then 4464
    // bytes.
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - written));
    out.write(block.data(), static_cast<std::streamsize>(n));
    written += n;
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path, std::uint64_t offset, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::uint8_t> bytes(count, 0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // A read past the end of the file yields fewer bytes, and shrinking to gcount returns only
  // those, so a short image gives a short vector rather than zero padding.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::vector<std::uint8_t> ReadSector(const fs::path& image, std::uint32_t sector) {
  return ReadBytes(image, static_cast<std::uint64_t>(sector) * 2048, 2048);
}

std::uint32_t Le32At(const std::vector<std::uint8_t>& b, std::size_t o) {
  // Bytes promote to int before shifting; the top byte is cast to unsigned first so a value of
  // 0x80 or more reaches bit 31 without overflowing int.
  return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
}
std::uint16_t Le16At(const std::vector<std::uint8_t>& b, std::size_t o) {
  return static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8));
}
std::uint32_t Be32At(const std::vector<std::uint8_t>& b, std::size_t o) {
  return (static_cast<std::uint32_t>(b[o]) << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3];
}

// Attaches itself as the global diagnostic sink for its lifetime; because the destructor always
// sets null, destroying a nested sink leaves none attached.
RecordingSink::RecordingSink() { SetDiagnosticSink(this); }
RecordingSink::~RecordingSink() { SetDiagnosticSink(nullptr); }
void RecordingSink::OnTraceOpen(std::string_view text) { calls.push_back("open:" + std::string(text)); }
void RecordingSink::OnTrace(std::string_view message) {
  traces.emplace_back(message);
  calls.push_back("trace:" + std::string(message));
}
void RecordingSink::OnError(std::int32_t code, std::string_view text) {
  errors.emplace_back(code, std::string(text));
  char hex[16];
  // The code is printed as unsigned upper-case hex, so a negative code shows its two's complement,
  // e.g. -1 becomes FFFFFFFF.
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
  calls.push_back("error:" + std::string(hex) + ":" + std::string(text));
}
bool RecordingSink::Traced(const std::string& message) const {
  return std::find(traces.begin(), traces.end(), message) != traces.end();
}

std::int32_t Author(const fs::path& source, const fs::path& image, std::int32_t fileFormat, std::int32_t startLsn,
                    const std::string& volume, const std::string& applicationId) {
  // The library entry takes the application id before the volume name, the reverse of Author's
  // order.
  return RunAuthoring(fileFormat, startLsn, source.string().c_str(), image.string().c_str(), applicationId.c_str(),
                      volume.c_str());
}

CommandResult Run(const std::string& commandLine) {
  CommandResult result;
  std::string full = commandLine + " 2>&1";
  FILE* pipe = ::popen(full.c_str(), "r");
  // If the shell cannot be started, exitCode stays -1 and output stays empty.
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = ::pclose(pipe);
  // A command killed by a signal reports 128 plus the signal number, as shells do, e.g. SIGKILL
  // gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// command -v succeeds only when the name resolves to something the shell can run.
bool HaveCommand(const std::string& name) { return Run("command -v " + name + " >/dev/null").exitCode == 0; }

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Each embedded single quote closes the quoted run, adds an escaped quote and reopens it, e.g.
    // it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::vector<std::pair<std::string, std::string>> ListTree(const fs::path& root) {
  // The map sorts by relative path, so two trees with the same contents compare equal whatever
  // order the directory iteration used.
  std::map<std::string, std::string> items;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    items[rel] = e.is_directory() ? "<dir>" : ReadFile(e.path());
  }
  return {items.begin(), items.end()};
}

}  // namespace corvane::test
