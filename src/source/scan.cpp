/*
 * Walks the source folder twice. CountSourceItems adds items to the global scanCount, and
 * AppendSourceItems records each folder and file into a FileTable. Both recurse into sub-folders
 * and skip the "." and ".." entries. Folder links are recorded but not entered.
 */
#include "source/scan.h"

#include "platform/platform.h"
#include "source/file_table.h"

namespace corvane {

std::int32_t scanCount = 0;

std::string JoinSourcePath(const std::string& folder, const std::string& name) {
  // No separator is added when the folder already ends with one.
  if (!folder.empty() && platform::IsPathSeparator(folder.back())) return folder + name;
  return folder + platform::kPathSeparator + name;
}

static std::string WithSeparator(std::string path) {
  if (path.empty() || !platform::IsPathSeparator(path.back())) path += platform::kPathSeparator;
  return path;
}

static bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// A link to a folder is recorded but never entered, so a link loop cannot
// make the scan recurse.
static bool IsFolderLink(const std::string& path) {
  platform::ItemInfo info;
  return platform::LookupItem(path, info) && info.type == platform::ItemType::kFolderLink;
}

std::int32_t IsEnterableFolder(const std::string& folderPath, const std::string& name) {
  std::string folder = WithSeparator(folderPath + name);
  // A link gives 0 before any listing is tried.
  if (IsFolderLink(folderPath + name)) return 0;
  platform::FolderListing listing;
  if (!listing.Open(folder)) return 0;
  platform::ListedItem item;
  // An unlistable or empty folder gives 0, and so does one whose first listed item is not a
  // folder.
  if (!listing.Next(item)) return 0;
  return item.isFolder ? 1 : 0;
}

std::int32_t CountSourceItems(const std::string& folderPath, const std::string& name) {
  std::string folder = WithSeparator(folderPath + name);
  platform::FolderListing listing;
  // The running total is returned, since scanCount accumulates across calls.
  if (!listing.Open(folder)) return scanCount;
  platform::ListedItem item;
  while (listing.Next(item)) {
    ++scanCount;
    if (!item.isFolder) continue;
    if (IsDotEntry(item.name)) {
      // Dot entries were counted above and are taken back out.
      --scanCount;
    } else if (IsEnterableFolder(folder, item.name) == 1) {
      CountSourceItems(folder, item.name);
    }
  }
  return scanCount;
}

void AppendSourceItems(FileTable& table, const std::string& fullPath, const std::string& logicalPath,
                       int topLevel) {
  if (!topLevel) {
    auto cut = logicalPath.rfind('\\');
    // The parent keeps its trailing backslash: "Root\A\B" splits into "Root\A\" and "B". With no
    // backslash, rfind gives npos, cut + 1 wraps to 0, and the parent is empty.
    std::string parent = logicalPath.substr(0, cut + 1);
    std::string name = logicalPath.substr(cut + 1);
    table.AddEntry(fullPath, parent, name, 0);
    // The link itself is recorded as a folder, but its contents are not.
    if (IsFolderLink(fullPath)) return;
  }
  platform::FolderListing listing;
  if (!listing.Open(WithSeparator(fullPath))) return;
  platform::ListedItem item;
  while (listing.Next(item)) {
    if (IsDotEntry(item.name)) continue;
    std::string itemPath = JoinSourcePath(fullPath, item.name);
    if (item.isFolder) {
      // AddEntry checks for a backslash in the name as well. Only the first report is kept.
      if (item.name.find('\\') != std::string::npos) table.NoteUnsupported(itemPath, "name contains a backslash");
      AppendSourceItems(table, itemPath, logicalPath + "\\" + item.name, 0);
    } else {
      // Files get the folder's logical path as their parent; AddEntry appends the backslash.
      table.AddEntry(itemPath, logicalPath, item.name, 1);
    }
  }
}

}  // namespace corvane
