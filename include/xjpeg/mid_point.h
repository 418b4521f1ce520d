/* A resume point: all that a sequential decode needs to go on at the start of an iMCU row without
 * decoding the rows above it. */
#ifndef XJPEG_MID_POINT_H_
#define XJPEG_MID_POINT_H_

#include <stdint.h>

enum { XJPEG_MAX_MID_POINTS = 4, XJPEG_MID_POINT_BYTES = 68 };

/* Applications store these bytes, so the layout is the same on every (little-endian) platform.
 * The padding fields hold 0. */
typedef struct MidPoint {
  uint32_t input_size;
  uint16_t image_width;
  uint16_t image_height;
  uint32_t input_position; /* offset just past the bytes fetched into the input window */
  uint32_t unread_marker;  /* the marker at which the bit reader stopped, or 0 */
  uint32_t bit_buffer;
  uint32_t padding_20;
  uint16_t window_avail;  /* bytes before input_position that are still unread */
  int16_t restarts_to_go; /* MCUs left before the next restart marker */
  uint8_t insufficient_data;
  uint8_t padding_29;
  uint16_t next_restart_num; /* 0 to 7 */
  int32_t bit_count;         /* bits held in bit_buffer */
  uint16_t padding_36;
  int16_t dc_predictors[4]; /* by scan component */
  uint16_t padding_46;
  uint32_t output_row;
  uint32_t mcu_row_ctr;
  uint32_t input_imcu_row;
  uint32_t imcu_row_ctr; /* iMCU rows already handed to the output stage */
  uint32_t padding_64;
} MidPoint;

#endif
