/*
 * Stops the build before the image is written when the scanned table holds something the formats
 * cannot record. The item the scan already marked as unsupported is checked first. Then each entry
 * is checked for the folder count and its name lengths.
 */
#include "pipeline/item_check.h"

#include <string>

#include "api/hooks.h"
#include "api/status.h"
#include "pipeline/job.h"
#include "platform/text.h"
#include "source/file_table.h"

namespace corvane {

static std::int32_t Refuse(const std::string& path, const char* reason) {
  TraceHook("[---ERROR---] - Item Cannot Be Recorded : %s ( %s )", path.c_str(), reason);
  ErrorHook(code::kUnsupportedItem, path.c_str());
  return code::kUnsupportedItem;
}

std::int32_t CheckRecordedItems(const FileTable& table, std::int32_t fileFormat) {
  if (const auto& item = table.unsupported()) return Refuse(item->path, item->reason.c_str());
  std::uint32_t folders = 1;  // the root
  for (std::int32_t i = 1; i < table.nextSlot(); ++i) {
    const FileTableEntry& e = table[i];
    std::string name(e.name, static_cast<std::size_t>(e.nameLength));
    std::string path(e.sourcePath, static_cast<std::size_t>(e.sourcePathLength));
    bool isFile = kind::IsFile(e.kind);
    // Slot 0 is the root, counted up front. Because of the &&, only folders raise the count, so
    // the 65535th folder after the root is refused.
    if (!isFile && ++folders > kMaxFolders) return Refuse(path, "more than 65535 folders");
    // File limits are two below folder limits to leave room for ";1": 219 + 2 = 221, the ISO
    // identifier maximum.
    if (name.size() > (isFile ? kMaxIsoFileName : kMaxIsoFolderName))
      return Refuse(path, "name too long for ISO 9660");
    std::size_t units = Ucs2Units(name);
    if (units > (isFile ? kMaxJolietFileUnits : kMaxJolietFolderUnits))
      return Refuse(path, "name too long for Joliet");
    // UDF name length is checked only when the format adds the UDF bridge.
    if (fileFormat != kFormatIsoJoliet && units > kMaxUdfNameUnits) return Refuse(path, "name too long for UDF");
  }
  return 1;
}

}  // namespace corvane
