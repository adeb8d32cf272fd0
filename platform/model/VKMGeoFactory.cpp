/*
 * Keeps a model's objects in a vector indexed by tag, from adoption until the factory closes. A
 * removed object keeps its slot, so lookups test whether it has gone. Closing destroys the
 * attributes, empties the objects and then detaches them from the factory. It is started by the
 * closing call or by the last release, whichever comes first.
 */
#include "platform/model/VKMGeoFactory.h"

#include <ranges>
#include <utility>

VKMGeoFactory::~VKMGeoFactory() = default;

VKMGeoFactoryProtected::~VKMGeoFactoryProtected() = default;

void VKMGeoFactory::AdoptObject(VKMIHWBObject* object) {
  if (!object) return;
  VKM_ASSERT(object->_factory == nullptr);
  const auto creatorsReference = VKMRef<VKMIHWBObject>::Adopt(object);
  _objects.push_back(object);
  object->_factory = this;
  // Tags start at 1 and follow the vector: the third object gets tag 3 and sits at index 2.
  object->_tag = ++_lastTag;
}

void VKMGeoFactory::Remove(VKMIHWBObject* object, VKMRemoval mode) {
  // Once the factory is closed the pointer may dangle, so that test comes first.
  if (_closed || !object || object->_factory != this) return;
  object->RequestRemoval(mode);
}

VKMIHWBObject* VKMGeoFactory::FindObjectFromTag(std::uint32_t tag) const {
  if (_closed || tag == 0 || tag > _objects.size()) return nullptr;
  VKMIHWBObject* const object = _objects[tag - 1];
  return object->IsGone() ? nullptr : object;
}

std::vector<VKMIHWBObject*> VKMGeoFactory::GetObjects() const {
  std::vector<VKMIHWBObject*> objects = _objects;
  std::erase_if(objects, [](const VKMIHWBObject* object) { return object->IsGone(); });
  return objects;
}

void VKMGeoFactory::DestroyAttributes() {
  // A destructor may create objects and attach attributes anywhere.
  for (bool again = true; std::exchange(again, false);) {
    // Goes by index and rereads the size, since a destructor that creates objects can reallocate
    // the vector.
    for (std::size_t i = 0; i < _objects.size(); ++i) {
      if (_objects[i]->_attributes.empty()) continue;
      _objects[i]->DestroyAttributes();
      again = true;
    }
  }
}

void VKMGeoFactory::Close() {
  using Life = VKMIHWBObject::Life;
  // Set first, so that removals asked for by attribute destructors are ignored from here on.
  _closed = true;
  DestroyAttributes();

  // Users are mostly younger than what they use. All are emptied before any is destroyed.
  const std::vector<VKMIHWBObject*> objects = std::exchange(_objects, {});
  for (VKMIHWBObject* object : objects | std::views::reverse) {
    // An object that is already going is not sent off twice, but still drops its uses below.
    if (object->_life < Life::Going) object->Go(VKMRemoval::Alone);
    object->DropUses(VKMRemoval::Alone);
  }
  for (VKMIHWBObject* object : objects | std::views::reverse) {
    object->_factory = nullptr;
    object->GoIfUnused();
  }
}

void VKMGeoFactory::OnLastRelease() const {
  // True on the second arrival, or after an explicit close; only then is the factory deleted.
  if (_closed && _objects.empty()) {
    delete this;
    return;
  }
  // Dropping this reference comes back here, with the factory empty.
  const VKMGeoFactory_var self(const_cast<VKMGeoFactory*>(this));
  self->Close();
}

VKMGeoFactory* VKMCreateHWBContainer(VKMHWBScaleCategory) {
  return VKMCreateHWBContainer(VKMGetDefaultTolerance());
}

VKMGeoFactory* VKMCreateHWBContainer(const VKMTolerance& tolerance) {
  return new VKMGeoFactoryProtected(tolerance);
}

void VKMCloseHWBContainer(VKMGeoFactory* factory) {
  if (!factory || factory->IsClosed()) return;
  // The creator's reference is given back last, so it keeps the factory alive while it closes.
  factory->Close();
  factory->Release();
}
