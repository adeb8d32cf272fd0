/*
 * Turns edges into a cloud body that holds one scan of points per usable edge. A mode setter
 * stores how the points are to be spaced, and ComputeScan then has PlacePoints hand each edge to
 * the matching helper. The last setter called decides, and those that check their values switch to
 * no mode at all when these are unusable, which makes ComputeScan return null. The helpers only
 * compute points, and the cloud is created once at least one edge has some.
 */
#include "VKMCldDiscrCurveOper.h"

#include <algorithm>
#include <cmath>

#include "VKMBvqAlgoServices.h"
#include "VKMCldTolerance.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/measure/VKMIntersectionCrvSur.h"
#include "platform/modeler/tessellation/VKMCurveTessellator.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"

namespace {

using Points = std::vector<VKMMathPoint>;

// Caps the points or planes asked for on one edge, and keeps the conversions to int below within
// range.
constexpr double kMaxSteps = 1e7;
constexpr double kTessellationAngle = VKMPIBY4;

Points BySag(const VKMCurve& curve, const VKMCrvLimits& limits, double sag, double step) {
  VKMCurveTessellator tessellator(sag, kTessellationAngle);
  // A step of zero or less leaves the tessellator to work from the sag and the angle.
  if (step > 0) tessellator.SetStep(step);
  int count = 0;
  const double* coordinates = nullptr;
  try {
    tessellator.AddCurve(&curve, limits);
    tessellator.Run();
    tessellator.GetCurve(&curve, count, coordinates);
  } catch (const VKMError&) {
    // An empty list, unlike nullopt, still counts as a polyline, so this edge gets an empty scan
    // if another edge has points.
    return {};
  }
  Points points;
  for (int i = 0; i < count; ++i) points.emplace_back(coordinates + 3 * i);
  return points;
}

// The count must be at least 2, which SetModeLengthNbPoints ensures, or the spacing would divide
// by zero. A length of 10 with 5 points gives a spacing of 2.5. The last point is taken at the
// high limit itself, so that rounding in the lengths cannot move it off the end.
Points ByLength(const VKMCurve& curve, const VKMCrvLimits& limits, int count) {
  const vkm::CurveLength length(curve, limits);
  const double spacing = length.Total() / (count - 1);
  Points points;
  for (int i = 0; i < count - 1; ++i)
    points.push_back(curve.EvalPoint(length.ParameterAt(limits.GetLow(), i * spacing)));
  points.push_back(curve.EvalPoint(limits.GetHigh()));
  return points;
}

std::optional<Points> ByIncrement(const VKMCurve& curve, const VKMCrvLimits& limits,
                                  double increment) {
  const vkm::CurveLength length(curve, limits);
  const double total = length.Total();
  // Written as a negated test so that a NaN is refused too.
  if (!(total / increment <= kMaxSteps)) return std::nullopt;

  const int steps = static_cast<int>(total / increment);
  Points points{curve.EvalPoint(limits.GetLow())};
  double abscissa = 0;
  for (int i = 0; i < steps; ++i) {
    abscissa += increment;
    points.push_back(curve.EvalPoint(length.ParameterAt(limits.GetLow(), abscissa)));
  }
  // The rest of the curve makes a shorter last gap. A length of 10 with increment 3 gives points
  // at 0, 3, 6 and 9, then the end at 10; a length of 9 needs no extra point.
  if (total > abscissa) points.push_back(curve.EvalPoint(limits.GetHigh()));
  return points;
}

// Spaces the points evenly in parameter, not in length. Five points fall at fractions 0, 0.25,
// 0.5, 0.75 and 1; the count must be at least 2 here as well.
Points ByParameter(const VKMCurve& curve, const VKMCrvLimits& limits, int count) {
  Points points;
  for (int i = 0; i < count; ++i) points.push_back(curve.EvalPoint(limits.At(i / (count - 1.0))));
  return points;
}

std::optional<Points> ByPlanes(VKMGeoFactory& factory, VKMSoftwareConfiguration* configuration,
                               const VKMEdge& edge, double spacing, int axis) {
  // The edge's box, not the curve's: a short edge may lie on a line as long as the model.
  const VKMMathBox box = edge.GetBoundingBox();
  // An upper bound on the planes that can cut the box. For a box from 2.5 to 9 and spacing 2 it is
  // floor(3.25) + 1 = 4.
  const double planeCount = std::floor(box.GetDiagonal()[axis] / spacing) + 1;
  if (!(planeCount <= kMaxSteps)) return std::nullopt;

  VKMCurve& curve = *edge.GetFirstCurve();
  const VKMCrvLimits limits = edge.GetLimits();
  // Planes lie at whole multiples of the spacing, not at offsets from the edge, so different edges
  // are cut at the same levels. In the example above the first level is 2, giving planes at 4, 6
  // and 8; the one at 10 is past the box and ends the loop.
  const double firstLevel = std::floor(box.GetLow()[axis] / spacing) + 1;
  VKMMathPoint origin = box.GetLow();
  const VKMMathVector normal = VKMMathVector::Axis(axis);
  const vkm::ScopedGeometry plane(&factory, factory.CreatePlane({origin, normal}));
  const auto intersection = VKMRef<VKMIntersectionCrvSur>::Adopt(
      VKMPGMCreateIntersection(&factory, configuration, &curve, plane.Get()));
  intersection->SetLimits(limits);

  // Both ends go in first, so an edge that no plane cuts still gives its two end points.
  VKMRawColldouble parameters{limits.GetLow(), limits.GetHigh()};
  for (int i = 0; i < planeCount; ++i) {
    origin[axis] = (firstLevel + i) * spacing;
    if (origin[axis] > box.GetHigh()[axis] + factory.GetResolution()) break;
    plane->SetPlane({origin, normal});
    intersection->SetSurface(plane.Get());
    intersection->Run();
    for (const auto& hit : intersection->GetPoints()) parameters.Append(hit.curveParameter);
  }
  // A plane through an end can find that end's parameter again. Hits arrive level by level, and a
  // curve that turns back crosses a level several times, so only sorting puts the points in order
  // along the curve.
  parameters.RemoveDuplicates();
  parameters.QuickSort();

  Points points;
  for (const double parameter : parameters) points.push_back(curve.EvalPoint(parameter));
  return points;
}

}  // namespace

VKMCldDiscrCurveOper::VKMCldDiscrCurveOper()
    : _configuration(vkm::MakeRef<VKMSoftwareConfiguration>()) {}

// Nothing is checked here: PlacePoints raises the sag to at least the resolution, and BySag
// ignores a step that is not positive.
void VKMCldDiscrCurveOper::SetModeSagStep(double sag, double step) {
  _sag = sag;
  _step = step;
  _mode = Mode::SagStep;
}

void VKMCldDiscrCurveOper::SetModeLengthNbPoints(int count) {
  _countByLength = count;
  _mode = count >= 2 && count <= kMaxSteps ? Mode::CountByLength : Mode::None;
}

void VKMCldDiscrCurveOper::SetModeLengthIncrement(double increment) {
  _increment = increment;
  _mode = increment > 0 ? Mode::LengthIncrement : Mode::None;
}

void VKMCldDiscrCurveOper::SetModeParam(int count) {
  _countByParameter = count;
  _mode = count >= 2 && count <= kMaxSteps ? Mode::CountByParameter : Mode::None;
}

void VKMCldDiscrCurveOper::SetModeDirection(double spacing, int axis) {
  // The field is shared with SetModeLengthIncrement, so each of the two setters overwrites the
  // other's value.
  _increment = spacing;
  _axis = axis;
  _mode = axis >= 0 && axis <= 2 && spacing > 0 ? Mode::Planes : Mode::None;
}

VKMCldBody* VKMCldDiscrCurveOper::ComputeScan(VKMBody* body) {
  return ComputeScan(body, VKMBvqAlgoServices::GetEdgeListFromBody(body));
}

VKMCldBody* VKMCldDiscrCurveOper::ComputeScan(VKMGeometry* geometry,
                                              const VKMListPtrVKMEdge& edges) {
  VKMGeoFactory* factory = geometry ? geometry->GetFactory() : nullptr;
  if (!factory) return nullptr;

  std::vector<Points> polylines;
  for (const VKMEdge* edge : edges) {
    // A skipped edge gets no scan, so the rank of a scan need not be the rank of its edge.
    if (!edge || edge->IsInfinite() || !edge->GetFirstCurve()) continue;
    if (auto points = PlacePoints(*factory, *edge)) polylines.push_back(std::move(*points));
  }
  // This also holds when there are no polylines at all, and it returns before anything is created
  // in the factory.
  if (std::ranges::all_of(polylines, &Points::empty)) return nullptr;

  // Points placed on curves are kept in double, wherever the curves lie.
  VKMCldBody* result = factory->CreateCldBody(factory->CreateCldSetOfPointsD());
  for (const Points& points : polylines) {
    VKMCldScan* scan = factory->CreateCldScan(result);
    scan->AddPoints(points);
    result->AddCell(scan);
  }
  return result;
}

std::optional<Points> VKMCldDiscrCurveOper::PlacePoints(VKMGeoFactory& factory,
                                                        const VKMEdge& edge) const {
  const VKMCurve& curve = *edge.GetFirstCurve();
  const VKMCrvLimits limits = edge.GetLimits();
  if (!limits.IsFinite()) return std::nullopt;
  switch (_mode) {
    case Mode::SagStep:
      return BySag(curve, limits, std::max(VKMCldTolerance::ResolutionG0(&factory), _sag), _step);
    case Mode::CountByLength:
      return ByLength(curve, limits, _countByLength);
    case Mode::LengthIncrement:
      return ByIncrement(curve, limits, _increment);
    case Mode::CountByParameter:
      return ByParameter(curve, limits, _countByParameter);
    case Mode::Planes:
      return ByPlanes(factory, _configuration, edge, _increment, _axis);
    case Mode::None:
      break;
  }
  return std::nullopt;
}
