# Each source folder compiles to object libraries, which are linked into one of the two shared
# libraries. A folder owns every source file below it.

# Lowest first. cmake/check_includes.py holds the rules on who may include whom.
set(VARNHOLT_PLATFORM_FOLDERS base math model poly cloud geometry topology meshops modeler host)
set(VARNHOLT_LIBRARY_FOLDERS
    foundation toolbox fitting curves meshedit inspection network surfacefit)

function(varnholt_shared_library target alias)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
  add_library(${target} SHARED ${PROJECT_BINARY_DIR}/empty.cpp)
  add_library(Varnholt::${alias} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${alias}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH $ORIGIN)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
endfunction()

# Compiles the sources given into the object library `target`, which becomes part of `library`.
function(_varnholt_objects target library)
  add_library(${target} OBJECT ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${library} PRIVATE ${target})
endfunction()

# Sources in a sub-folder named cgal are the only ones to see CGAL, and share its job pool.
function(varnholt_platform_folder folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  set(cgal_sources ${sources})
  list(FILTER sources EXCLUDE REGEX "/cgal/[^/]*$")
  list(FILTER cgal_sources INCLUDE REGEX "/cgal/[^/]*$")
  if(sources)
    _varnholt_objects(platform_${folder} VKMPlatform ${sources})
    target_link_libraries(platform_${folder} PRIVATE varnholt_numerics)
  endif()
  if(cgal_sources)
    _varnholt_objects(platform_${folder}_cgal VKMPlatform ${cgal_sources})
    target_link_libraries(platform_${folder}_cgal PRIVATE varnholt_cgal)
    set_target_properties(platform_${folder}_cgal PROPERTIES JOB_POOL_COMPILE cgal)
  endif()
endfunction()

function(varnholt_library_folder folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  if(sources)
    _varnholt_objects(${folder} VKMVarnholtResources ${sources})
    target_include_directories(${folder} PRIVATE ${PROJECT_SOURCE_DIR}/ProtectedInterfaces)
  endif()
endfunction()
