// corvane: authors a disc image of a folder from the command line.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "api/authoring.h"
#include "api/hooks.h"
#include "api/status.h"
#include "messages.h"
#include "options.h"
#include "platform/platform.h"
#include "progress.h"

namespace {

std::atomic<int> g_interrupts {0};

void OnSignal(int) {
  if (g_interrupts.fetch_add(1) >= 1) {
    static const char text[] = "\ncorvane: interrupted again, exiting now\n";
    [[maybe_unused]] auto n = ::write(2, text, sizeof text - 1);
    ::_exit(130);
  }
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

int TerminalWidth() {
  winsize ws {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(argc, argv, std::getenv("SOURCE_DATE_EPOCH"), options, error)) {
    std::fprintf(stderr, "corvane: %s\nTry 'corvane --help' for more information.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(cli::kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("corvane %s\n", CORVANE_VERSION);
    return 0;
  }

  const std::string source = Absolute(options.sourceDir);
  const std::string image = Absolute(options.imageFile);
  if (options.clock) platform::SetClockOverride(options.clock);

  cli::Reporter reporter(options.verbose);
  SetDiagnosticSink(&reporter);

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);

  const bool terminal = !options.quiet && ::isatty(STDERR_FILENO);
  const auto started = std::chrono::steady_clock::now();
  std::atomic<bool> finished {false};
  std::int32_t result = 0;
  std::thread build([&] {
    result = RunAuthoring(options.udf ? 1 : 0, options.startLsn, source.c_str(), image.c_str(),
                          options.applicationId.c_str(), options.volumeName.c_str());
    finished.store(true);
  });

  // Poll the status a few times a second; a stop request made before the
  // copy of file data began is repeated once the copy begins, since the
  // library forgets requests made during the scan and layout.
  int stopsSent = 0;
  bool sawWriting = false;
  double copyStart = 0;
  std::size_t drawn = 0;
  while (!finished.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::int32_t words[11];
    CopyAuthoringStatus(words);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    bool writing = words[0] == state::kWriting;
    if (writing && !sawWriting) {
      sawWriting = true;
      copyStart = elapsed;
      if (stopsSent == 1) {
        StopBuild();
        stopsSent = 2;
      }
    }
    if (g_interrupts.load() > 0 && stopsSent == 0) {
      StopBuild();
      stopsSent = sawWriting ? 2 : 1;
    }
    if (terminal) {
      std::string line = cli::FormatProgress(words[0], words[3], words[4], elapsed, copyStart, TerminalWidth());
      std::string pad = line.size() < drawn ? std::string(drawn - line.size(), ' ') : std::string();
      std::fprintf(stderr, "\r%s%s", line.c_str(), pad.c_str());
      std::fflush(stderr);
      drawn = line.size();
    }
  }
  build.join();
  SetDiagnosticSink(nullptr);
  if (terminal && drawn) std::fprintf(stderr, "\r%s\r", std::string(drawn, ' ').c_str());

  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto report = reporter.snapshot();
  if (result == code::kSuccess) {
    if (!options.quiet) {
      struct stat st {};
      double size = ::stat(image.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
      std::printf("Image:      %s\n", image.c_str());
      std::printf("Size:       %s (%.0f bytes)\n", cli::FormatBytes(size).c_str(), size);
      std::printf("Contents:   %ld files, %ld folders\n", report.fileCount, report.folderCount > 0 ? report.folderCount - 1 : 0);
      std::printf("Volume:     %s%s\n", options.volumeName.c_str(), options.udf ? " (ISO 9660 + Joliet + UDF)" : " (ISO 9660 + Joliet)");
      std::printf("Time:       %s, %s/s\n", cli::FormatDuration(elapsed).c_str(),
                  cli::FormatBytes(elapsed > 0 ? size / elapsed : size).c_str());
    }
    return 0;
  }
  if (result == code::kStopped) {
    std::fprintf(stderr, "corvane: the build was stopped; a partial image was left at %s\n", image.c_str());
    return 130;
  }
  std::fprintf(stderr, "corvane: %s\n", cli::DescribeFailure(result, report, image, source).c_str());
  return 1;
}
