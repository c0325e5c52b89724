/*
 * Runs one image build in two passes. BuildImage reads the file list, opens the image, and lays
 * out the ISO 9660 and Joliet hierarchies, plus the UDF structure unless the format is
 * kFormatIsoJoliet. The computing pass (1) only advances currentSector and currentBlock and
 * records sectors and sizes. The writing pass (0) restarts at the same sector and emits the same
 * structures, so every recorded location matches the bytes written. IndexTree links folders to
 * their children, ComputeFileTotals places the files, and WriteFileData copies them. Any
 * platform::FileError inside becomes kIoError.
 */
#include "image/image_builder.h"

#include <unordered_map>

#include "api/hooks.h"
#include "api/status.h"
#include "pipeline/job.h"
#include "platform/file_error.h"

namespace corvane {

std::uint32_t nextUniqueId = 16;

ImageBuilder::ImageBuilder() = default;

ImageBuilder::~ImageBuilder() { image.Abort(); }

// Each entry is looked up before it is registered, so only an earlier folder can hold it. An entry
// with no match keeps parentOf_ -1 and parentIndex 0. emplace keeps the first folder of a repeated
// path.
void ImageBuilder::IndexTree() {
  // A folder's children are the later entries whose parentPath equals its
  // logical path; the first folder of a path holds them.
  std::unordered_map<std::string, std::uint32_t> folderByPath;
  children_.assign(entries.size(), {});
  parentOf_.assign(entries.size(), -1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ImageEntry& e = entries[i];
    if (i > 0) {
      auto found = folderByPath.find(e.parentPath);
      if (found != folderByPath.end()) {
        parentOf_[i] = found->second;
        children_[found->second].push_back(static_cast<std::uint32_t>(i));
      }
    }
    e.parentIndex = parentOf_[i] >= 0 ? static_cast<std::uint32_t>(parentOf_[i]) : 0;
    if (!e.isFile()) folderByPath.emplace(e.folderPath(), static_cast<std::uint32_t>(i));
  }
}

// dataStart is a sector offset into the file area: sizes 1, 2048 and 2049 get starts 0, 1 and 2
// and a total of 4. Empty files take no sector. progressRange counts 32768-byte chunks, one
// progress step each.
std::uint32_t ImageBuilder::ComputeFileTotals() {
  fileCount = folderCount = progressRange = 0;
  std::uint32_t total = 0;
  for (ImageEntry& e : entries) {
    if (e.isFile()) {
      e.dataStart = total;
      if (e.size != 0) {
        total += ((e.size - 1) / kSectorSize) + 1;
        progressRange += ((e.size - 1) / kChunkSize) + 1;
      }
      ++fileCount;
    } else {
      ++folderCount;
    }
  }
  TraceHook("Total File Count : %d", static_cast<int>(fileCount));
  TraceHook("Total Folder Count : %d", static_cast<int>(folderCount));
  TraceHook("Total Sector Count : %d", static_cast<int>(total));
  TraceHook("Progress Bar Range : 0 to %d", static_cast<int>(progressRange));
  TraceHook("Proress Bar Step : 1");
  return total;
}

std::int32_t ImageBuilder::BuildImage() {
  const bool udf = jobSettings.fileFormat != kFormatIsoJoliet;
  const std::uint32_t firstSector = udf ? kUdfFirstLayoutSector : kIsoFirstLayoutSector;
  TraceHook("File Structure Start LSN : %d", static_cast<int>(firstSector));
  currentSector = firstSector;
  TraceHook("Current Sector Number : %d", static_cast<int>(currentSector));

  TraceHook("Read File List - %s", jobSettings.fileListPath.c_str());
  if (ReadFileList(jobSettings.fileListPath) != 1) {
    TraceHook("[---ERROR---] - File List Read Error");
    ErrorHook(code::kFileListError, "");
    return code::kFileListError;
  }

  TraceHook("Open Image File - %s", jobSettings.imagePath.c_str());
  if (!OpenImage(jobSettings.imagePath)) {
    int error = imageOpenError_;
    TraceHook("[---ERROR---] - File Open Error : %s ( Error Code : %d )", jobSettings.imagePath.c_str(), error);
    ErrorHook(code::kOpenError, jobSettings.imagePath.c_str());
    return code::kOpenError;
  }

  try {
    // Writing begins at the first layout sector; this function writes nothing before it.
    image.Seek(static_cast<std::uint64_t>(firstSector) * kSectorSize, CFile64::begin);
    IndexTree();

    // Computing pass: sectors and sizes of every structure; nothing written.
    LayOutNameSpace(1, 0);
    LayOutNameSpace(1, 1);
    // UDF block numbers count from the partition start, which is wherever both namespaces ended.
    currentBlock = 0;
    udfPartitionStart = currentSector;
    if (udf) BuildUdfFileStructure(1);

    cancelRequested.store(0);

    fileAreaStartBlock = currentBlock;
    // Directory records place each file at dataStart plus this sector, so it must be set before
    // the writing pass.
    fileAreaStart = currentSector + currentBlock;
    TraceHook("File Start Position LBN : %d", static_cast<int>(fileAreaStartBlock));
    TraceHook("File Start Position LSN : %d", static_cast<int>(fileAreaStart));
    TraceHook("Calculate Total File Sector Size");
    totalFileSectors = ComputeFileTotals();

    authoringStatus.state.store(state::kWriting);
    authoringStatus.progressRange.store(static_cast<std::int32_t>(progressRange));

    // Writing pass: the same structures in the same order.
    currentSector = firstSector;
    currentBlock = 0;
    LayOutNameSpace(0, 0);
    LayOutNameSpace(0, 1);
    if (udf) BuildUdfFileStructure(0);
    FlushImage();

    TraceHook("Create Image File");
    std::int32_t r = WriteFileData();
    if (r != 1) {
      TraceHook("[---ERROR---] - File Creation Error with Code : %d", r);
      if (r != 0) ErrorHook(code::kFileCreationError, "");
      CloseImage();
      return r;
    }
    TraceHook("Image File Created Successfully");
    const std::uint32_t end = fileAreaStart + totalFileSectors;
    // Swapping with an empty vector releases the entries' memory, not just their contents.
    std::vector<ImageEntry>().swap(entries);
    children_.clear();
    parentOf_.clear();

    // The tail fills the image up to sector N - 2; sector N - 1 is the last
    // anchor of a UDF build. An ISO-only image still holds all N sectors the
    // volume descriptors record, its last one zero.
    std::uint32_t tail = 159 - end % 16;
    // For example, end 1000 gives a tail of 151, so sectors 1000 to 1150 are zeroed and
    // volumeSpaceSize is 1152. A UDF build leaves sector 1151 unwritten here, while an ISO-only
    // build writes it as zeros.
    if (!udf) tail += 1;
    WriteZeros(static_cast<std::uint64_t>(tail) * kSectorSize);
    CloseImage();
    volumeSpaceSize = end - end % 16 + 160;
    return 1;
  } catch (const platform::FileError& e) {
    std::string path = e.fileName().empty() ? resolvedImagePath_ : e.fileName();
    TraceHook("[---ERROR---] - I/O Error : %s ( Error Code : %d )", path.c_str(), e.osError());
    ErrorHook(code::kIoError, path.c_str());
    // Bytes still buffered are dropped rather than written before the handle closes.
    writeBuffer_.clear();
    image.Abort();
    return code::kIoError;
  }
}

}  // namespace corvane
