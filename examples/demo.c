/* A photo editor's main job: read a photo's size and Exif, show a preview, zoom in on a tile, and
 * save a copy that keeps the Exif.
 *
 * Usage: xjpeg_demo OUTPUT_FOLDER [PHOTO.jpg]     Without a photo it paints one first.
 * It first removes what it wrote into the folder for an earlier photo. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include "xjpeg/xjpeg.h"

enum { kPreviewSide = 1024, kTileSide = 512, kQuality = 90, kPathSize = 4096 };

/* Region maps take sampling factors up to this. */
enum { kMappableSampling = 3 };

/* What the program writes, each as OUTPUT_FOLDER/NAME.jpg. */
static const char* const kOutputs[] = {"photo", "preview", "tile", "copy"};

static const char* output_folder;

static double now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static void report(const char* step, int width, int height, double start_ms, const char* path) {
  printf("%-14s %5d x %-5d %8.1f ms  %s\n", step, width, height, now_ms() - start_ms, path);
}

/* The decoder's reason for the last failure, in words. */
static const char* decoder_reason(void) {
  switch (gTOVEKDORV_Error) {
    case XJPEG_ERROR_NONE:
      return "the data is damaged, or of a kind that this step does not take";
    case XJPEG_ERROR_NULL_ARGUMENT:
      return "an argument is missing";
    case XJPEG_ERROR_DECODE_FAILED:
      return "the decode cannot be set up for this file";
    case XJPEG_ERROR_OUT_OF_MEMORY:
      return "memory ran out";
    case XJPEG_ERROR_NOT_JPEG:
      return "it is not a JPEG";
    case XJPEG_ERROR_CANNOT_OPEN:
      return "the file cannot be opened";
    default:
      return "the input cannot be read";
  }
}

static void require(int succeeded, const char* step) {
  if (succeeded) return;
  fprintf(stderr, "cannot %s: %s (decoder error %d, encoder error %d)\n", step, decoder_reason(),
          (int)gTOVEKDORV_Error, (int)debug_DorvCodecError);
  exit(EXIT_FAILURE);
}

static void output_path(char path[kPathSize], const char* name) {
  snprintf(path, kPathSize, "%s/%s.jpg", output_folder, name);
}

static int is_same_file(const char* a, const char* b) {
  struct stat first, second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

/* So that no output of an earlier photo stays beside those of this one. */
static void remove_earlier_outputs(const char* photo) {
  char path[kPathSize];
  for (size_t i = 0; i < sizeof kOutputs / sizeof kOutputs[0]; ++i) {
    output_path(path, kOutputs[i]);
    if (!photo || !is_same_file(path, photo)) remove(path);
  }
}

static RawInfo* new_picture(int width, int height) {
  RawInfo* picture = TOVEKDORV_CreateRawInfo(width, height, XJPEG_RGBA8888);
  require(picture != NULL, "allocate a picture");
  return picture;
}

/* Writes the picture and frees it. The path that it returns lasts until the next call. */
static const char* save(RawInfo* picture, const char* name) {
  static char path[kPathSize];
  output_path(path, name);
  const double start = now_ms();
  require(DBG_TOVEKDORV_PEncodeJpegToFile(picture, path, kQuality), "write a JPEG");
  report("  encode", picture->width, picture->height, start, path);
  TOVEKDORV_DestroyRawInfo(picture);
  return path;
}

/* Opens a photo for decoding into RGBA, and reads its size into the record. */
static DecInfo* open_photo(const char* path, DecOption option, HeaderInfo* header) {
  DecInfo* photo = TOVEKDORV_CreateDecInfo(XJPEG_IO_PATH, path, 0, XJPEG_RGBA8888, option);
  require(photo && TOVEKDORV_Parser(photo, header), "read the photo");
  return photo;
}

static int smaller(int a, int b) { return a < b ? a : b; }

/* Twelve megapixels of colour ramps under rings that grow finer towards the edges. */
static const char* paint_photo(void) {
  const int width = 4000, height = 3000;
  const double start = now_ms();
  RawInfo* picture = new_picture(width, height);
  uint8_t* pixel = picture->pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, pixel += 4) {
      const int dx = x - width / 2, dy = y - height / 2;
      const int ring = abs((dx * dx + dy * dy) / 512 % 128 - 64);
      pixel[0] = (uint8_t)(x * 191 / width + ring);
      pixel[1] = (uint8_t)(y * 191 / height + ring);
      pixel[2] = (uint8_t)(191 - x * 191 / width + ring);
    }
  }
  report("paint a photo", width, height, start, "");
  ExifInfo exif = {.make = "Example", .model = "Paintbox", .orientation = 1};
  picture->exif = &exif;
  return save(picture, "photo");
}

/* Returns the photo's Exif record, or NULL if it has none. */
static ExifInfo* describe(const char* path) {
  const double start = now_ms();
  HeaderInfo header;
  DecInfo* photo = open_photo(path, 0, &header);
  ExifInfo* exif = DORVJ_CreatExifInfo(photo);
  report("read header", photo->image_width, photo->image_height, start, path);
  if (exif) {
    printf("  camera %s %s, orientation %u, taken %s\n", exif->make ? exif->make : "?",
           exif->model ? exif->model : "?", (unsigned)exif->orientation,
           exif->date_time_original ? exif->date_time_original : "?");
  }
  TOVEKDORV_DestroyDecInfo(photo);
  return exif;
}

/* The decoder scales while it decodes, and turns the picture upright. */
static void make_preview(const char* path, const ExifInfo* exif) {
  const double start = now_ms();
  HeaderInfo header;
  DecInfo* photo = open_photo(path, XJPEG_OPTION_EXIF_ORIENTATION | XJPEG_FIT_STRETCH, &header);
  const int sideways = exif && (exif->orientation == 6 || exif->orientation == 8);
  int width = sideways ? photo->image_height : photo->image_width;
  int height = sideways ? photo->image_width : photo->image_height;
  const int longer = width > height ? width : height;
  if (longer > kPreviewSide) {
    width = (width * kPreviewSide + longer - 1) / longer;
    height = (height * kPreviewSide + longer - 1) / longer;
  }
  RawInfo* preview = new_picture(width, height);
  require(TOVEKDORV_PDecodeJPEG(photo, preview->pixels, width, height, 1), "decode a preview");
  TOVEKDORV_DestroyDecInfo(photo);
  report("decode preview", width, height, start, "");
  save(preview, "preview");
}

/* Why a photo has no region map, in words. */
static void explain_missing_map(const HeaderInfo* header) {
  if (header->max_h > kMappableSampling || header->max_v > kMappableSampling) {
    printf("  no tile: region maps take sampling factors up to %d, and this photo's are %u x %u\n",
           kMappableSampling, (unsigned)header->max_h, (unsigned)header->max_v);
  } else {
    printf("  no tile: the photo cannot be mapped, since %s\n", decoder_reason());
  }
}

/* After one pass over the file, each tile costs only its own area. */
static void make_tile(const char* path) {
  double start = now_ms();
  HeaderInfo header;
  DecInfo* photo = open_photo(path, XJPEG_OPTION_REGION_MAP | XJPEG_OPTION_ACCURATE_IDCT, &header);
  const int width = photo->image_width, height = photo->image_height;
  if (!TOVEKDORV_ScanHuffmanInfo(photo)) {
    explain_missing_map(&header);
    TOVEKDORV_DestroyJpegInfo(photo);
    TOVEKDORV_DestroyDecInfo(photo);
    return;
  }
  report("map regions", width, height, start, "");

  start = now_ms();
  RawInfo* tile = new_picture(smaller(kTileSide, width), smaller(kTileSide, height));
  const int x = (width - tile->width) / 2, y = (height - tile->height) / 2;
  require(TOVEKDORV_DecodeRegion(photo, tile->pixels, width, height, x, y, tile->width,
                                 tile->height, 1),
          "decode a tile");
  report("decode tile", tile->width, tile->height, start, "");
  TOVEKDORV_DestroyJpegInfo(photo);
  TOVEKDORV_DestroyDecInfo(photo);
  save(tile, "tile");
}

static void make_copy(const char* path, ExifInfo* exif) {
  const double start = now_ms();
  HeaderInfo header;
  DecInfo* photo = open_photo(path, 0, &header);
  RawInfo* copy = new_picture(photo->image_width, photo->image_height);
  require(TOVEKDORV_PDecodeJPEG(photo, copy->pixels, copy->width, copy->height, 1),
          "decode the photo");
  TOVEKDORV_DestroyDecInfo(photo);
  report("decode whole", copy->width, copy->height, start, "");
  copy->exif = exif;
  save(copy, "copy");
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s OUTPUT_FOLDER [PHOTO.jpg]\n", argv[0]);
    return EXIT_FAILURE;
  }
  output_folder = argv[1];
  remove_earlier_outputs(argc == 3 ? argv[2] : NULL);
  char path[kPathSize];
  snprintf(path, sizeof path, "%s", argc == 3 ? argv[2] : paint_photo());

  ExifInfo* exif = describe(path);
  make_preview(path, exif);
  make_tile(path);
  make_copy(path, exif);
  DORVJ_DestroyExifInfo(exif);
  return EXIT_SUCCESS;
}
