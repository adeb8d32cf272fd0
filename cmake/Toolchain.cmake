# Language, warnings, instrumentation and build speed.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The build tree is laid out like an installation, so the catalogs are found the same way in both.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Fused multiply-add would make results depend on the processor.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -ffp-contract=off -fno-semantic-interposition)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 raises these inside the standard library's strings and vectors on correct code.
  add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
  # GCC 12's straight-line vectoriser at -O2 was seen to drop a rounding to float: a point rounded
  # to floats and widened again came back as the unrounded doubles in two of its three coordinates.
  add_compile_options(-fno-tree-slp-vectorize)
endif()

if(VARNHOLT_SANITIZE)
  set(VARNHOLT_SANITIZERS -fsanitize=address,undefined,float-cast-overflow)
  add_compile_options(${VARNHOLT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer
                      -Wno-maybe-uninitialized)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${VARNHOLT_SANITIZERS})
endif()

# Paths relative to the checkout let several checkouts share one cache.
find_program(VARNHOLT_CCACHE ccache)
if(VARNHOLT_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${VARNHOLT_CCACHE})
endif()

find_program(VARNHOLT_MOLD mold)
if(VARNHOLT_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# One CGAL algorithm takes about 1.6 GB to compile.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS cgal=4)
