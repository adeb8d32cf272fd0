#pragma once

#include "platform/base/VKMBaseUnknown.h"

// The dictionary tells which class gives which interface to which other class. All of it works
// from any thread and from static initialisers.

/// Makes an extension or a tie, with one reference. Either argument may be null: `object` is what
/// the interface was asked of, and `delegate` is always null here.
using VKMExtensionFactory = VKMBaseUnknown* (*)(VKMBaseUnknown* object, VKMBaseUnknown* delegate);

class VKM_EXPORT VKMFillDictionary {
public:
  /// Records that `factory` gives `interface` to the class that `implementation` extends, or to
  /// `implementation` itself if it extends none. The first registration of a pair holds.
  /// E_INVALIDARG for a null argument.
  static HRESULT Register(const VKMMetaObject* implementation, const VKMMetaObject* interface,
                          VKMExtensionFactory factory);

  /// A new object that gives the interface `iid` to the class of that name, or null.
  static VKMBaseUnknown_var CreateExtension(const char* className, const IID& iid,
                                            VKMBaseUnknown* object = nullptr);
  template <class Interface>
  static VKMRef<Interface> CreateExtension(const char* className) {
    return VKMRef<Interface>(CreateExtension(className, Interface::MetaObject()->GetClassId()));
  }
};

/// The body of the factory of an extension that derives from its interface. Answers what `creator`
/// makes, or null unless `extension` describes a class that has the interface `iid`.
VKM_EXPORT VKMBaseUnknown* ToCreateBOA(VKMBaseUnknown* object, VKMBaseUnknown* delegate,
                                       const VKMMetaObject* extension, const IID& iid,
                                       VKMBaseUnknown* (*creator)());

class VKMOMModule;

/// Calls `VKMFillDictionary::Register`, and answers its module.
using VKMOMRegistration = VKMOMModule* (*)();

/// A static array of registration functions, in which null entries are skipped.
struct VKMOMModuleInfo {
  const VKMOMRegistration* begin = nullptr;
  const VKMOMRegistration* end = nullptr;
};

/// The static descriptor of a library. Its functions run once, in order, at the first look-up that
/// follows its construction; what they registered is withdrawn at its destruction.
class VKM_EXPORT VKMOMModule {
public:
  explicit VKMOMModule(const VKMOMModuleInfo& info);
  VKMOMModule(const VKMOMModule&) = delete;
  VKMOMModule& operator=(const VKMOMModule&) = delete;
  ~VKMOMModule();

  const VKMOMModuleInfo& GetInfo() const { return _info; }

private:
  VKMOMModuleInfo _info;
};

/// Extends the identifier of an attribute type, so that a host finds the library that defines it.
class VKM_EXPORT VKMIHWBDomainBinder : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMIHWBDomainBinder, VKMBaseUnknown, "VKMPlatform",
                    VKMMetaObject::Kind::Interface)

  /// The name of the identifier.
  virtual const char* GetAttrIdName() const = 0;
};

/// Lets a class be created by name.
class VKM_EXPORT VKMICreateInstance : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMICreateInstance, VKMBaseUnknown, "VKMPlatform",
                    VKMMetaObject::Kind::Interface)

  /// Stores a pointer to a new object of the class, which the caller owns.
  virtual HRESULT CreateInstance(void** instance) = 0;
};

inline constexpr IID IID_VKMIHWBDomainBinder = vkm::GuidFromName("VKMIHWBDomainBinder");
inline constexpr IID IID_VKMICreateInstance = vkm::GuidFromName("VKMICreateInstance");

/// Creates an object of the class of that name through its `VKMICreateInstance`. E_NOINTERFACE and
/// null when it has none.
VKM_EXPORT HRESULT VKMCreateInstanceByName(const char* className, void** instance);
