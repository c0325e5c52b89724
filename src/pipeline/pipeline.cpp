/*
 * Runs one authoring job end to end. It validates the parameters into jobSettings, scans the
 * source into a FileTable, checks the items and writes the file list, then builds the image body.
 * Next it writes the ISO 9660/Joliet descriptors and, for every format except ISO/Joliet, the UDF
 * structures, integrity descriptors and anchors. The stages share state through the job globals
 * (startLsn, currentImageBuilder, descriptorOffset, udfFileStructureStart), so their order is
 * fixed. The first stage whose result is not 1 ends the run.
 */
#include "pipeline/pipeline.h"

#include <memory>

#include "api/hooks.h"
#include "api/status.h"
#include "image/image_builder.h"
#include "iso9660/volume_descriptors.h"
#include "pipeline/item_check.h"
#include "pipeline/job.h"
#include "platform/file_error.h"
#include "platform/platform.h"
#include "source/file_list.h"
#include "source/file_table.h"
#include "source/scan.h"
#include "udf/volume_structures.h"

namespace corvane {

// Checks the source path, image path, application ID and volume name in that order. The first one
// that is null or empty stops the checks and returns 0, and earlier values stay stored. The file
// list path is always placed in the executable's folder.
std::int32_t InitializeJobSettings(std::int32_t fileFormat, const char* sourcePath, const std::string& imagePath,
                                   const char* applicationId, const char* volumeName) {
  std::string folder = platform::ExecutableFolder();
  TraceHook("Current Path : %s", folder.c_str());
  jobSettings.fileListPath = folder + kFileListName;
  TraceHook("File List Path : %s", jobSettings.fileListPath.c_str());
  jobSettings.fileFormat = fileFormat;
  TraceHook("File Format : %d", fileFormat);

  auto missing = [](const char* text) { return text == nullptr || *text == '\0'; };
  auto refuse = [](std::int32_t errorCode, const char* message) {
    TraceHook("%s", message);
    ErrorHook(errorCode, "");
    return 0;
  };
  if (missing(sourcePath)) return refuse(code::kRootPathNull, "[---ERROR---] - Root Path is NULL");
  jobSettings.sourcePath = sourcePath;
  if (imagePath.empty()) return refuse(code::kImagePathNull, "[---ERROR---] - Image File Path is NULL");
  jobSettings.imagePath = imagePath;
  if (missing(applicationId)) return refuse(code::kApplicationIdNull, "[---ERROR---] - Application ID is NULL");
  jobSettings.applicationId = applicationId;
  if (missing(volumeName)) return refuse(code::kVolumeNameNull, "[---ERROR---] - Volume Name is NULL");
  jobSettings.volumeName = volumeName;
  return 1;
}

namespace {

// Releases the current builder reference with the builder.
struct BuilderScope {
  // Points the global builder pointer at this builder for the scope's lifetime. The destructor
  // clears it on early returns too, and when a FileError unwinds out of RunStages.
  std::unique_ptr<ImageBuilder> builder = std::make_unique<ImageBuilder>();
  BuilderScope() { currentImageBuilder = builder.get(); }
  ~BuilderScope() { currentImageBuilder = nullptr; }
};

std::int32_t RunStages(std::int32_t fileFormat) {
  // Scan and file list.
  FileTable table;
  table.CreateRootEntry();
  scanCount = 0;
  TraceHook("Check the Number of Files of Root Directory");
  std::int32_t n = CountSourceItems(jobSettings.sourcePath, "");
  TraceHook("Total Files of Root Directory : %d", n);
  // An empty source folder ends the job before any file is written.
  if (n == 0) {
    TraceHook("[---ERROR---] - No Files in Root Directory");
    ErrorHook(code::kNoFiles, "");
    table.Release();
    return code::kNoFiles;
  }
  table.ReserveEntries(n);
  TraceHook("Append Files to File Structure");
  AppendSourceItems(table, jobSettings.sourcePath, kRootName, 1);
  // Checked before the file list and the image are written, so an item that cannot be recorded
  // leaves no image behind.
  if (std::int32_t r = CheckRecordedItems(table, fileFormat); r != 1) {
    table.Release();
    return r;
  }

  TraceHook("Write File List");
  int error = 0;
  if (!WriteFileList(table, jobSettings.fileListPath, &error)) {
    TraceHook("[---ERROR---] - File List Write Error : %s ( Error Code : %d )", jobSettings.fileListPath.c_str(),
              error);
    ErrorHook(code::kFileListError, jobSettings.fileListPath.c_str());
    table.Release();
    return code::kFileListError;
  }
  // The table is released on every path before the image body is built.
  table.Release();

  // Image body.
  BuilderScope scope;
  ImageBuilder& builder = *scope.builder;
  builder.volumeName = jobSettings.volumeName;
  TraceHook("Build File Structure & Create Image");
  std::int32_t r = builder.BuildImage();
  if (r != 1) {
    TraceHook("File Structure & Image Creation Error with Code : %d", r);
    return r;
  }
  TraceHook("File Structure & Image Created Successfully");
  // Stored in the global for the UDF stages below.
  udfFileStructureStart = static_cast<std::int32_t>(builder.udfPartitionStart);
  TraceHook("UDF File Structure Start : %d", udfFileStructureStart);
  TraceHook("Volume Space Size : %d", static_cast<int>(builder.volumeSpaceSize));

  // Volume descriptors.
  auto isoWriter = std::make_unique<IsoVolumeWriter>();
  isoWriter->volumeName = jobSettings.volumeName;
  r = isoWriter->WriteVolumeDescriptors();
  if (r != 1) {
    TraceHook("ISO 9660 & Joliet File Structure Creation Error with Code : %d", r);
    return r;
  }
  TraceHook("ISO 9660 & Joliet File Structure Created Successfully");

  // kFormatIsoJoliet stops after the ISO descriptors. Any other value adds the UDF structures, the
  // integrity sequence and two anchors, in this order.
  if (fileFormat != kFormatIsoJoliet) {
    auto udfWriter = std::make_unique<UdfVolumeWriter>();
    udfWriter->volumeName = jobSettings.volumeName;
    TraceHook("Build UDF File Structure");
    r = udfWriter->WriteVolumeStructures();
    if (r != 1) {
      TraceHook("UDF File Structure Creation Error with Code : %d", r);
      return r;
    }
    TraceHook("UDF File Structure Created Successfully");
    auto fail = [](std::int32_t result, const char* message, std::int32_t errorCode) {
      TraceHook("%s", message);
      ErrorHook(errorCode, "");
      return result;
    };
    r = WriteIntegrityDescriptor();
    if (r != 1) return fail(r, "[---ERROR---] - LVI Creation Error", code::kIntegrityError);
    r = WriteIntegrityTerminator();
    if (r != 1) return fail(r, "[---ERROR---] - Terminating Descriptor Creation Error", code::kTerminatingError);
    udfWriter.reset();
    // Moves the shared offset forward by kAnchorGap before the first anchor.
    descriptorOffset += kAnchorGap;
    r = WriteFirstAnchor();
    if (r != 1) return fail(r, "[---ERROR---] - First Anchor Pointer Creation Error", code::kFirstAnchorError);
    r = WriteLastAnchor();
    if (r != 1) return fail(r, "[---ERROR---] - Last Anchor Pointer Creation Error", code::kLastAnchorError);
  }
  // The builder and its global pointer are released before the success hook is called.
  scope.builder.reset();
  currentImageBuilder = nullptr;
  TraceHook("End of Authoring");
  ErrorHook(code::kSuccess, "");
  return 1;
}

}  // namespace

std::int32_t Corvane(std::int32_t fileFormat, std::int32_t lsn, const char* sourcePath, std::string imagePath,
                     const char* applicationId, const char* volumeName) {
  auto text = [](const char* s) { return s ? s : "(null)"; };
  TraceOpenHook("Corvane:corvn");
  TraceHook("[Corvane] called");
  TraceHook("File Format : %d", fileFormat);
  TraceHook("Start LSN : %d", lsn);
  TraceHook("Source Path : %s", text(sourcePath));
  TraceHook("Image File Path : %s", imagePath.c_str());
  TraceHook("Application ID : %s", text(applicationId));
  TraceHook("Volume Name : %s", text(volumeName));
  TraceHook("Start Image Authoring");

  // Clears any earlier cancel request so it does not stop this job.
  cancelRequested.store(0);

  TraceHook("Initialize Global Variable");
  // A zero here has already reported its specific code; the general parameter error is reported
  // after it.
  if (InitializeJobSettings(fileFormat, sourcePath, imagePath, applicationId, volumeName) == 0) {
    TraceHook("[---ERROR---] - Failed to Initialize Global Variables");
    ErrorHook(code::kParameterError, "");
    return code::kParameterError;
  }
  // startLsn is set only after the parameters pass. The descriptor fills add it to the path table
  // locations.
  startLsn = lsn;
  TraceHook("Start LSN : %d", startLsn);

  // WriteIntoImage raises FileError on a failed seek, write or close. It is caught here once and
  // reported as an I/O error with the file name.
  try {
    return RunStages(fileFormat);
  } catch (const platform::FileError& e) {
    TraceHook("[---ERROR---] - I/O Error : %s ( Error Code : %d )", e.fileName().c_str(), e.osError());
    ErrorHook(code::kIoError, e.fileName().c_str());
    return code::kIoError;
  }
}

}  // namespace corvane
