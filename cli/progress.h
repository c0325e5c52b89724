// The progress line drawn on a terminal while a build runs.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::cli {

// One line: bar, percent, data copied, rate and time left. Before the file
// data are copied (state started) the phase is shown instead.
std::string FormatProgress(std::int32_t state, std::int32_t range, std::int32_t position, double elapsedSeconds,
                           double copyStartSeconds, int width);

std::string FormatBytes(double bytes);
std::string FormatDuration(double seconds);

}  // namespace corvane::cli
