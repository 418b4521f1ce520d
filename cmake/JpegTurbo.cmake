# Defines jpeg_turbo::static. Only the static archive lets us reach the vector kernels.
find_library(JPEG_TURBO_ARCHIVE libjpeg.a REQUIRED)
find_path(JPEG_TURBO_INCLUDE_DIR jpeglib.h REQUIRED)

add_library(jpeg_turbo::static STATIC IMPORTED)
set_target_properties(jpeg_turbo::static PROPERTIES
  IMPORTED_LOCATION ${JPEG_TURBO_ARCHIVE}
  INTERFACE_INCLUDE_DIRECTORIES ${JPEG_TURBO_INCLUDE_DIR})
