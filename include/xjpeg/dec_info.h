/* The record of one decode request: its creation, its options and the header queries on it. */
#ifndef XJPEG_DEC_INFO_H_
#define XJPEG_DEC_INFO_H_

#include <pthread.h>
#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/io.h"
#include "xjpeg/mid_point.h"
#include "xjpeg/pixel_format.h"
#include "xjpeg/threadpool.h"

typedef struct DecInfo DecInfo;
typedef struct JpegInfo JpegInfo;
typedef struct ParallelJob ParallelJob;
typedef struct RDJob RDJob;

/* The option word: one value for each of the three fields, and any of the flags. */
typedef uint32_t DecOption;
enum {
  XJPEG_OPTION_THUMBNAIL_MASK = 0x3,
  XJPEG_OPTION_MAIN_IMAGE = 0x1,          /* never the thumbnail, even with the next bit set */
  XJPEG_OPTION_THUMBNAIL = 0x2,           /* decode the embedded thumbnail in place of the image */
  XJPEG_OPTION_ROTATION_MASK = 0xC,       /* holds a Rotation */
  XJPEG_OPTION_FIT_MASK = 0x700,          /* holds an XJPEG_FIT_... */
  XJPEG_OPTION_EXIF_ORIENTATION = 0x1000, /* rotate as the Exif orientation says */
  XJPEG_OPTION_CHROMA_RANGE_TABLE = 0x2000, /* clamp chroma with a table of its own */
  XJPEG_OPTION_AC_SKIP_TABLES = 0x4000,     /* build the tables for skipping coefficients */
  XJPEG_OPTION_REGION_MAP = 0x10000,        /* keep the decoder state and share it with children */
  XJPEG_OPTION_ACCURATE_IDCT = 0x20000,     /* no effect: full size is always accurate */

  /* How a picture meets a request of another shape. Values not listed act as XJPEG_FIT_CENTER. */
  XJPEG_FIT_CENTER = 0x000,   /* fit inside, centred in the buffer */
  XJPEG_FIT_TIGHT = 0x100,    /* fit inside; the buffer takes the size of the result */
  XJPEG_FIT_TOP_LEFT = 0x200, /* fit inside, at the top left of the buffer */
  XJPEG_FIT_CROP = 0x300,     /* cover the request and crop the excess evenly */
  XJPEG_FIT_STRETCH = 0x700   /* exactly the requested size */
};

/* Quality traded for speed. */
typedef int32_t DecMode;
enum {
  XJPEG_MODE_DEFAULT = 0,
  XJPEG_MODE_NEAREST = 1,  /* nearest-sample resampling where the reduction is mild */
  XJPEG_MODE_SMALLER = 2,  /* decode 1:1 at 1/2, 1/2 at 3/8, 1/4 at 1/8, 1/8 at 1/16; resample */
  XJPEG_MODE_SMALLEST = 3, /* the same, but 1:1 at 3/8 and 1/2 at 1/4 */
  XJPEG_MODE_EIGHTH = 4,   /* always decode at 1/8 and resample */
  XJPEG_MODE_THUMBNAIL = 6 /* set by the library while an embedded thumbnail decodes */
};

typedef uint32_t ImageType;
enum { XJPEG_IMAGE_OTHER = 0, XJPEG_IMAGE_JPEG = 1 };

/* What a canceller stores in DecInfo.cancel. Decoding stops on any value but 0. */
enum { XJPEG_CANCELLED = 6 };

enum { XJPEG_MAX_CHILDREN = 32 };

/* Values of DecInfo.mid_point_state. */
enum { XJPEG_MID_POINTS_OFF = 0, XJPEG_MID_POINTS_RECORDING = 1, XJPEG_MID_POINTS_COMPLETE = 2 };

/* Called before each iMCU row is decoded; a result of 0 ends the decode as failed. */
typedef uint32_t (*DecCheckFn)(DecInfo* info, uint32_t rows_written);

/* A result of 0 cancels the decode. */
typedef int32_t (*ProgressFn)(void* user, uint32_t percent);

/* Made by the caller with malloc; the record that it is stored in frees it. */
typedef struct ProgressCallback {
  void* user;
  ProgressFn fn;
} ProgressCallback;

/* Values of PeerBlock.role. */
enum { XJPEG_PEER_PUBLISHER = 1, XJPEG_PEER_ADOPTER = 2 };

/* The state that one of two decoding threads hands over to the other. */
typedef struct PeerBlock {
  uint32_t role;
  uint32_t reserved_1;
  DecInfo* other;
  uint32_t done;
  pthread_mutex_t mutex; /* ready from creation; also guards the region jobs and the band states */
  uint32_t claimed_rows;
  uint32_t output_scanline;
  uint32_t mcu_row_ctr;
  uint8_t* out_ptr;
  uint32_t imcu_row; /* 0 until something is published */
  uint32_t input_position;
  uint32_t window_avail;
  uint32_t insufficient_data;
  uint32_t bit_buffer;
  int32_t bit_count;
  int32_t dc_predictors[4];
  uint32_t restarts_to_go;
  uint32_t reserved_2;
  uint32_t unread_marker;
  uint32_t next_restart_num;
} PeerBlock;

/* "Owned" marks what TOVEKDORV_DestroyDecInfo frees. */
struct DecInfo {
  IoRecord* io; /* owned */
  PixelFormat out_format;
  DecOption option;
  DecMode dec_mode;
  int32_t image_width; /* known once the header is parsed */
  int32_t image_height;
  int32_t out_width; /* the requested output size */
  int32_t out_height;
  ImageType image_type;
  DecCheckFn check_fn;        /* may be NULL */
  ProgressCallback* progress; /* owned; may be NULL */

  /* Decoder state that lives from one call to the next. */
  JpegInfo* iter_state; /* this and the next are freed by TOVEKDORV_AbortJPEGIter */
  JpegInfo* mid_clones[XJPEG_MAX_MID_POINTS];
  JpegInfo* kept_jpeg_info; /* freed by TOVEKDORV_DestroyJpegInfo */

  /* Region decoding. The rectangle is in output pixels; a side of 0 means the whole side. */
  int32_t sample_size;       /* scale denominator, 1 to 64 */
  uint32_t* region_map_cell; /* owned; holds 1 once the region map is built */
  uint32_t partial;          /* 1: decode the rectangle only */
  int32_t rect_x;
  int32_t rect_y;
  int32_t rect_w;
  int32_t rect_h;
  uint32_t band_child; /* 1 in a band record of the parallel decode */

  /* Copies of the input that the Java bindings make and free. */
  void* jni_input;
  void* jni_input_copy;

  uint32_t cancel; /* may be set from any thread */
  DecInfo* children[XJPEG_MAX_CHILDREN];
  DecInfo* parent;     /* the record that this one was made from; NULL once that is destroyed */
  int32_t child_count; /* registrations so far; never goes down */
  int32_t child_index; /* this record's slot in its parent; 0 also when it found none free */

  /* Resume points. */
  MidPoint* mid_points[XJPEG_MAX_MID_POINTS]; /* owned; blocks of TOVEKDORV_OsMalloc */
  int32_t mid_segment_row;                    /* output row at which a resumed segment starts */
  int32_t mid_point_state;
  int32_t mid_point_count; /* wanted or held */
  int32_t mid_point_index; /* the next slot */

  /* The parallel band decode. */
  uint8_t* par_out;
  void* par_worker_slots; /* what the bands of one call share */
  int32_t par_workers;
  int32_t par_job_count;
  int32_t par_next_job;
  int32_t par_max_job;
  ParallelJob* par_jobs;
  MidPoint* par_mid_point; /* owned; master: the latest saved; band: the one to resume from */
  uint32_t par_resume;     /* master: still dispatching; band record: resume from par_mid_point */

  /* The two-thread decodes. */
  PeerBlock peer_block;
  RDJob* rd_jobs; /* owned; one block of TOVEKDORV_OsMalloc */
  int32_t rd_job_count;
  int32_t rd_next_job;
  uint32_t rd_all_taken;

  int32_t stream_offset; /* of the JPEG stream inside the input */

  /* The header summary, as in HeaderInfo. */
  uint32_t progressive;
  uint32_t restart_interval;
  uint32_t max_v;
  uint32_t max_h;
  uint32_t components;

  /* More of the parallel decode. */
  ThreadPool* band_pool;
  ThreadPool* chunk_pool;
  int32_t par_result;   /* -1 until the master has decoded, then its result */
  uint32_t eighth_pass; /* the master decodes at 1/8 while the workers decode the bands */
  int32_t saved_out_width;
  int32_t saved_out_height;
  int32_t chunk_count;

  uint32_t multi_scan; /* a sequential frame whose first scan lacks some components */
  uint32_t multiscan_interval;

  /* In a band record: the rows of the output that the buffer holds; a height of 0 means all of
   * them. */
  int32_t band_frame_y;
  int32_t band_frame_h;

  /* The library's own bookkeeping. */
  uint32_t rows_reported : 31; /* by a band, to the progress check of the whole decode */
  uint32_t borrows_input : 1;  /* 1 when a library-owned input buffer is the parent's to free */
};

/* What the markers before the first scan say. */
typedef struct HeaderInfo {
  uint32_t width;
  uint32_t height;
  uint32_t input_size;
  uint32_t is_jpeg;
  uint32_t progressive;
  uint32_t restart_interval; /* in MCUs; 0 for none */
  uint32_t max_h;            /* the largest sampling factors; 0 for a progressive frame */
  uint32_t max_v;
  uint32_t components;   /* 0 for a progressive frame */
  uint32_t start_offset; /* where in the input the walk starts */
} HeaderInfo;

/* ---- Creation and destruction ---- */

/* A record over an input as TOVEKDORV_Open_IO takes it; a buffer or FILE stays the caller's and
 * must outlive the record. NULL on failure, with the reason in gTOVEKDORV_Error. */
XJPEG_API DecInfo* TOVEKDORV_CreateDecInfo(IoType type, const void* source, int32_t size,
                                           PixelFormat format, DecOption option);

/* The same over a stream, as TOVEKDORV_Open_Stream takes it. */
XJPEG_API DecInfo* TOVEKDORV_CreateDecInfoWithStream(void* user, int32_t size, IoReadFn read,
                                                     IoSkipFn skip, IoRewindFn rewind,
                                                     PixelFormat format, DecOption option);

/* Frees the record and what it owns, but neither its children nor kept decoder state: release that
 * first, with TOVEKDORV_DestroyJpegInfo or TOVEKDORV_AbortJPEGIter. Returns 1, or 0 for NULL. */
XJPEG_API uint32_t TOVEKDORV_DestroyDecInfo(DecInfo* info);

/* Frees the decoder state that the record keeps, if any; a child only lets go of its parent's.
 * Children that borrow the freed state have none from then on. Returns 1, or 0 for NULL. */
XJPEG_API uint32_t TOVEKDORV_DestroyJpegInfo(DecInfo* info);

/* Frees the caller's own input buffer, which must come from malloc; the record cannot read after
 * that. Returns 1, or 0 when the input is not a caller's buffer or is freed already. */
XJPEG_API uint32_t TOVEKDORV_DestroyInputBuffer(DecInfo* info);

/* ---- Child records ----
 * A child has an input record of its own and takes the parent's format, options, sizes and image
 * type, and with XJPEG_OPTION_REGION_MAP its kept decoder state. Cancelling the parent reaches up
 * to XJPEG_MAX_CHILDREN children at a time; further ones work but are not reached. The caller
 * destroys each child, which must not decode once its parent is gone. */

/* A child that decodes a rectangle of the parent's input at 1/sample_size. NULL when the input
 * cannot be opened again, as a caller's FILE cannot. */
XJPEG_API DecInfo* DORVJ_CreateTemporaryDecInfo(DecInfo* parent, int32_t x, int32_t y,
                                                int32_t width, int32_t height, int32_t sample_size);

/* The same under its public name. */
XJPEG_API DecInfo* TOVEKDORV_CreateRegionDecoderInstance(DecInfo* parent, int32_t x, int32_t y,
                                                         int32_t width, int32_t height,
                                                         int32_t sample_size);

/* A child over the given input; the caller fills in rectangle and sample size. NULL on failure. */
XJPEG_API DecInfo* DORVJ_CreateTemporaryDecInfoWithIIO(DecInfo* parent, IoType type,
                                                       const void* source, int32_t size);

/* ---- Settings: both return 1, or 0 for NULL ---- */

XJPEG_API uint32_t TOVEKDORV_SetDecOption(DecInfo* info, DecOption option);

/* Clamps the mode to XJPEG_MODE_DEFAULT..XJPEG_MODE_EIGHTH. */
XJPEG_API uint32_t TOVEKDORV_SetDecMode(DecInfo* info, DecMode mode);

/* ---- Values for DecInfo.check_fn ---- */

/* The default. Reports to DecInfo.progress at every third check, counted over all the records of
 * the process that have one, and returns 0 when the callback does. */
XJPEG_API uint32_t TOVEKDORV_CheckFn(DecInfo* info, uint32_t rows_written);

/* Reports nothing and always returns 1. */
XJPEG_API uint32_t TOVEKDORV_ZoomCheckFn(DecInfo* info, uint32_t rows_written);

/* ---- Header queries ----
 * Each clears gTOVEKDORV_Error and reads the input from its start. */

/* Tests the signature; stores the result in the record and returns it. */
XJPEG_API ImageType TOVEKDORV_GetImageType(DecInfo* info);

/* Reads the header summary into `header` and the record, and sets the image type. Returns 1, or 0
 * with an error code when the header cannot be read. Returns 0 without a code when the input does
 * not begin with SOI or the image has more than 225,000,000 pixels. */
XJPEG_API uint32_t TOVEKDORV_Parser(DecInfo* info, HeaderInfo* header);

/* As TOVEKDORV_Parser, but SOI may come after other bytes, there is no pixel limit and the image
 * type is left alone. */
XJPEG_API uint32_t TOVEKDORV_JpgParser(DecInfo* info, HeaderInfo* header);

/* Asks for a JPEG stream embedded in a file of another format. No such format is supported: the
 * result and both outputs are always 0. */
XJPEG_API uint32_t TOVEKDORV_GetJpegOffset(DecInfo* info, uint32_t* offset, uint32_t* length);

/* ---- Other queries ---- */

/* The MCU height in pixels, or -1 when the record keeps no decoder state. */
XJPEG_API int32_t DORVJ_GetMcuHeight(DecInfo* info);

/* The library's version, as static text. */
XJPEG_API const char* DORVJ_GetVersion(void);

#endif
