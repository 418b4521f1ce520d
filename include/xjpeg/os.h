/* The library's wrappers around the operating system, its aligned allocator and integer helpers. */
#ifndef XJPEG_OS_H_
#define XJPEG_OS_H_

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "xjpeg/api.h"

/* ---- Memory ---- */

/* As malloc, realloc, free, memset and memcpy. */
XJPEG_API void* TOVEKDORV_OsMalloc(size_t size);
XJPEG_API void* TOVEKDORV_OsRealloc(void* block, size_t size);
XJPEG_API void TOVEKDORV_OsFree(void* block);
XJPEG_API void* TOVEKDORV_OsMemset(void* destination, int value, size_t count);
XJPEG_API void* TOVEKDORV_OsMemcpy(void* destination, const void* source, size_t count);

/* `size` uncleared bytes on a 16-byte boundary, or NULL. `context` is ignored. */
XJPEG_API void* DORV_FakeMalloc(void* context, size_t size);

/* Releases a block of DORV_FakeMalloc, and no other. NULL is ignored. */
XJPEG_API void DORV_FakeFree(void* block);

/* ---- Files ---- */

/* As fopen, but a directory is not opened for reading, and other failures are logged. */
XJPEG_API FILE* TOVEKDORV_OsFopen(const char* path, const char* mode);

/* As fclose; -1 for NULL. */
XJPEG_API int TOVEKDORV_OsFclose(FILE* file);

/* As fseek, ftell and fread. */
XJPEG_API int TOVEKDORV_OsFseek(FILE* file, long offset, int whence);
XJPEG_API long TOVEKDORV_OsFtell(FILE* file);
XJPEG_API size_t TOVEKDORV_OsFread(void* buffer, size_t size, size_t count, FILE* file);

/* As fwrite, but (size_t)-1 when any argument is NULL or 0. */
XJPEG_API size_t TOVEKDORV_OsFwrite(const void* buffer, size_t size, size_t count, FILE* file);

#define XJPEG_NO_FILE ((FILE*)-1)

/* Opens `path` for reading. A failure gives XJPEG_NO_FILE, never NULL. */
XJPEG_API FILE* TOVEKDORV_OpenFile(const char* path);

/* As TOVEKDORV_OsFclose. */
XJPEG_API int TOVEKDORV_CloseFile(FILE* file);

/* Seeks, and returns where the file then stands, whether it moved or not; -1 if that is unknown. */
XJPEG_API long TOVEKDORV_SeekFile(FILE* file, long offset, int whence);

/* Reads up to `count` bytes and returns their number. */
XJPEG_API size_t TOVEKDORV_ReadFile(FILE* file, void* buffer, size_t count);

/* ---- Time and threads ---- */

/* As usleep and clock. */
XJPEG_API int TOVEKDORV_OsSleep(uint32_t microseconds);
XJPEG_API clock_t TOVEKDORV_OsClock(void);

typedef void* (*OsThreadFn)(void* argument);

/* Starts a thread, which must be joined with TOVEKDORV_OsThreadWait. Returns 1, or 0 with `*thread`
 * unchanged. */
XJPEG_API int TOVEKDORV_OsThreadCreate(OsThreadFn start, void* argument, pthread_t* thread);

/* As pthread_join, discarding the thread's result. `unused` is ignored. */
XJPEG_API int TOVEKDORV_OsThreadWait(pthread_t thread, void* unused);

/* As pthread_mutex_init, pthread_mutex_lock and pthread_mutex_unlock. */
XJPEG_API int TOVEKDORV_OsThreadMutex_Init(pthread_mutex_t* mutex,
                                           const pthread_mutexattr_t* attributes);
XJPEG_API int TOVEKDORV_OsThreadMutex_Lock(pthread_mutex_t* mutex);
XJPEG_API int TOVEKDORV_OsThreadMutex_Unlock(pthread_mutex_t* mutex);

/* Does nothing: on Android and Linux a mutex holds no resource. */
XJPEG_API void TOVEKDORV_OsThreadMutex_Close(pthread_mutex_t* mutex);

/* Stores 0: no external event is ever pending. */
XJPEG_API void TOVEKDORV_CheckExStatus(int32_t* status);

/* ---- Integers ---- */

/* The first multiple of `alignment`, a power of two, that is not below `value`. */
XJPEG_API uint32_t round_up_pow2(uint32_t value, uint32_t alignment);

/* The greatest common divisor of two numbers that are not negative. */
XJPEG_API int32_t GCD(int32_t a, int32_t b);

/* The least common multiple of two positive numbers whose product fits 32 bits. */
XJPEG_API int32_t LCM(int32_t a, int32_t b);

#endif
