#pragma once

#include "platform/base/VKMGuid.h"
#include "platform/base/VKMMetaObject.h"
#include "platform/base/VKMRef.h"
#include "platform/base/VKMRefCounted.h"
#include "platform/base/VKMStatus.h"

/// Root of the object model: a counted object that knows its class by name.
class VKM_EXPORT VKMBaseUnknown : public vkm::RefCounted {
public:
  VKMBaseUnknown() = default;

  static const VKMMetaObject* MetaObject();
  virtual const VKMMetaObject* GetMetaObject() const;
  /// The class name.
  const char* IsA() const { return GetMetaObject()->IsA(); }
  bool IsAKindOf(const char* name) const { return GetMetaObject()->IsAKindOf(name); }

  /// Gives, with a reference for the caller, this object if `iid` identifies its class or an
  /// ancestor, else a new extension or tie that the dictionary holds for one of those classes.
  /// `*result` points to a `VKMBaseUnknown`; it is null with E_NOINTERFACE.
  virtual HRESULT QueryInterface(const IID& iid, void** result);

protected:
  explicit VKMBaseUnknown(NoReference none) : RefCounted(none) {}
};

using VKMBaseUnknown_var = VKMRef<VKMBaseUnknown>;

/// In the public section of a class: gives it a meta object. The arguments after the parent are
/// those of `VKMMetaObject::Declare`: framework, kind, extended class.
#define VKM_DECLARE_CLASS(Class, Parent, ...)                                            \
  static const VKMMetaObject* MetaObject() {                                             \
    static const VKMMetaObject* const meta =                                             \
        VKMMetaObject::Declare(#Class, Parent::MetaObject() __VA_OPT__(, ) __VA_ARGS__); \
    return meta;                                                                         \
  }                                                                                      \
  static const GUID& ClassId() { return MetaObject()->GetClassId(); }                    \
  static const char* ClassName() { return MetaObject()->IsA(); }                         \
  const VKMMetaObject* GetMetaObject() const override { return MetaObject(); }
