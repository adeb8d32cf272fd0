# Installs the two libraries, the public headers, the catalogs and the CMake package Varnholt.

include(CMakePackageConfigHelpers)

# Not GNUInstallDirs: the platform finds its catalogs in ../share, so the libraries sit one level
# below the prefix.
install(TARGETS VKMPlatform VKMVarnholtResources EXPORT Varnholt
  LIBRARY DESTINATION lib
  INCLUDES DESTINATION include/varnholt)
install(DIRECTORY ProtectedInterfaces/ DESTINATION include/varnholt FILES_MATCHING PATTERN *.h)
install(DIRECTORY platform DESTINATION include/varnholt
  FILES_MATCHING PATTERN *.h PATTERN internal EXCLUDE)
install(DIRECTORY resources DESTINATION share/varnholt FILES_MATCHING PATTERN *.catalog)

# The third-party libraries are private, so the exported targets are the whole package.
install(EXPORT Varnholt NAMESPACE Varnholt:: FILE VarnholtConfig.cmake
  DESTINATION lib/cmake/Varnholt)
write_basic_package_version_file(VarnholtConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VarnholtConfigVersion.cmake DESTINATION lib/cmake/Varnholt)
