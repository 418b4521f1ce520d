# Defines GTest::gtest_main: the installed one, or one built from source for another processor.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(GOOGLETEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
add_library(gtest_main STATIC
  ${GOOGLETEST_SOURCE_DIR}/src/gtest-all.cc ${GOOGLETEST_SOURCE_DIR}/src/gtest_main.cc)
target_include_directories(gtest_main SYSTEM
  PUBLIC ${GOOGLETEST_SOURCE_DIR}/include PRIVATE ${GOOGLETEST_SOURCE_DIR})
target_compile_options(gtest_main PRIVATE -O1 -w)
target_link_libraries(gtest_main PUBLIC Threads::Threads)
add_library(GTest::gtest_main ALIAS gtest_main)
