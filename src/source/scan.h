// The two passes over the source folder.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class FileTable;

// Counter of the counting pass; the pipeline sets it to 0 before the pass.
extern std::int32_t scanCount;

// Counts the items below folder path + name (and the sub-folders it can
// enter), adding to scanCount; returns scanCount.
std::int32_t CountSourceItems(const std::string& folderPath, const std::string& name);
// 1 when the sub-folder can be listed and yields a folder first.
std::int32_t IsEnterableFolder(const std::string& folderPath, const std::string& name);
// Records the folder (unless topLevel) and everything below it.
void AppendSourceItems(FileTable& table, const std::string& fullPath, const std::string& logicalPath,
                       int topLevel);

// Joins a folder's source path and an item name with one separator.
std::string JoinSourcePath(const std::string& folder, const std::string& name);

}  // namespace corvane
