/*
 * Answers an interface request from the object's own class chain first and from the dictionary
 * second.
 */
#include "platform/base/VKMBaseUnknown.h"

#include "platform/base/VKMDictionary.h"

const VKMMetaObject* VKMBaseUnknown::MetaObject() {
  static const VKMMetaObject* const meta = VKMMetaObject::Declare("VKMBaseUnknown", nullptr);
  return meta;
}

const VKMMetaObject* VKMBaseUnknown::GetMetaObject() const { return MetaObject(); }

HRESULT VKMBaseUnknown::QueryInterface(const IID& iid, void** result) {
  if (!result) return E_INVALIDARG;
  VKMBaseUnknown_var found = GetMetaObject()->IsAKindOf(iid) ? this : nullptr;
  // Goes from the object's own class up to its ancestors, so an extension registered for the
  // derived class wins over one registered for a parent.
  for (const VKMMetaObject* meta = GetMetaObject(); meta && !found; meta = meta->GetParent()) {
    found = VKMFillDictionary::CreateExtension(meta->IsA(), iid, this);
  }
  *result = found.Detach();
  return *result ? S_OK : E_NOINTERFACE;
}
