#pragma once

namespace vkm {

/// The one `T` of the program. It is made at first use and never destroyed, so that static
/// initialisers and destructors can use it in any order.
template <class T>
T& Immortal() {
  static T* const instance = new T();
  return *instance;
}

}  // namespace vkm
