/* The input layer: one way to read a path, a buffer, an open file or a caller's stream. A record is
 * for one thread at a time. */
#ifndef XJPEG_IO_H_
#define XJPEG_IO_H_

#include <stdint.h>
#include <stdio.h>

#include "xjpeg/api.h"

typedef uint32_t IoType;
enum {
  XJPEG_IO_PATH = 0,        /* a file that the record opens and closes */
  XJPEG_IO_MEMORY = 1,      /* the caller's buffer, which is neither copied nor written */
  XJPEG_IO_FILE = 2,        /* the caller's FILE, which stays open */
  XJPEG_IO_STREAM = 4,      /* the caller's callbacks */
  XJPEG_IO_OWNED_MEMORY = 5 /* a buffer that the DecInfo holding the record releases */
};

enum { XJPEG_SEEK_SET = 0, XJPEG_SEEK_CUR = 1, XJPEG_SEEK_END = 2 };

/* Files and streams are read this many bytes at a time. */
enum { XJPEG_IO_WINDOW_SIZE = 16384 };

/* Stores up to `count` bytes and returns their number: 0 at the end, negative on an error. It may
 * deliver fewer than it could. */
typedef int32_t (*IoReadFn)(void* user, void* buffer, int32_t count);

/* Moves `count` bytes on and returns how far it moved, negative on an error. `unused` is NULL. */
typedef int32_t (*IoSkipFn)(void* user, void* unused, int32_t count);

/* Returns to the first byte. The last two arguments are NULL and 0; the result is ignored. */
typedef int32_t (*IoRewindFn)(void* user, void* unused, int32_t zero);

typedef struct IoRecord {
  IoType type;
  void* source; /* the caller's path, the buffer, or the user value of the callbacks */
  FILE* file;
  int32_t size;
  int32_t position;
  int32_t file_start; /* where the caller's FILE stood at first; seeks do not count from it */
  uint32_t window_size;
  IoReadFn read;
  IoSkipFn skip;
  IoRewindFn rewind;
  char* path_copy; /* the record's own, for opening the file again */
} IoRecord;

/* Opens a path, a buffer of `size` bytes or a FILE; the last two must outlive the record. With a
 * size of 0 a file is measured and read from its beginning. Returns a record for
 * TOVEKDORV_Close_IO, or NULL with the reason in gTOVEKDORV_Error. */
XJPEG_API IoRecord* TOVEKDORV_Open_IO(IoType type, const void* source, int32_t size);

/* Opens a stream of `size` bytes. Returns a record for TOVEKDORV_Close_IO, or NULL when memory runs
 * out. Any callback may be NULL: reads or seeks that need it then fail, except as TOVEKDORV_Seek_IO
 * says. */
XJPEG_API IoRecord* TOVEKDORV_Open_Stream(void* user, IoReadFn read, IoSkipFn skip,
                                          IoRewindFn rewind, int32_t size);

/* Frees the record, and closes the file if the record opened it. Returns 1, or 0 for NULL or an
 * unknown type. */
XJPEG_API int TOVEKDORV_Close_IO(IoRecord* io);

/* Copies `count` bytes and returns their number, which is smaller only where the input ends or
 * fails. -1 when a stream fails before the first byte, or the type is unknown. */
XJPEG_API int32_t TOVEKDORV_Read_IO(IoRecord* io, void* destination, int32_t count);

/* As TOVEKDORV_Read_IO into `*cursor`, except that memory input copies nothing and points `*cursor`
 * at the bytes instead, if there are any. */
XJPEG_API int32_t TOVEKDORV_Read_IO2(IoRecord* io, uint8_t** cursor, int32_t count);

/* Moves the position and returns it. A seek before the first byte, or forward from the end, gives
 * -1 and moves nothing. Memory input stops at its end. A stream without a rewind callback answers
 * every XJPEG_SEEK_SET with 0 and stays where it is; it goes back only where its skip callback says
 * that it moved back the whole way, and a stream with one goes back by rewinding and reading on. */
XJPEG_API int32_t TOVEKDORV_Seek_IO(IoRecord* io, int32_t offset, int32_t whence);

/* A window for TOVEKDORV_Read_IO2: the caller's buffer itself for XJPEG_IO_MEMORY, otherwise a new
 * block of XJPEG_IO_WINDOW_SIZE bytes, or NULL when memory runs out. */
XJPEG_API uint8_t* DORVJ_AllocateStreamBuffer(const IoRecord* io);

/* Releases what DORVJ_AllocateStreamBuffer gave for this record. NULL is ignored. */
XJPEG_API void DORVJ_ReleaseStreamBuffer(const IoRecord* io, uint8_t* window);

#endif
