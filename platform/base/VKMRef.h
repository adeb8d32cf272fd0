#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

/// Holds one reference to an object that has `AddRef` and `Release`. The `_var` types are aliases.
///
/// Made from a pointer, it takes a reference of its own. `Adopt` takes over the caller's instead:
/// use it, or `vkm::MakeRef`, for what `new` or a creation call returns.
template <class T>
class VKMRef {
public:
  VKMRef() = default;
  VKMRef(std::nullptr_t) {}
  VKMRef(T* object) : _object(object) {
    if (_object) _object->AddRef();
  }
  VKMRef(const VKMRef& other) : VKMRef(other._object) {}
  VKMRef(VKMRef&& other) noexcept : _object(other.Detach()) {}
  /// Converts to a base implicitly. Any other cast is explicit and gives null for the wrong type.
  template <class U>
  explicit(!std::is_convertible_v<U*, T*>) VKMRef(const VKMRef<U>& other)
      : VKMRef(Cast(other.Get())) {}
  ~VKMRef() {
    if (_object) _object->Release();
  }

  VKMRef& operator=(VKMRef other) noexcept {
    std::swap(_object, other._object);
    return *this;
  }

  [[nodiscard]] static VKMRef Adopt(T* object) {
    VKMRef handle;
    handle._object = object;
    return handle;
  }
  /// A handle on `object` if it is a `T`, else null.
  template <class U>
  [[nodiscard]] static VKMRef Cast(U* object) {
    return VKMRef(dynamic_cast<T*>(object));
  }

  /// Hands the reference to the caller and becomes null.
  [[nodiscard]] T* Detach() { return std::exchange(_object, nullptr); }
  void Reset() { *this = nullptr; }

  T* Get() const { return _object; }
  T* operator->() const { return _object; }
  T& operator*() const { return *_object; }
  operator T*() const { return _object; }

private:
  T* _object = nullptr;
};

namespace vkm {

/// Creates an object that starts with one reference, and hands that reference to a handle.
template <class T, class... Arguments>
VKMRef<T> MakeRef(Arguments&&... arguments) {
  return VKMRef<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace vkm
