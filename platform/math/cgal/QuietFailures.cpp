// CGAL writes a failed check to standard error before it throws, and a warning there without
// throwing. Its callers here turn the exceptions into the platform's errors, and the library
// leaves the program's streams alone, so both reports are silenced once, as the library loads.

#include <CGAL/assertions.h>

namespace {

void IgnoreFailure(const char*, const char*, const char*, int, const char*) {}

[[maybe_unused]] const bool kFailuresAreQuiet = [] {
  CGAL::set_error_handler(IgnoreFailure);
  CGAL::set_warning_handler(IgnoreFailure);
  return true;
}();

}  // namespace
