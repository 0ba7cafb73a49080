# Compiler settings shared by every target of the project.
add_library(qs_options INTERFACE)
if(MSVC)
  # The sources are UTF-8 with Japanese texts; the compiler must read them so.
  target_compile_options(qs_options INTERFACE /W4 /permissive- /utf-8 /EHsc /Zc:__cplusplus)
  if(QS_WERROR)
    target_compile_options(qs_options INTERFACE /WX)
  endif()
else()
  target_compile_options(qs_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                              -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  if(QS_WERROR)
    target_compile_options(qs_options INTERFACE -Werror)
  endif()
  # What is shipped names no folder of the machine that built it (in assertion messages and debug
  # information), so that two builds of one commit in different folders give the same bytes.
  # Debug builds keep full paths for the debugger.
  target_compile_options(qs_options INTERFACE
                         $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>)
endif()
if(NOT WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 64-bit file sizes and offsets on 32-bit systems too (64-bit ones have them anyway): without
  # them stat fails on a file past 2 GiB (and on any file whose inode number is past 32 bits), so
  # such a file could be neither listed nor refused by its size.
  target_compile_definitions(qs_options INTERFACE _FILE_OFFSET_BITS=64)
endif()
if(WIN32)
  # The Unicode ("W") calls throughout; no min and max macros from <windows.h>.
  target_compile_definitions(qs_options INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
if(QS_SANITIZE)
  target_compile_options(qs_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                              -fno-omit-frame-pointer)
  target_link_options(qs_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Adds a GoogleTest executable and registers its tests with CTest. Widget tests run headless.
function(qs_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qs_options GTest::gtest test_support ${ARG_LIBS})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# g++ 12 reports overlapping copies inside std::string at -O3 that cannot happen (its own bug
# 105329); the sanitizer builds check the real thing.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qs_options INTERFACE $<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict>)
endif()
