/*
 * Links bags and viewers in both directions. `AddRep` and `RemoveRep` change both lists together,
 * and each destructor uses `RemoveRep` to unlink its side, so neither keeps a pointer to a
 * destroyed partner.
 */
#include "platform/host/viewer/VKM3DViewer.h"

#include <algorithm>
#include <utility>

VKM3DCustomRep VKM3DCustomRep::CreateRep(VKMGraphicPrimitive primitive,
                                         VKMGraphicAttributeSet attribute) {
  return {std::move(primitive), attribute};
}

std::unique_ptr<VKM3DBagRep> VKM3DBagRep::CreateRep() { return std::make_unique<VKM3DBagRep>(); }

// Each `RemoveRep` call shortens `_viewers` by one, which ends the loop.
VKM3DBagRep::~VKM3DBagRep() {
  while (!_viewers.empty()) _viewers.back()->RemoveRep(*this);
}

void VKM3DBagRep::AddChild(VKM3DCustomRep child) { _children.push_back(std::move(child)); }

VKM3DViewer::~VKM3DViewer() {
  while (!_bags.empty()) RemoveRep(*_bags.back());
}

void VKM3DViewer::AddRep(VKM3DBagRep& bag) {
  if (std::ranges::count(_bags, &bag) > 0) return;
  _bags.push_back(&bag);
  bag._viewers.push_back(this);
}

void VKM3DViewer::RemoveRep(VKM3DBagRep& bag) {
  std::erase(_bags, &bag);
  std::erase(bag._viewers, this);
}
