// The projection operator that its users share through an attribute of the geometry.

#include <memory>

#include "VKMCldProjectionOper.h"
#include "platform/model/VKMHWBAttribute.h"
#include "toolbox/projection/ProjectionBinders.h"

namespace {

class VKMCldProjectionAttr final : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  std::unique_ptr<VKMCldProjectionOper> projector;
  // Counts the GetOperator calls not yet matched by a release. Two calls give 2, the first release
  // leaves 1, and the second reaches 0 and drops the attribute.
  int useCount = 0;
};

VKMGeometry* FirstOf(const VKMListPtrVKMGeometry& targets) {
  // The list counts from 1. The first geometry alone carries the attribute, so a release has to
  // name the same first geometry as the request did.
  return targets.IsEmpty() ? nullptr : targets[1];
}

}  // namespace

VKM_DEFINE_ATTRIBUTE(VKMCldProjectionAttr, VKMHWBAttribute);
VKM_DEFINE_BINDER(VKMCldProjectionAttrId);

VKMCldProjectionOper* VKMCldProjectionOper::GetOperator(const VKMListPtrVKMGeometry& targets) {
  VKMGeometry* const holder = FirstOf(targets);
  if (!holder || holder->IsGone()) return nullptr;

  auto* attribute = holder->GetAttribute<VKMCldProjectionAttr>();
  // An operator found here is handed out as it stands: the rest of the list is not read again.
  if (!attribute || !attribute->projector) {
    auto projector = std::make_unique<VKMCldProjectionOper>();
    // Loading comes before the attribute is made, so a failed load attaches nothing new.
    if (!projector->LoadTargets(targets, false)) {
      holder->ReleaseAttribute(attribute);
      return nullptr;
    }
    attribute = new VKMCldProjectionAttr;
    attribute->projector = std::move(projector);
    holder->PutAttribute(attribute);
  }
  ++attribute->useCount;
  return attribute->projector.get();
}

VKMCldProjectionOper* VKMCldProjectionOper::GetOperator(VKMGeometry* target) {
  return GetOperator(VKMListPtrVKMGeometry{target});
}

void VKMCldProjectionOper::ReleaseOperator(const VKMListPtrVKMGeometry& targets) {
  ReleaseOperator(FirstOf(targets));
}

void VKMCldProjectionOper::ReleaseOperator(VKMGeometry* target) {
  auto* const attribute = target ? target->GetAttribute<VKMCldProjectionAttr>() : nullptr;
  if (attribute && --attribute->useCount < 1) target->ReleaseAttribute(attribute);
}
