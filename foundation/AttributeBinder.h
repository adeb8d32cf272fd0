#pragma once

#include "platform/base/VKMDictionary.h"

/// Declares `<Id>Ext`, the extension that binds the attribute identifier `Id` to this library, and
/// its factory. The module table registers the two with `VKM_BINDER(<Id>Ext)`.
#define VKM_DECLARE_BINDER(Id)                                                 \
  class Id##Ext final : public VKMIHWBDomainBinder {                           \
  public:                                                                      \
    VKM_DECLARE_CLASS(Id##Ext, VKMIHWBDomainBinder, "VKMVarnholtResources",    \
                      VKMMetaObject::Kind::Extension, #Id)                     \
    const char* GetAttrIdName() const override { return #Id; }                 \
  };                                                                           \
  extern "C" VKM_EXPORT VKMBaseUnknown* CreateBOAVKMIHWBDomainBinder##Id##Ext( \
      VKMBaseUnknown* object, VKMBaseUnknown* delegate)

/// Defines that factory, in one source file.
#define VKM_DEFINE_BINDER(Id)                                                            \
  VKMBaseUnknown* CreateBOAVKMIHWBDomainBinder##Id##Ext(VKMBaseUnknown* object,          \
                                                        VKMBaseUnknown* delegate) {      \
    return ToCreateBOA(object, delegate, Id##Ext::MetaObject(), IID_VKMIHWBDomainBinder, \
                       []() -> VKMBaseUnknown* { return new Id##Ext; });                 \
  }                                                                                      \
  static_assert(true)
