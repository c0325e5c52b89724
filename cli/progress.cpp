/*
 * Formats the text of the terminal progress line and of the final summary. FormatProgress builds
 * on FormatBytes and FormatDuration and turns chunk counts from the status block into bytes with
 * kChunkSize.
 */
#include "progress.h"

#include <algorithm>
#include <cstdio>

#include "api/status.h"
#include "image/image_builder.h"

namespace corvane::cli {

// Divides by 1024 up to TiB, showing a decimal only above bytes: 1000 gives "1000 B", 1536 gives
// "1.5 KiB".
std::string FormatBytes(double bytes) {
  static const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  while (bytes >= 1024.0 && u < 4) {
    bytes /= 1024.0;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return text;
}

std::string FormatDuration(double seconds) {
  if (seconds < 0) seconds = 0;
  // Rounds to the nearest second: 59.6 gives "1:00", and 3661 gives "1:01:01".
  auto s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

std::string FormatProgress(std::int32_t state, std::int32_t range, std::int32_t position, double elapsed,
                           double copyStart, int width) {
  if (state != corvane::state::kWriting) return "Scanning the source folder and laying out the image...";
  // The bar grows with the terminal: 100 columns give 40, 80 give 20, and 70 or fewer give 10.
  const int barWidth = std::clamp(width - 60, 10, 40);
  // A range of 0 shows a full bar at 100%.
  double fraction = range > 0 ? std::clamp(static_cast<double>(position) / range, 0.0, 1.0) : 1.0;
  int filled = static_cast<int>(fraction * barWidth);
  std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(barWidth - filled), '.') + "]";
  double copied = static_cast<double>(position) * kChunkSize;
  double total = static_cast<double>(range) * kChunkSize;
  double copying = elapsed - copyStart;
  // No rate is computed until the copy has run more than 0.2 s, so "--:-- left" is shown at first
  // rather than a wild estimate.
  double rate = copying > 0.2 ? copied / copying : 0.0;
  std::string left = rate > 0 ? FormatDuration((total - copied) / rate) + " left" : "--:-- left";
  char text[256];
  std::snprintf(text, sizeof text, "%s %3d%%  %s / %s  %s/s  %s", bar.c_str(), static_cast<int>(fraction * 100),
                FormatBytes(copied).c_str(), FormatBytes(total).c_str(), FormatBytes(rate).c_str(), left.c_str());
  return text;
}

}  // namespace corvane::cli
