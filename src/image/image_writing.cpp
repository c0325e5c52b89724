// The image builder's output side: image file, sequential writes, blocks,
// and the copy of the file data with progress and the stop check.
#include <algorithm>
#include <cstring>
#include <vector>

#include "api/hooks.h"
#include "api/status.h"
#include "image/image_builder.h"
#include "pipeline/job.h"

namespace corvane {

// Structure records are small; they are gathered and written in large runs.
static constexpr std::size_t kWriteRun = 256 * 1024;

// The image is created or truncated with no sharing, and the OS error code is kept for
// BuildImage's report.
bool ImageBuilder::OpenImage(const std::string& path) {
  resolvedImagePath_ = ResolveImagePath(path);
  FileOpenError error;
  if (!image.Open(resolvedImagePath_, platform::kAccessWrite, platform::kShareNone,
                  platform::Creation::kCreateAlways, &error)) {
    TraceHook("[---ERROR---] - File Open Error : %s ( Error Code : %d )", resolvedImagePath_.c_str(), error.osError);
    ErrorHook(code::kOpenError, resolvedImagePath_.c_str());
    imageOpenError_ = error.osError;
    return false;
  }
  return true;
}

void ImageBuilder::CloseImage() {
  // Buffered bytes go out before the handle closes; either step can raise.
  if (image.IsOpen()) FlushImage();
  image.Close();
}

// Write takes a 32-bit count, so the buffer goes out at most 1 GiB at a time. It is cleared only
// after every piece succeeds.
void ImageBuilder::FlushImage() {
  std::size_t done = 0;
  while (done < writeBuffer_.size()) {
    auto n = static_cast<std::uint32_t>(std::min<std::size_t>(writeBuffer_.size() - done, 1u << 30));
    image.Write(writeBuffer_.data() + done, n);
    done += n;
  }
  writeBuffer_.clear();
}

void ImageBuilder::WriteImage(const void* buffer, std::size_t length) {
  if (length == 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  // Flushing first keeps the bytes in order. With 200 KiB buffered, a 100 KiB write flushes the
  // 200 KiB and then buffers the new 100 KiB; a run of 256 KiB or more is written directly.
  if (writeBuffer_.size() + length > kWriteRun) FlushImage();
  if (length >= kWriteRun) {
    image.Write(bytes, static_cast<std::uint32_t>(length));
    return;
  }
  writeBuffer_.insert(writeBuffer_.end(), bytes, bytes + length);
}

void ImageBuilder::WriteZeros(std::uint64_t length) {
  // One 256 KiB zero run serves every call, and going through WriteImage keeps the zeros in order
  // with buffered records.
  static const std::vector<std::uint8_t> zeros(kWriteRun, 0);
  while (length > 0) {
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, zeros.size()));
    WriteImage(zeros.data(), n);
    length -= n;
  }
}

void ImageBuilder::WriteBlock(const void* buffer, std::uint32_t length) {
  WriteImage(buffer, length);
  // Pads a short block to a full sector; each call counts one block.
  if (length < kSectorSize) WriteZeros(kSectorSize - length);
  ++currentBlock;
}

// Files are copied in table order, the order in which ComputeFileTotals assigned dataStart, so
// sequential writes land each file at its laid-out sector. Returns 1, kOpenError, kFileModified or
// kStopped; I/O failures raise.
std::int32_t ImageBuilder::WriteFileData() {
  FlushImage();
  std::vector<std::uint8_t> chunk(kChunkSize);
  for (ImageEntry& e : entries) {
    if (!e.isFile()) continue;
    // Pads to the next sector: a size of 5000 leaves 904 bytes in its last sector, so 1144 zero
    // bytes follow.
    const std::uint32_t padding = e.size % kSectorSize ? kSectorSize - e.size % kSectorSize : 0;

    CFile64 source;
    FileOpenError error;
    if (!source.Open(e.sourcePath, platform::kAccessRead, platform::kShareReadWrite,
                     platform::Creation::kOpenExisting, &error)) {
      TraceHook("[---ERROR---] - File Open Error : %s ( Error Code : %d )", e.sourcePath.c_str(), error.osError);
      ErrorHook(code::kOpenError, e.sourcePath.c_str());
      return code::kOpenError;
    }
    try {
      if (source.GetLength() != e.size) {
        TraceHook("[---ERROR---] - File Modified during Authoring : %s", e.sourcePath.c_str());
        ErrorHook(code::kFileModified, e.sourcePath.c_str());
        source.Abort();
        return code::kFileModified;
      }
      // The copy takes exactly the recorded size, so every later file stays
      // at its laid-out sector even if this one grows meanwhile.
      std::uint32_t remaining = e.size;
      for (;;) {
        // The stop check also runs once more after the last chunk, before the loop ends.
        if (cancelRequested.load() != 0) {
          source.Abort();
          TraceHook("[---ERROR---] - Image Authoring Terminated by User Operation");
          ErrorHook(code::kStopped, "");
          return code::kStopped;
        }
        if (remaining == 0) break;
        std::uint32_t want = std::min(remaining, kChunkSize);
        std::uint32_t got = 0;
        while (got < want) {
          std::uint32_t n = source.Read(chunk.data() + got, want - got);
          if (n == 0) break;
          got += n;
        }
        if (got == 0) {
          // The source shrank during its copy.
          TraceHook("[---ERROR---] - File Modified during Authoring : %s", e.sourcePath.c_str());
          ErrorHook(code::kFileModified, e.sourcePath.c_str());
          source.Abort();
          return code::kFileModified;
        }
        // Chunks go straight to the image and skip the buffer, which was flushed on entry.
        image.Write(chunk.data(), got);
        remaining -= got;
        authoringStatus.progressPosition.fetch_add(1);
        if (got < want) continue;  // the next read finds the end and reports the change
      }
      WriteZeros(padding);
      // The padding went into the buffer, so it must reach the file before the next file's chunks
      // are written directly.
      FlushImage();
      source.Close();
    } catch (const platform::FileError& failure) {
      // Image writes already name the image and are rethrown unchanged.
      if (!failure.fileName().empty()) throw;
      // A read failure: name the source file.
      throw platform::FileError(failure.cause(), failure.osError(), e.sourcePath);
    }
  }
  return 1;
}

}  // namespace corvane
