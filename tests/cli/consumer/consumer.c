/* A small host: builds on one thread, polls the status from another. */
#include <corvane.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

/* Shared by both threads: the build thread writes result and then sets done, and the main thread
   polls done. */
struct job {
  const char* source;
  const char* image;
  int32_t result;
  volatile int done;
};

static void* build(void* arg) {
  struct job* j = arg;
  j->result = RomAuthoring(0, j->source, j->image, "CONSUMER", "CONSUMED");
  j->done = 1;
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  struct job j = {argv[1], argv[2], 0, 0};
  pthread_t thread;
  pthread_create(&thread, NULL, build, &j);
  CorvaneAuthoringStatus status;
  /* Polls the status every millisecond while the build runs, then reads it once more after the
     join for the final state. */
  while (!j.done) {
    GetAuthoringStatus(&status);
    usleep(1000);
  }
  pthread_join(thread, NULL);
  GetAuthoringStatus(&status);
  printf("result %d state 0x%X\n", (int)j.result, (unsigned)status.state);
  /* Succeeds only when the build returned CORVANE_SUCCESS and the final state is done. */
  return j.result == CORVANE_SUCCESS && status.state == CORVANE_STATE_DONE ? 0 : 1;
}
