#pragma once

#include <utility>
#include <vector>

#include "platform/model/VKMGeoFactory.h"

namespace vkm {

/// Removes one object from its factory on every way out of a scope. Either pointer may be null.
template <class Object = VKMGeometry>
class ScopedGeometry {
public:
  ScopedGeometry() = default;
  ScopedGeometry(VKMGeoFactory* factory, Object* object,
                 VKMRemoval mode = VKMRemoval::WithDependencies)
      : _factory(factory), _object(object), _mode(mode) {}
  ScopedGeometry(ScopedGeometry&& other) noexcept
      : _factory(std::move(other._factory)), _object(other.Keep()), _mode(other._mode) {}
  ScopedGeometry& operator=(ScopedGeometry other) noexcept {
    std::swap(_factory, other._factory);
    std::swap(_object, other._object);
    std::swap(_mode, other._mode);
    return *this;
  }
  ~ScopedGeometry() {
    if (_factory && !_factory->IsClosed()) _factory->Remove(_object, _mode);
  }

  Object* Get() const { return _object; }
  Object* operator->() const { return _object; }
  Object& operator*() const { return *_object; }
  explicit operator bool() const { return _object != nullptr; }

  /// Leaves the object in the factory, and hands it back.
  Object* Keep() { return std::exchange(_object, nullptr); }

private:
  VKMGeoFactory_var _factory;
  Object* _object = nullptr;
  VKMRemoval _mode = VKMRemoval::WithDependencies;
};

/// The same for any number of temporaries, which are removed last first.
class ScopedGeometries {
public:
  explicit ScopedGeometries(VKMGeoFactory* factory) : _factory(factory) {}
  ScopedGeometries(const ScopedGeometries&) = delete;
  ScopedGeometries& operator=(const ScopedGeometries&) = delete;
  ~ScopedGeometries() {
    while (!_objects.empty()) _objects.pop_back();
  }

  template <class Object>
  Object* Add(Object* object, VKMRemoval mode = VKMRemoval::WithDependencies) {
    _objects.emplace_back(_factory, object, mode);
    return object;
  }

  /// Leaves every object added so far in the factory.
  void KeepAll() {
    for (auto& object : _objects) object.Keep();
    _objects.clear();
  }

private:
  VKMGeoFactory_var _factory;
  std::vector<ScopedGeometry<VKMIHWBObject>> _objects;
};

/// A new factory that is closed at the end of the scope.
class ScopedFactory {
public:
  explicit ScopedFactory(const VKMTolerance& tolerance = VKMGetDefaultTolerance())
      : _factory(VKMCreateHWBContainer(tolerance)) {}
  ScopedFactory(const ScopedFactory&) = delete;
  ScopedFactory& operator=(const ScopedFactory&) = delete;
  ~ScopedFactory() { VKMCloseHWBContainer(_factory); }

  VKMGeoFactory* Get() const { return _factory; }
  VKMGeoFactoryProtected* GetProtected() const {
    return VKMGeoFactoryProtected::GetFactoryProtectedInterface(_factory);
  }
  VKMGeoFactory* operator->() const { return _factory; }
  VKMGeoFactory& operator*() const { return *_factory; }
  operator VKMGeoFactory*() const { return _factory; }

private:
  // A reference beside the creator's, so that closing early is harmless.
  VKMGeoFactory_var _factory;
};

}  // namespace vkm
