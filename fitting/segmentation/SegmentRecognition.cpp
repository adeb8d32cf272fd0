// VKMCldMeshSegmentOper: recognising one segment again.

#include <ostream>

#include "VKMCldMeshSegmentOper.h"
#include "VKMCldQuadricOper.h"
#include "VKMCldSegmentAttr.h"
#include "fitting/segmentation/SegmentForms.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/LocalCoordinates.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"
#include "platform/modeler/reconstruction/VKMPolyBuildCanonicFace.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace {

using Form = VKMPolyGeometricForm;
using Recogniser = VKMPolyCanonicRecognizePolyFace;

// Leaves the recogniser free to choose the kind.
constexpr int kNotForced = 0;
// The limit itself is still recognised: 10000 triangles go to the recogniser, 10001 become a free
// surface.
constexpr int kMostTrianglesToRecognise = 10000;
/// In model units.
constexpr double kLargestQuadricError = 0.2;

// These two types have no code in the recogniser, so callers must handle them without it.
bool HasNoPrimitive(int type) {
  return type == vkm::kNoFormSegment || type == vkm::kFreeSurfaceSegment;
}

// The recogniser has its own codes, so a segment type must be translated before it is forced. A
// type outside the table gives 0, which forces nothing.
int CodeThatForces(int segmentType) {
  constexpr std::pair<int, int> kCodes[] = {
      {Form::Plane, Recogniser::Plane}, {Form::Cylinder, Recogniser::Cylinder},
      {Form::Cone, Recogniser::Cone},   {Form::Sphere, Recogniser::Sphere},
      {Form::Torus, Recogniser::Torus}, {Form::Fillet, Recogniser::Fillet}};
  for (const auto& [type, code] : kCodes) {
    if (type == segmentType) return code;
  }
  return kNotForced;
}

/// The primitive that the fitter has recognised, moved by `origin`; of kind 0 for any other
/// quadric.
Form FormOf(const VKMCldQuadricOper& fitter, const VKMMathVector& origin) {
  Form form;
  VKMMathPoint point;
  VKMMathVector axis;
  double length = 0;
  double radius = 0;
  double largeRadius = 0;
  int type = VKMCldQuadricOper::kNone;
  fitter.GetType(type);
  // Reads the point when it is called, not when it is defined, so it must be used after a getter
  // has filled the point.
  const auto moved = [&] { return point + origin; };
  if (type == VKMCldQuadricOper::kPlane && fitter.GetPlane(point, axis)) {
    form.SetPlane(moved(), axis);
  } else if (type == VKMCldQuadricOper::kSphere && fitter.GetSphere(point, radius)) {
    form.SetSphere(moved(), radius);
  } else if (type == VKMCldQuadricOper::kCylinder &&
             fitter.GetCylinder(point, axis, length, radius)) {
    // The getter also delivers a length, which the form has no place for.
    form.SetCylinder(moved(), axis, radius);
  } else if (type == VKMCldQuadricOper::kCone &&
             fitter.GetCone1(point, axis, length, radius, largeRadius)) {
    // The fitter gives one end, a length and two radii, while the form wants both ends. The far
    // end carries the large radius. From point (0,0,0) with axis (0,0,2) and length 5, the first
    // centre is (0,0,5) with the large radius and the second is (0,0,0) with the small one.
    // Without normalising, the far end would land at (0,0,10).
    form.SetCone(moved() + length * axis.Normalized(), moved(), axis, largeRadius, radius);
  }
  return form;
}

/// Nothing when the fit fails, and kind 0 when it strays too far. `xyz` is measured from `origin`.
std::optional<Form> FitQuadric(const std::vector<float>& xyz, const VKMMathVector& origin) {
  // Three floats make one point, so 300 values are 100 points.
  VKMCldQuadricOper fitter(static_cast<int>(xyz.size() / 3), xyz.data());
  fitter.SetCoPlanarite(kLargestQuadricError);
  // An empty answer means that there is no fit at all; the caller treats it differently from a
  // form of kind 0, which can still become a free surface.
  if (!fitter.BestSurfacicQuadric() || !fitter.RecognizeQuadric()) return std::nullopt;
  double largest = 0;
  double mean = 0;
  double rms = 0;
  double deviation = 0;
  // A largest error of 0.25 strays and one of exactly 0.2 does not. If the errors cannot be had,
  // the fit counts as within the limit.
  const bool strays =
      fitter.GetErrors(largest, mean, rms, deviation) && largest > kLargestQuadricError;
  return strays ? Form() : FormOf(fitter, origin);
}

}  // namespace

// Runs the recogniser on the whole mesh and stores what it finds. A forced kind uses the
// recogniser's codes, not segment types; 0 leaves the choice open.
void VKMCldMeshSegmentOper::UpdatePolygonAttr(VKMGeoFactory* factory, VKMTopData* data,
                                              VKMCldPolygon* mesh, const unsigned char* options,
                                              int forcedKind) {
  if (!factory || !data || !mesh) return;
  VKMHWBOutput::GetOut() << "   UpdatePolygonAttr : on lance VKMPolyCanonicRecognizePolyFace\n";
  Recogniser recogniser(mesh->GetPolyMesh());
  recogniser.SetDetectOption(options);
  recogniser.ForceDetection(forcedKind);
  recogniser.SetFiltreAlignPts(1);
  // A failed run leaves the earlier attribute in place, with its geometry and its face.
  if (recogniser.Run() != 0) return;
  Form form;
  recogniser.GetType(form);
  vkm::TagSegment(*factory, *mesh, form);
}

// Recognises again, except where the segment is already marked as 0 or 9: that marking is kept. A
// mesh without an attribute is not held back by this and goes on to the triangle count.
void VKMCldMeshSegmentOper::UpdatePolygonAttrAdvanced(VKMGeoFactory* factory, VKMTopData* data,
                                                      VKMCldPolygon* mesh) {
  if (!factory || !data || !mesh) return;
  const VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(mesh, 0);
  if (attribute && HasNoPrimitive(vkm::SegmentTypeOf(attribute))) {
    VKMHWBOutput::GetOut()
        << "   UpdatePolygonAttrAdvanced : on ne fait rien dans le cas NoForm et FreeSurf\n";
  } else if (mesh->GetTriangleCount() <= kMostTrianglesToRecognise) {
    UpdatePolygonAttr(factory, data, mesh, nullptr, kNotForced);
  } else {
    VKMHWBOutput::GetOut()
        << "   UpdatePolygonAttrAdvanced : Nombre important de triangles => FreeSurf\n";
    vkm::TagSegment(*factory, *mesh, Form());
  }
}

// Answers 1 when the segment ends up with the wanted type. A primitive is forced on the
// recogniser, and the stored type then shows whether it was found. Types 0 and 9 are simply
// written, which needs an attribute that already exists.
unsigned char VKMCldMeshSegmentOper::CheckAndUpdatePolygonAttribute(VKMGeoFactory* factory,
                                                                    VKMTopData* data,
                                                                    VKMCldPolygon* mesh,
                                                                    int wantedType) {
  if (!factory || !data || !mesh) return 0;
  if (!HasNoPrimitive(wantedType)) {
    UpdatePolygonAttr(factory, data, mesh, nullptr, CodeThatForces(wantedType));
  }
  // Fetched after the recognition, which may have given the mesh its attribute.
  VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(mesh, 0);
  if (!attribute) return 0;
  if (HasNoPrimitive(wantedType)) vkm::ResetSegment(*attribute, wantedType);
  return vkm::SegmentTypeOf(attribute) == wantedType;
}

// Fits one quadric to all the points and keeps it only if a face can be built on it. The number of
// border loops decides which results are accepted; in every other case that gets as far as the
// fit, the segment falls back to type 0.
void VKMCldMeshSegmentOper::UpdatePolygonAttrWithQuadricOper(VKMCldPolygon* mesh,
                                                             VKMTopData* data) {
  VKMGeoFactory* factory = mesh ? mesh->GetFactory() : nullptr;
  if (!factory || !data) return;
  const std::size_t loopCount = mesh->GetTriangleStore().FreeBorders().size();
  VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(mesh, 1);
  const std::vector<int> numbers = mesh->GetPointNumbers();
  if (!attribute || numbers.empty()) return;

  VKMHWBOutput::GetOut() << "   UpdatePolygonAttrWithQuadricOper : on lance QuadricOper\n";
  // The fitter takes floats: measured from a point of the mesh, they keep its spacing wherever it
  // lies.
  const VKMMathPoint first = mesh->GetPointByNumber(numbers.front());
  // Every coordinate is measured from this point, so an infinite or NaN value in it would spoil
  // them all.
  const VKMMathPoint origin = first.IsFinite() ? first : VKMMathPoint();
  const std::optional<Form> form =
      FitQuadric(vkm::CoordinatesFrom<float>(*mesh, numbers, origin), origin.AsVector());
  VKMBody* face = nullptr;
  // The fit succeeded but gave no primitive, so a free surface is tried, provided that the mesh
  // has exactly one border loop.
  if (form && !form->IsSurface()) {
    if (loopCount == 1) {
      face = VKMPolyBuildCanonicFace::MakeFreeSurf(factory, data, mesh->GetPolyMesh());
    }
  } else if (form && (!form->IsCylinder() || loopCount == 2)) {
    // A cylinder is accepted only with two loops, as an open tube has at its two rims. A half
    // shell, with a single loop around it, gets no face here.
    face = vkm::BuildFormFace(*factory, *mesh, *form, false);
  }

  // A face exists only if the fit gave a form, so the form can be dereferenced here. It is written
  // before the face is linked, because writing clears the links.
  if (face) {
    vkm::WriteForm(*attribute, *form);
    attribute->SetBodyFace(face);
  } else {
    vkm::ResetSegment(*attribute, vkm::kNoFormSegment);
  }
}
