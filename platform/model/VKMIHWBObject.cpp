#include "platform/model/VKMIHWBObject.h"

#include <algorithm>
#include <utility>

#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMHWBAttribute.h"

VKMIHWBObject::~VKMIHWBObject() {
  // Only an object on the stack, or one whose constructor raised, has anything left here.
  _life = Life::Going;
  DestroyAttributes();
  DropUses(VKMRemoval::Alone);
}

const VKMTolerance& VKMIHWBObject::GetTolerance() const {
  return _factory ? _factory->GetTolerance() : VKMGetDefaultTolerance();
}

VKMHWBAttribute* VKMIHWBObject::GetAttribute(const VKMHWBAttrId* id) const {
  const auto found = std::ranges::find(_attributes, id, &VKMHWBAttribute::GetHWBAttrId);
  return found == _attributes.end() ? nullptr : *found;
}

void VKMIHWBObject::PutAttribute(VKMHWBAttribute* attribute) {
  if (!attribute || attribute->_object) return;
  // The destructor of the one replaced may remove this object or attach yet another.
  const VKMRef<VKMIHWBObject> keepWhole(this);
  while (VKMHWBAttribute* previous = GetAttribute(attribute->GetHWBAttrId())) {
    ReleaseAttribute(previous);
  }
  _attributes.push_back(attribute);
  attribute->_object = this;
}

void VKMIHWBObject::ReleaseAttribute(VKMHWBAttribute* attribute) {
  if (std::erase(_attributes, attribute) == 0) return;
  attribute->_object = nullptr;
  attribute->Release();
}

void VKMIHWBObject::DestroyAttributes() {
  while (!_attributes.empty()) ReleaseAttribute(_attributes.back());
}

void VKMIHWBObject::Use(const VKMIHWBObject* object) {
  if (!object) return;
  // Like a reference count, the number of users is no part of the object's value.
  _used.push_back(const_cast<VKMIHWBObject*>(object));
  ++_used.back()->_userCount;
}

void VKMIHWBObject::StopUsing(const VKMIHWBObject* object) {
  const auto found = std::find(_used.rbegin(), _used.rend(), object);
  if (found == _used.rend()) return;
  VKMIHWBObject* const used = std::exchange(*found, _used.back());
  _used.pop_back();
  used->LoseUser(VKMRemoval::Alone);
}

void VKMIHWBObject::DropUses(VKMRemoval mode) {
  for (VKMIHWBObject* used : std::exchange(_used, {})) used->LoseUser(mode);
}

void VKMIHWBObject::LoseUser(VKMRemoval mode) {
  if (--_userCount > 0) return;
  if (mode == VKMRemoval::WithDependencies || GoesWithLastUser()) {
    RequestRemoval(mode);
  } else {
    GoIfUnused();
  }
}

void VKMIHWBObject::RequestRemoval(VKMRemoval mode) {
  if (_life == Life::Held) _life = Life::Removed;
  _removal = std::max(_removal, mode);
  GoIfUnused();
}

void VKMIHWBObject::OnLastRelease() const { const_cast<VKMIHWBObject*>(this)->GoIfUnused(); }

void VKMIHWBObject::GoIfUnused() {
  if (IsInUse() || _life == Life::Going) return;
  if (_factory) {
    if (_life == Life::Removed && !_factory->IsClosed()) Go(_removal);
  } else if (_life == Life::Gone) {
    delete this;
  } else {
    Go(VKMRemoval::Alone);
  }
}

void VKMIHWBObject::Go(VKMRemoval mode) {
  // An attribute's destructor may even close the factory. Dropping this reference then destroys
  // the object, as it does one that has no factory.
  const VKMRef<VKMIHWBObject> keepStorage(this);
  _life = Life::Going;
  DestroyAttributes();
  FreeContents();
  DropUses(mode);
  _life = Life::Gone;
}
