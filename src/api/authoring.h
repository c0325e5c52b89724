// One complete build as the exported entry point runs it: status block,
// driver, and the guarantee that nothing is raised out of it.
#pragma once

#include <cstdint>

namespace corvane {

// Serialised: a second call waits until the running build has ended.
std::int32_t RunAuthoring(std::int32_t fileFormat, std::int32_t startLsn, const char* sourcePath,
                          const char* imagePath, const char* applicationId, const char* volumeName);

// Asks the running build to stop (the copy of file data sees it).
void StopBuild();

}  // namespace corvane
