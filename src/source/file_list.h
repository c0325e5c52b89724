// The file list "File.lst": the sorted tree handed from the scan to the
// image builder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

class FileTable;

// Orders the recorded entries level by level by logical path.
void SortFileTable(FileTable& table);
// Sorts the table and writes the list to path, replacing any earlier list.
// False when the list cannot be created or fully written (error: the
// platform's error number); an earlier list is then gone, so nothing stale
// can be read back.
bool WriteFileList(FileTable& table, const std::string& path, int* error = nullptr);

// Component-wise comparison of two logical paths: negative, 0 or positive.
// Components are compared with A to Z folded to a to z; components equal
// after folding are ordered by their raw bytes.
int CompareLogicalPaths(std::string_view a, std::string_view b);

}  // namespace corvane
