#pragma once

#include <type_traits>

#include "platform/base/VKMRefCounted.h"
#include "platform/base/VKMStatus.h"

class VKMCloneManager;
class VKMHWBAttribute;
class VKMHWBAttrId;
class VKMIHWBObject;

/// What is registered about a class of attributes.
struct VKMHWBAttrDef {
  const char* className = "";
  const char* idName = "";
  const VKMHWBAttrId* parent = nullptr;
  VKMHWBAttribute* (*creator)() = nullptr;  ///< null for an abstract class
};

/// Identifier of a class of attributes: a static object, compared by address.
class VKM_EXPORT VKMHWBAttrId {
public:
  constexpr VKMHWBAttrId() = default;
  VKMHWBAttrId(const VKMHWBAttrId&) = delete;
  VKMHWBAttrId& operator=(const VKMHWBAttrId&) = delete;

  /// Registers the class at the first call, and changes nothing at later ones. The names must be
  /// static. E_FAIL when another identifier has that name.
  HRESULT SecureInit(const VKMHWBAttrDef& definition);
  /// The identifier registered under that name, or null.
  static const VKMHWBAttrId* Find(const char* idName);

  const VKMHWBAttrDef& GetDefinition() const { return _definition; }
  /// Whether `other` is this identifier or an ancestor.
  bool IsAKindOf(const VKMHWBAttrId* other) const;

private:
  VKMHWBAttrDef _definition;
  bool _initialised = false;
};

/// Data that a caller hangs on a model object, which owns it from then on.
///
/// It is destroyed when detached or replaced, or while its object goes and is still whole. Its
/// destructor may detach other attributes and remove geometry.
class VKM_EXPORT VKMHWBAttribute : public vkm::RefCounted {
public:
  /// A new, unattached attribute for the caller to attach or release. Null for a null identifier
  /// or that of an abstract class.
  static VKMHWBAttribute* CreateAttribute(const VKMHWBAttrId* id);

  static HRESULT VKMHWBAttrIdSecureInit();
  static const VKMHWBAttrId* GetId();
  virtual const VKMHWBAttrId* GetHWBAttrId() const = 0;

  /// The object that carries it; null when unattached, and so in the destructor.
  VKMIHWBObject* GetObject() const { return _object; }

  virtual bool IsPersistent() const { return false; }
  virtual bool IsClonableAttribute() const { return false; }
  /// Called on a clonable attribute of `source` once `target` is its copy. Answers the attribute
  /// that it puts on `target`, or null.
  virtual VKMHWBAttribute* ReportClonableAttributes(VKMCloneManager* manager, VKMIHWBObject* source,
                                                    VKMIHWBObject* target);

protected:
  VKMHWBAttribute() = default;
  /// A copy is unattached.
  VKMHWBAttribute(const VKMHWBAttribute& other) : RefCounted(other) {}
  VKMHWBAttribute& operator=(const VKMHWBAttribute&) { return *this; }

private:
  friend class VKMIHWBObject;

  VKMIHWBObject* _object = nullptr;
};

namespace vkm {

/// The function that default-constructs an attribute, or null if the class allows none.
template <class Attribute>
constexpr auto AttributeCreator() -> VKMHWBAttribute* (*)() {
  if constexpr (std::is_default_constructible_v<Attribute>) {
    return []() -> VKMHWBAttribute* { return new Attribute; };
  } else {
    return nullptr;
  }
}

}  // namespace vkm

/// In the public section of an attribute class.
#define VKM_DECLARE_ATTRIBUTE()            \
  static HRESULT VKMHWBAttrIdSecureInit(); \
  static const VKMHWBAttrId* GetId();      \
  const VKMHWBAttrId* GetHWBAttrId() const override { return GetId(); }

/// In its source file: defines the identifier, named after the class with "Id" appended, and
/// registers it after its parent's, at load or at first use.
#define VKM_DEFINE_ATTRIBUTE(Class, Parent)                                      \
  static constinit VKMHWBAttrId Class##Id;                                       \
  HRESULT Class::VKMHWBAttrIdSecureInit() {                                      \
    static const HRESULT status = Class##Id.SecureInit(                          \
        {#Class, #Class "Id", Parent::GetId(), vkm::AttributeCreator<Class>()}); \
    return status;                                                               \
  }                                                                              \
  const VKMHWBAttrId* Class::GetId() {                                           \
    VKMHWBAttrIdSecureInit();                                                    \
    return &Class##Id;                                                           \
  }                                                                              \
  [[maybe_unused]] static const HRESULT k##Class##Registration = Class::VKMHWBAttrIdSecureInit()
