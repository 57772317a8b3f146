# Compiler settings shared by every target: warnings are errors, sanitizers by build type.
option(VQR_BUILD_BENCH "Build the benchmarks in bench/" ON)
option(VQR_BUILD_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
set(VQR_SANITIZE "" CACHE STRING "Sanitizer set: empty, 'address' (ASan+UBSan) or 'thread'")

find_program(VQR_CCACHE ccache)
if(VQR_CCACHE)
  # Paths inside the checkout are hashed relative to the build folder, and the build folder itself
  # is not hashed, so every clone of the tree (CI's among them) shares one compiler cache.
  set(VQR_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
    ${VQR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${VQR_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VQR_CCACHE_LAUNCHER})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# Shared objects name every library they use. Not in fuzz builds: clang links the sanitizer and
# coverage runtimes into programs only, so an instrumented shared object finds them when loaded.
if(NOT VQR_BUILD_FUZZ)
  add_link_options(LINKER:--no-undefined)
endif()

if(VQR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VQR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VQR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VQR_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Fuzz builds instrument every library for coverage; each fuzz target links -fsanitize=fuzzer itself.
if(VQR_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
