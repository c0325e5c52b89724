// A Windows host of the DLL: authors an image of a folder and checks what a
// host sees (result, status block). Run under wine by run_under_wine.sh, which
// then reads the image with an independent reader.
#include <corvane.h>

#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: smoke SOURCE_DIR IMAGE_FILE\n");
    return 2;
  }
  CorvaneAuthoringStatus status;
  std::memset(&status, 0xFF, sizeof status);
  GetAuthoringStatus(&status);
  if (status.state != 0) return 3;

  int32_t result = 0;
  std::thread build([&] { result = RomAuthoring(0, argv[1], argv[2], "SMOKE", "WINSMOKE"); });
  build.join();
  GetAuthoringStatus(&status);
  std::printf("result 0x%X state 0x%X range %d position %d\n", static_cast<unsigned>(result),
              static_cast<unsigned>(status.state), status.progressRange, status.progressPosition);
  if (result != CORVANE_SUCCESS || status.state != CORVANE_STATE_DONE) return 1;
  if (status.progressRange != status.progressPosition) return 1;

  // Missing parameters are refused with the documented code.
  if (RomAuthoring(0, argv[1], argv[2], "", "X") != CORVANE_E_PARAMETER) return 4;
  return 0;
}
