/* Corvane: authors DVD-ROM disc images (ISO 9660 with a Joliet supplement)
 * from a source folder.
 *
 * One build runs synchronously on the caller's thread (RomAuthoring); any
 * other thread may poll GetAuthoringStatus and call StopAuthoring meanwhile.
 * All strings are zero-terminated 8-bit strings in the system code page
 * (UTF-8 on Linux). */
#ifndef CORVANE_H
#define CORVANE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(CORVANE_BUILDING)
#    define CORVANE_API __declspec(dllexport)
#  else
#    define CORVANE_API __declspec(dllimport)
#  endif
#else
#  define CORVANE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The status block: 44 bytes, eleven native-endian 32-bit words. */
typedef struct CorvaneAuthoringStatus {
  int32_t state;            /* offset 0: CORVANE_STATE_* or 0 before any build */
  int32_t reserved1;        /* offset 4: always 0 */
  int32_t reserved2;        /* offset 8: always 0 */
  int32_t progressRange;    /* offset 12: number of 32768-byte chunks to copy */
  int32_t progressPosition; /* offset 16: chunks copied so far */
  int32_t reserved3[5];     /* offsets 20 to 36: always 0 */
  int32_t errorCode;        /* offset 40: the result of a failed build */
} CorvaneAuthoringStatus;

enum {
  CORVANE_STATUS_SIZE = 44
};

/* State codes. */
enum {
  CORVANE_STATE_STARTED = 0x30000,
  CORVANE_STATE_WRITING = 0x30001,
  CORVANE_STATE_DONE = 0x30004,
  CORVANE_STATE_FAILED = 0x30005
};

/* Results of RomAuthoring (also stored in errorCode on failure). */
enum {
  CORVANE_SUCCESS = 1,
  CORVANE_STOPPED = 0,                   /* StopAuthoring during the file copy */
  CORVANE_E_IMAGE_NOT_FOUND = 0x31000,   /* the volume writer cannot open the image */
  CORVANE_E_OPEN = 0x31001,              /* image cannot be created, or a source file opened */
  CORVANE_E_FILE_LIST = 0x31002,         /* the file list cannot be written or read back */
  CORVANE_E_MODIFIED = 0x31003,          /* a source file changed size during the build */
  CORVANE_E_PARAMETER = 0x31004,         /* a text parameter is missing or empty */
  CORVANE_E_NO_FILES = 0x31005,          /* the source folder is empty or cannot be listed */
  CORVANE_E_FILE_CREATION = 0x31006,     /* (error hook only) the file copy failed */
  CORVANE_E_IO = 0x31007,                /* a read or write of the file system failed */
  CORVANE_E_UNSUPPORTED_ITEM = 0x31008,  /* an item the image formats cannot hold */
  CORVANE_E_PVD = 0x31009,
  CORVANE_E_JOLIET_SVD = 0x31010,
  CORVANE_E_SET_TERMINATOR = 0x31011,
  CORVANE_E_UDF = -1                     /* a UDF stage failed */
};

/* Builds one image. Returns CORVANE_SUCCESS or a result code. */
CORVANE_API int32_t RomAuthoring(int32_t startLsn, const char* sourcePath, const char* imagePath,
                                 const char* applicationId, const char* volumeName);

/* Asks the running build to stop; seen by the copy of file data. */
CORVANE_API void StopAuthoring(void);

/* Copies the 44-byte status block to *status (at least 44 writable bytes).
 * Returns 1; a null pointer is ignored. */
CORVANE_API int32_t GetAuthoringStatus(void* status);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_H */
