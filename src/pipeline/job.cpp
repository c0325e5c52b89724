/*
 * Holds the process-wide build settings and running values, and resolves a relative image path
 * against the executable's folder.
 */
#include "pipeline/job.h"

#include "platform/platform.h"

namespace corvane {

JobSettings jobSettings;
std::int32_t startLsn = 0;
ImageBuilder* currentImageBuilder = nullptr;
std::int32_t udfFileStructureStart = 0;
std::uint32_t descriptorOffset = 0;

std::string ResolveImagePath(const std::string& imagePath) {
  if (!platform::IsRelativePath(imagePath)) return imagePath;
  return platform::ExecutableFolder() + imagePath;
}

}  // namespace corvane
