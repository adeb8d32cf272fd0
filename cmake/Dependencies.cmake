# Third-party libraries. Only the platform layer's sources and the benchmarks see them.

set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
set(CGAL_DATA_DIR ${PROJECT_BINARY_DIR})  # unused, but CGAL warns without it
find_package(CGAL 5.5 REQUIRED)
# CGAL puts its own FindEigen3 on the module path, and that one defines no target.
find_package(Eigen3 3.4 CONFIG REQUIRED)
find_package(nanoflann REQUIRED)
find_package(OpenCASCADE REQUIRED)

add_library(varnholt_numerics INTERFACE)
target_include_directories(varnholt_numerics SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
target_compile_definitions(varnholt_numerics INTERFACE EIGEN_DONT_PARALLELIZE)
target_link_libraries(varnholt_numerics INTERFACE
  Eigen3::Eigen nanoflann::nanoflann
  TKernel TKMath TKG2d TKG3d TKGeomBase TKGeomAlgo TKBRep TKTopAlgo ${CMAKE_DL_LIBS})

add_library(varnholt_cgal INTERFACE)
target_compile_definitions(varnholt_cgal INTERFACE
  CGAL_EIGEN3_ENABLED CGAL_NDEBUG EIGEN_DONT_PARALLELIZE)
target_link_libraries(varnholt_cgal INTERFACE CGAL::CGAL Eigen3::Eigen)
target_compile_options(varnholt_cgal INTERFACE -Wno-maybe-uninitialized -Wno-array-bounds)
