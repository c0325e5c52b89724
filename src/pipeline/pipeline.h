// The driver of one build.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// Runs one build with the given file format (0: ISO 9660 and Joliet; other:
// with the UDF bridge). Returns 1 or the result of the first failing stage.
std::int32_t Corvane(std::int32_t fileFormat, std::int32_t startLsn, const char* sourcePath,
                     std::string imagePath, const char* applicationId, const char* volumeName);

// Checks and stores the inputs; 1 when every text is present, 0 otherwise.
std::int32_t InitializeJobSettings(std::int32_t fileFormat, const char* sourcePath,
                                   const std::string& imagePath, const char* applicationId,
                                   const char* volumeName);

}  // namespace corvane
