# What `cmake --install` gives: the library, its headers, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})

install(TARGETS xjpegformondrel EXPORT ${PROJECT_NAME})
install(DIRECTORY include/xjpeg TYPE INCLUDE)

if(NOT ANDROID)
  # Our stand-in for Android's bitmap library lies beside ours, in the build tree as where it is
  # installed, and Android's log in the folder where Debian puts it.
  get_directory_property(host_targets DIRECTORY host BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS host_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL SHARED_LIBRARY)
      install(TARGETS ${target})
      set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    endif()
  endforeach()
  set(run_path "$ORIGIN" ${ANDROID_LOG_RUN_PATH})
  # A cross build runs its tests with the log library where it was unpacked.
  cmake_path(GET ANDROID_LOG_LIBRARY PARENT_PATH unpacked_log)
  if(NOT unpacked_log STREQUAL ANDROID_LOG_RUN_PATH)
    list(APPEND run_path ${unpacked_log})
  endif()
  # One run path serves the build tree and the installation. Left to rewrite the build tree's at
  # installation, CMake would end it with an empty entry, which the loader takes for the current
  # folder.
  set_target_properties(xjpegformondrel PROPERTIES INSTALL_RPATH "${run_path}"
    BUILD_WITH_INSTALL_RPATH ON)
endif()

install(EXPORT ${PROJECT_NAME} NAMESPACE xjpeg:: FILE ${PROJECT_NAME}Config.cmake
  DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_NAME}ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/${PROJECT_NAME}ConfigVersion.cmake DESTINATION ${package_dir})

# Paths count from the file itself, so that they hold for any --prefix.
file(RELATIVE_PATH includedir_from_libdir
  ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/${PROJECT_NAME}.pc.in ${PROJECT_NAME}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${PROJECT_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
