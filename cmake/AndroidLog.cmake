# Defines android::log, Android's own log library, as Debian builds it for Linux. Its liblog.so lies
# in an android folder beside the other libraries, where the loader does not look, so whatever
# links it carries a run path there: ANDROID_LOG_RUN_PATH, as the folder is named where ours runs.
set(ANDROID_LOG_ROOT "" CACHE PATH
  "Prefix (standing for /usr) of Android's log library unpacked for the target, if not the system's")

if(ANDROID_LOG_ROOT)
  set(where PATHS ${ANDROID_LOG_ROOT} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
find_library(ANDROID_LOG_LIBRARY NAMES log ${where}
  PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE}/android android REQUIRED)
find_path(ANDROID_LOG_INCLUDE_DIR NAMES android/log.h ${where}
  PATH_SUFFIXES include/android android REQUIRED)

cmake_path(GET ANDROID_LOG_LIBRARY PARENT_PATH ANDROID_LOG_RUN_PATH)
if(ANDROID_LOG_ROOT)
  cmake_path(RELATIVE_PATH ANDROID_LOG_RUN_PATH BASE_DIRECTORY ${ANDROID_LOG_ROOT})
  set(ANDROID_LOG_RUN_PATH /usr/${ANDROID_LOG_RUN_PATH})
endif()

add_library(android::log SHARED IMPORTED)
set_target_properties(android::log PROPERTIES
  IMPORTED_LOCATION ${ANDROID_LOG_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${ANDROID_LOG_INCLUDE_DIR})
