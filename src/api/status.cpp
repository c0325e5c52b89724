/*
 * Defines the process-wide status block and cancel flag. Clearing and copying go word by word
 * through atomic stores and loads, so a poller on another thread never sees a torn word, though
 * the words of one copy may come from different moments. Neither function touches cancelRequested.
 */
#include "api/status.h"

#include <cstring>

namespace corvane {

AuthoringStatus authoringStatus {};
std::atomic<std::int32_t> cancelRequested {0};

void ClearAuthoringStatus() {
  authoringStatus.state.store(0);
  authoringStatus.reserved4.store(0);
  authoringStatus.reserved8.store(0);
  authoringStatus.progressRange.store(0);
  authoringStatus.progressPosition.store(0);
  for (auto& word : authoringStatus.reserved20) word.store(0);
  authoringStatus.errorCode.store(0);
}

// The block is first loaded into a local array and then copied with memcpy, so the destination
// needs 44 writable bytes but no particular alignment.
void CopyAuthoringStatus(void* destination) {
  std::int32_t words[11] = {
      authoringStatus.state.load(),          authoringStatus.reserved4.load(),
      authoringStatus.reserved8.load(),      authoringStatus.progressRange.load(),
      authoringStatus.progressPosition.load(), authoringStatus.reserved20[0].load(),
      authoringStatus.reserved20[1].load(),  authoringStatus.reserved20[2].load(),
      authoringStatus.reserved20[3].load(),  authoringStatus.reserved20[4].load(),
      authoringStatus.errorCode.load()};
  std::memcpy(destination, words, sizeof words);
}

}  // namespace corvane
