/* Linkage of the names that the library exports. */
#ifndef XJPEG_API_H_
#define XJPEG_API_H_

/* Introduces the declaration of an exported function or variable, in C and in C++. */
#ifdef __cplusplus
#define XJPEG_API extern "C" __attribute__((visibility("default")))
#else
#define XJPEG_API extern __attribute__((visibility("default")))
#endif

#endif
