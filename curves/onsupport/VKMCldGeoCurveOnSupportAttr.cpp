// The curve operator that its users share through an attribute of the support.

#include "VKMCldGeoCurveOnSupportOper.h"
#include "curves/onsupport/CurveOnSupportBinder.h"
#include "platform/cloud/VKMCldGenEntity.h"
#include "platform/model/VKMHWBAttribute.h"

namespace {

// One attribute on a support holds the operator for its users, so points and settings put in by
// one of them are seen by the others.
class VKMCldGeoCurveOnSupportAttr final : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  VKMRef<VKMCldGeoCurveOnSupportOper> curve;
  // GetOperator adds one for each operator it hands out, and ReleaseOperator takes one away. After
  // two gets, the first release leaves 1 and the second reaches 0, which detaches the attribute.
  int useCount = 0;
};

}  // namespace

VKM_DEFINE_ATTRIBUTE(VKMCldGeoCurveOnSupportAttr, VKMHWBAttribute);
VKM_DEFINE_BINDER(VKMCldGeoCurveOnSupportAttrId);

VKMCldGeoCurveOnSupportOper* VKMCldGeoCurveOnSupportOper::GetOperator(VKMIHWBObject* support) {
  auto* const entity = dynamic_cast<VKMCldGenEntity*>(support);
  if (!entity) return nullptr;

  auto* attribute = entity->GetAttribute<VKMCldGeoCurveOnSupportAttr>();
  if (!attribute || !attribute->curve) {
    // Bound to the support before any new attribute is made, so a support that SetSupport refuses
    // is not left with a new attribute.
    const auto curve = vkm::MakeRef<VKMCldGeoCurveOnSupportOper>();
    if (!curve->SetSupport(entity)) {
      entity->ReleaseAttribute(attribute);
      return nullptr;
    }
    attribute = new VKMCldGeoCurveOnSupportAttr;
    attribute->curve = curve;
    entity->PutAttribute(attribute);
  }
  ++attribute->useCount;
  return attribute->curve;
}

void VKMCldGeoCurveOnSupportOper::ReleaseOperator(VKMIHWBObject* support) {
  if (!support) return;
  auto* const attribute = support->GetAttribute<VKMCldGeoCurveOnSupportAttr>();
  if (attribute && --attribute->useCount < 1) support->ReleaseAttribute(attribute);
}
