#include "platform/base/VKMBaseUnknown.h"

const VKMMetaObject* VKMBaseUnknown::MetaObject() {
  static const VKMMetaObject* const meta = VKMMetaObject::Declare("VKMBaseUnknown", nullptr);
  return meta;
}

const VKMMetaObject* VKMBaseUnknown::GetMetaObject() const { return MetaObject(); }

HRESULT VKMBaseUnknown::QueryInterface(const IID& iid, void** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  for (const VKMMetaObject* meta = GetMetaObject(); meta; meta = meta->GetParent()) {
    if (meta->GetClassId() != iid) continue;
    AddRef();
    *result = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}
