/* Runs the functions of docs/guide.md, which are compiled in front of this file, on a photo of
 * 640 x 480 pixels. Usage: guide IN.jpg OUT.jpg */
#include <stdio.h>
#include <string.h>

enum { kWidth = 640, kHeight = 480, kRowBytes = 4 * kWidth, kTileSide = 256 };

static uint8_t whole[kHeight][kRowBytes];
static uint8_t from_bands[kHeight][kRowBytes];
static uint8_t tile_pixels[kTileSide][4 * kTileSide];

/* Rows come tightly packed at 2560 bytes each, so a band of 16 rows that starts at row 32 fills
   rows 32 to 47. The sum of first_row and rows must not exceed 480. */
static void keep_band(const uint8_t* rgba, int first_row, int rows) {
  memcpy(from_bands[first_row], rgba, (size_t)rows * kRowBytes);
}

static void require(int succeeded, const char* what) {
  if (succeeded) return;
  printf("failed: %s\n", what);
  exit(EXIT_FAILURE);
}

int main(int argc, char** argv) {
  require(argc == 3 && preview(argv[1], whole[0], kWidth, kHeight), "preview");

  DecInfo* photo = open_for_tiles(argv[1]);
  require(photo && tile(photo, tile_pixels[0], 100, 50, 1), "tile");
  /* This compares the tile's first row alone, 256 pixels or 1024 bytes. The tile was asked for at
     column 100 of row 50, so its pixels start at byte 400 of that row. */
  require(!memcmp(tile_pixels[0], &whole[50][4 * 100], sizeof tile_pixels[0]), "the tile's pixels");
  close_tiles(photo);

  photo = TOVEKDORV_CreateDecInfo(XJPEG_IO_PATH, argv[1], 0, XJPEG_RGBA8888, 0);
  require(for_each_band(photo, kWidth, kHeight, keep_band), "bands");
  require(!memcmp(from_bands, whole, sizeof whole), "the bands' pixels");
  require(save(photo, whole[0], kWidth, kHeight, argv[2]), "save");
  TOVEKDORV_DestroyDecInfo(photo);
  return EXIT_SUCCESS;
}
