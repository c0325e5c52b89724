// The process-wide inputs and running values of a build.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class ImageBuilder;

inline constexpr std::int32_t kFormatIsoJoliet = 0;  // any other value adds the UDF bridge
inline constexpr const char* kFileListName = "File.lst";

struct JobSettings {
  std::int32_t fileFormat = 0;
  std::string sourcePath;
  std::string applicationId;
  std::string volumeName;
  std::string imagePath;
  std::string fileListPath;
};

extern JobSettings jobSettings;
extern std::int32_t startLsn;
extern ImageBuilder* currentImageBuilder;
extern std::int32_t udfFileStructureStart;
extern std::uint32_t descriptorOffset;

// The image path as every stage opens it: a relative path is taken relative
// to the folder of the running executable.
std::string ResolveImagePath(const std::string& imagePath);

}  // namespace corvane
