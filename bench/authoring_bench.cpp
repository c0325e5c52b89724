// Time to author images of typical trees: many small files, and one large
// file (throughput of the data copy). Compare with bench/compare.sh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/authoring.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path>& Trees() {
  static std::vector<fs::path> trees;
  return trees;
}

fs::path MakeTree(const std::string& name, int folders, int filesPerFolder, std::uint64_t fileSize) {
  fs::path root = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()) + "-" + name);
  if (fs::exists(root)) return root;
  Trees().push_back(root);
  std::vector<char> data(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 1 << 20)), 'x');
  for (int d = 0; d < folders; ++d) {
    fs::path folder = root / ("folder " + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < filesPerFolder; ++f) {
      std::ofstream out(folder / ("file number " + std::to_string(f) + ".dat"), std::ios::binary);
      for (std::uint64_t written = 0; written < fileSize; written += data.size())
        out.write(data.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(data.size(), fileSize - written)));
    }
  }
  return root;
}

void Author(benchmark::State& state, const fs::path& source, int fileFormat) {
  fs::path image = source.string() + ".iso";
  for (auto _ : state) {
    std::int32_t r = corvane::RunAuthoring(fileFormat, 0, source.c_str(), image.c_str(), "BENCH", "BENCH");
    if (r != 1) state.SkipWithError("build failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fs::file_size(image)));
  fs::remove(image);
}

void BM_ManySmallFiles(benchmark::State& state) {
  Author(state, MakeTree("small", 50, 100, 1000), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ManySmallFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OneLargeFile(benchmark::State& state) {
  Author(state, MakeTree("large", 1, 1, 256ull << 20), 0);
}
BENCHMARK(BM_OneLargeFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& tree : Trees()) fs::remove_all(tree);
  return 0;
}
