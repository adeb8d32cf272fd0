#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace vkm {

/// Sets an environment variable, or unsets it for null, until the end of the scope.
class ScopedEnvironment {
public:
  ScopedEnvironment(std::string name, const char* value) : _name(std::move(name)) {
    if (const char* previous = std::getenv(_name.c_str())) _previous = previous;
    Set(value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { Set(_previous ? _previous->c_str() : nullptr); }

  void Set(const char* value) const {
    if (value) {
      setenv(_name.c_str(), value, 1);
    } else {
      unsetenv(_name.c_str());
    }
  }

private:
  std::string _name;
  std::optional<std::string> _previous;
};

}  // namespace vkm
