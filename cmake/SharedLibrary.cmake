# The product, libxjpegformondrel.so: the objects of xjpeg_core, showing only the names listed in
# src/exports.txt.
set(XJPEG_EXPORT_LIST ${PROJECT_SOURCE_DIR}/src/exports.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${XJPEG_EXPORT_LIST})
file(STRINGS ${XJPEG_EXPORT_LIST} exported_names)
list(JOIN exported_names ";\n    " exported_names)
set(version_script ${PROJECT_BINARY_DIR}/exports.map)
file(CONFIGURE OUTPUT ${version_script}
  CONTENT "{\n  global:\n    @exported_names@;\n  local: *;\n};\n")

add_library(xjpegformondrel SHARED $<TARGET_OBJECTS:xjpeg_core>)
add_library(xjpeg::xjpegformondrel ALIAS xjpegformondrel)
target_include_directories(xjpegformondrel INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(xjpegformondrel PRIVATE xjpeg_core)
set_target_properties(xjpegformondrel PROPERTIES LINK_DEPENDS ${version_script})

# Functions are bound locally, since some have names as common as GCD and quantize. Variables are
# not: a program that reads an error word may be given its own copy, which we must then write.
target_link_options(xjpegformondrel PRIVATE
  LINKER:--version-script=${version_script},--undefined-version
  LINKER:-Bsymbolic-functions,--exclude-libs,ALL,--as-needed,-z,noexecstack)
if(NOT XJPEG_SANITIZE)
  # A sanitizer's runtime may be left for the program to bring.
  target_link_options(xjpegformondrel PRIVATE LINKER:--no-undefined)
endif()
