/* Exif metadata: the records that the reader fills and the encoder writes from. */
#ifndef XJPEG_EXIF_H_
#define XJPEG_EXIF_H_

#include <stdint.h>

#include "xjpeg/api.h"

struct DecInfo;

/* What the bytes of a thumbnail are. An Exif block that gives no length leaves the value of its
 * Compression tag here instead. */
enum {
  XJPEG_THUMBNAIL_STRIPS = 0,        /* uncompressed TIFF strips */
  XJPEG_THUMBNAIL_RAW = 1,           /* pixels or palette indices from JFIF, JFXX or Photoshop */
  XJPEG_THUMBNAIL_JPEG = 6,          /* a JPEG stream from Exif or JFXX */
  XJPEG_THUMBNAIL_PHOTOSHOP_JPEG = 7 /* a JPEG stream from a Photoshop resource */
};

/* Where an embedded thumbnail lies. Offset and length are what the file claims: they may point
 * outside the input. */
typedef struct ThumbnailInfo {
  uint32_t found;       /* 1 when there is one */
  uint32_t width;       /* 0 when the file does not say */
  uint32_t height;      /* likewise */
  uint32_t compression; /* XJPEG_THUMBNAIL_... */
  uint32_t photometric; /* TIFF PhotometricInterpretation; 2 is RGB */
  uint32_t length;      /* in bytes */
  uint32_t tag_4173;    /* carried from IFD1, not interpreted */
  uint32_t planar;      /* TIFF PlanarConfiguration */
  uint32_t offset;      /* of the first byte, from the start of the input */
  uint32_t x_res_num, x_res_den;
  uint32_t y_res_num, y_res_den;
} ThumbnailInfo;

/* In both records below a rational is two words, numerator then denominator. A field whose tag is
 * missing or malformed holds 0 or NULL. Every pointer is a block of TOVEKDORV_OsMalloc that the
 * ExifInfo owns. */

typedef struct GpsInfo {
  uint8_t version_id[4];
  char latitude_ref[2];       /* "N" or "S" */
  uint32_t latitude[6];       /* three rationals: degrees, minutes, seconds */
  char longitude_ref[2];      /* "E" or "W" */
  uint32_t longitude[6];      /* as the latitude */
  uint8_t altitude_ref;       /* 0 above, 1 below sea level */
  uint32_t altitude[2];       /* metres */
  uint32_t time_stamp[6];     /* three rationals: hours, minutes, seconds (UTC) */
  char* map_datum;            /* zero-terminated */
  uint8_t* processing_method; /* ExifInfo.gps_processing_method_size bytes, then a zero byte */
  char date_stamp[11];        /* "YYYY:MM:DD" */
} GpsInfo;

typedef struct ExifInfo {
  /* From IFD0. Texts are zero-terminated. */
  uint32_t bits_per_sample[3];
  uint32_t compression;
  char* make;
  char* model;
  uint32_t orientation; /* as stored; 1 to 8 are defined */
  uint32_t x_resolution[2];
  uint32_t y_resolution[2];
  uint32_t resolution_unit;
  char* software;
  uint32_t ycbcr_positioning;
  char* copyright;

  /* From the Exif IFD. */
  uint32_t exposure_time[2];
  uint8_t* exif_version; /* four characters such as "0220" */
  char* date_time_original;
  char* date_time_digitized;
  uint32_t flash;
  uint32_t color_space;
  uint32_t pixel_x_dimension;
  uint32_t pixel_y_dimension;
  uint32_t exposure_mode;
  uint32_t white_balance;
  uint32_t digital_zoom_ratio[2];
  uint32_t focal_length[2];
  uint32_t iso_speed; /* the first, when there are several */
  int32_t exposure_bias[2];
  uint32_t f_number[2];
  int32_t shutter_speed[2];

  ThumbnailInfo thumbnail; /* from IFD1 */
  GpsInfo* gps;            /* NULL without a GPS IFD */

  /* For patching the orientation in place; all 0 when the block has no orientation. */
  uint32_t orientation_pos; /* of its value, from the first byte of the segment's length field */
  uint32_t app1_length;     /* the value of that length field */
  uint32_t little_endian;   /* 1 when the block's byte order is "II" */

  /* A copy of the thumbnail.length bytes of a JPEG thumbnail. NULL when the thumbnail is of another
   * kind or does not lie inside the Exif block, even though thumbnail.found may be 1. */
  uint8_t* thumbnail_data;
  /* Bytes of gps->processing_method, which has zero bytes inside. In a record filled by hand, 0
   * stands for a zero-terminated text. */
  uint32_t gps_processing_method_size;
  /* The reader's note that a field found no memory. It never returns such a record. */
  uint32_t out_of_memory;
  uint32_t reserved[2]; /* keeps the record at 236 bytes on 32-bit ARM */
} ExifInfo;

/* Reads the first Exif block of the JPEG stream in the record's input, whose read position moves.
 * Returns a record to release with DORVJ_DestroyExifInfo, or NULL when there is no readable block
 * or no memory. Sets no error code. */
XJPEG_API ExifInfo* DORVJ_CreatExifInfo(struct DecInfo* info);

/* The same for an APP1 segment of `size` bytes in memory, beginning with its marker 0xFF 0xE1. The
 * thumbnail's offset counts from `segment`; the result does not point into it. */
XJPEG_API ExifInfo* DORVJ_CreatExifInfoUseExifBuffer(const uint8_t* segment, int32_t size);

/* Frees the record and all that it points to. Returns 1, or 0 for NULL. */
XJPEG_API uint32_t DORVJ_DestroyExifInfo(ExifInfo* exif);

#endif
