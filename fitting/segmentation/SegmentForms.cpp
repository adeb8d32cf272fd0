/*
 * Moves geometry between a form and a segment attribute in both directions, and builds faces on
 * forms. WriteForm and ReadForm mirror each other: each switches on the kind and passes the same
 * set of points, axis and radii, so a kind added to one needs its case in the other. TagSegment
 * joins the steps for one cell: it gets the attribute, writes the form and then links a face built
 * over the cell's points.
 */
#include "fitting/segmentation/SegmentForms.h"

#include "VKMCldSegmentAttr.h"
#include "platform/cloud/VKMCldUniCell.h"
#include "platform/meshops/recognition/VKMPolyGeometricForm.h"
#include "platform/modeler/reconstruction/VKMPolyBuildCanonicFace.h"

namespace vkm {
namespace {

using Form = VKMPolyGeometricForm;

// One set of parameters that serves every kind. A kind fills just the ones it has, and the radii
// it lacks stay 0; a plane, for instance, is stored with both radii 0.
struct StoredGeometry {
  VKMMathPoint center, secondCenter;
  VKMMathVector axis;
  double radius = 0;
  double secondRadius = 0;
};

}  // namespace

int SegmentTypeOf(const VKMCldSegmentAttr* attribute) {
  int type = kNoFormSegment;
  if (attribute) attribute->GetType(type);
  return type;
}

// The clearing comes first, so that the type written after it stays.
void ResetSegment(VKMCldSegmentAttr& attribute, int type) {
  attribute.RAZType();
  attribute.SetType(type);
}

void WriteForm(VKMCldSegmentAttr& attribute, const Form& form) {
  auto [center, secondCenter, axis, radius, secondRadius] = StoredGeometry();
  switch (form.GetType()) {
    case Form::Plane:
      form.GetPlaneParameters(center, axis);
      break;
    case Form::Cylinder:
      form.GetCylinderParameters(center, axis, radius);
      break;
    case Form::Cone:
      form.GetConeParameters(center, secondCenter, axis, radius, secondRadius);
      break;
    case Form::Sphere:
      form.GetSphereParameters(center, radius);
      break;
    case Form::Torus:
      form.GetTorusParameters(center, axis, radius, secondRadius);
      break;
    case Form::Fillet:
      form.GetFilletParameters(radius);
      break;
    case Form::None:
      // Stored as 9 and not as 0, which keeps a surface without a primitive apart from a segment
      // without a form. ReadForm turns both back into a form of kind 0.
      ResetSegment(attribute, kFreeSurfaceSegment);
      return;
  }
  // Has to stand before the setters, because clearing the attribute after them would wipe the
  // geometry.
  ResetSegment(attribute, form.GetType());
  attribute.SetAxis1(axis);
  attribute.SetCenter1(center);
  attribute.SetCenter2(secondCenter);
  attribute.SetRad1(radius);
  attribute.SetRad2(secondRadius);
}

Form ReadForm(const VKMCldSegmentAttr* attribute) {
  Form form;
  if (!attribute) return form;
  auto [center, secondCenter, axis, radius, secondRadius] = StoredGeometry();
  // Everything is read whatever the type; the switch decides which values count.
  attribute->GetAxis1(axis);
  attribute->GetCenter1(center);
  attribute->GetCenter2(secondCenter);
  attribute->GetRad1(radius);
  attribute->GetRad2(secondRadius);
  switch (SegmentTypeOf(attribute)) {
    case Form::Plane:
      form.SetPlane(center, axis);
      break;
    case Form::Cylinder:
      form.SetCylinder(center, axis, radius);
      break;
    case Form::Cone:
      form.SetCone(center, secondCenter, axis, radius, secondRadius);
      break;
    case Form::Sphere:
      form.SetSphere(center, radius);
      break;
    case Form::Torus:
      form.SetTorus(center, axis, radius, secondRadius);
      break;
    case Form::Fillet:
      form.SetFillet(radius);
      break;
    // Types 0 and 9 and those without a form leave the form as it was constructed.
    default:
      break;
  }
  return form;
}

VKMBody* BuildFormFace(VKMGeoFactory& factory, const VKMCldUniCell& cell, const Form& form,
                       bool boundsAngle) {
  // Kept in a variable because the count and the coordinates must come from the same list.
  const std::vector<int> numbers = cell.GetPointNumbers();
  return VKMPolyBuildCanonicFace::MakeFace(&factory, form, static_cast<int>(numbers.size()),
                                           cell.GetCoordinatesByNumber<double>(numbers).data(),
                                           boundsAngle);
}

void TagSegment(VKMGeoFactory& factory, VKMCldUniCell& cell, const Form& form) {
  VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(&cell, 1);
  if (!attribute) return;
  WriteForm(*attribute, form);
  // The link is set after WriteForm, which clears the attribute's links along with the rest.
  attribute->SetBodyFace(BuildFormFace(factory, cell, form, true));
}

}  // namespace vkm
