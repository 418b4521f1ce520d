# Defines jpeg_turbo::static. Only the static archive lets us reach the vector kernels.
set(JPEG_TURBO_ROOT "" CACHE PATH "Prefix of a libjpeg-turbo built for the target, if not the system's")

if(JPEG_TURBO_ROOT)
  set(where PATHS ${JPEG_TURBO_ROOT} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH PATH_SUFFIXES
    lib/${CMAKE_LIBRARY_ARCHITECTURE} lib64 lib32 lib include/${CMAKE_LIBRARY_ARCHITECTURE} include)
endif()
find_library(JPEG_TURBO_ARCHIVE NAMES libjpeg.a ${where} REQUIRED)
find_path(JPEG_TURBO_INCLUDE_DIR NAMES jpeglib.h ${where} REQUIRED)
find_path(JPEG_TURBO_CONFIG_DIR NAMES jconfig.h ${where} REQUIRED)

# The kernels' arguments are private to that library and differ between its release series.
file(STRINGS ${JPEG_TURBO_CONFIG_DIR}/jconfig.h version_line REGEX "define LIBJPEG_TURBO_VERSION ")
string(REGEX MATCH "[0-9]+(\\.[0-9]+)+" JPEG_TURBO_VERSION "${version_line}")
if(NOT JPEG_TURBO_VERSION MATCHES "^2\\.1\\.")
  message(FATAL_ERROR "libjpeg-turbo 2.1.x is needed, but ${JPEG_TURBO_CONFIG_DIR}/jconfig.h is of "
    "version '${JPEG_TURBO_VERSION}'. Set JPEG_TURBO_ROOT to the prefix of one.")
endif()

add_library(jpeg_turbo::static STATIC IMPORTED)
set_target_properties(jpeg_turbo::static PROPERTIES
  IMPORTED_LOCATION ${JPEG_TURBO_ARCHIVE}
  INTERFACE_INCLUDE_DIRECTORIES "${JPEG_TURBO_INCLUDE_DIR};${JPEG_TURBO_CONFIG_DIR}")
