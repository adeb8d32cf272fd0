/*
 * Registers identifiers of attribute classes in one table by name, under a mutex, and creates
 * attributes through the creator stored in an identifier's definition. Parent links between
 * identifiers answer questions of kind. The root identifier registers itself at first use.
 */
#include "platform/model/VKMHWBAttribute.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/base/internal/Immortal.h"

namespace {

struct AttributeIds {
  std::mutex mutex;
  std::map<std::string, const VKMHWBAttrId*> byName;
};

constinit VKMHWBAttrId rootId;

}  // namespace

HRESULT VKMHWBAttrId::SecureInit(const VKMHWBAttrDef& definition) {
  if (!definition.idName) return E_INVALIDARG;
  auto& all = vkm::Immortal<AttributeIds>();
  const std::lock_guard lock(all.mutex);
  // The first definition stays, and later calls look up its name, not the one they pass.
  if (!_initialised) _definition = definition;
  _initialised = true;
  // An existing entry is never overwritten: the identifier that holds the name gets S_OK again, a
  // second one with that name E_FAIL.
  return all.byName.try_emplace(_definition.idName, this).first->second == this ? S_OK : E_FAIL;
}

const VKMHWBAttrId* VKMHWBAttrId::Find(const char* idName) {
  if (!idName) return nullptr;
  auto& all = vkm::Immortal<AttributeIds>();
  const std::lock_guard lock(all.mutex);
  const auto found = all.byName.find(idName);
  return found == all.byName.end() ? nullptr : found->second;
}

bool VKMHWBAttrId::IsAKindOf(const VKMHWBAttrId* other) const {
  // Starts at the identifier itself, so each is of its own kind; null matches none.
  for (const VKMHWBAttrId* id = this; id; id = id->_definition.parent) {
    if (id == other) return true;
  }
  return false;
}

VKMHWBAttribute* VKMHWBAttribute::CreateAttribute(const VKMHWBAttrId* id) {
  return id && id->GetDefinition().creator ? id->GetDefinition().creator() : nullptr;
}

HRESULT VKMHWBAttribute::VKMHWBAttrIdSecureInit() {
  static const HRESULT status = rootId.SecureInit({"VKMHWBAttribute", "VKMHWBAttributeId"});
  return status;
}

const VKMHWBAttrId* VKMHWBAttribute::GetId() {
  VKMHWBAttrIdSecureInit();
  return &rootId;
}

VKMHWBAttribute* VKMHWBAttribute::ReportClonableAttributes(VKMCloneManager*, VKMIHWBObject*,
                                                           VKMIHWBObject*) {
  return nullptr;
}
