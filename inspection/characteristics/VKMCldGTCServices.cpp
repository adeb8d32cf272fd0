/*
 * Measures the points of a body: the axis of a cylinder, the centres of slices along an axis, the
 * deviation from nominal geometry and the transformation that fits the body to it. The methods do
 * not call each other and hand results back by value or through their reference parameters.
 * ComputeCylinderAxis and ComputeProfileOfASurface can also add cells of vectors to the body for
 * display, so a body may carry the traces of an earlier call.
 */
#include "VKMCldGTCServices.h"

#include <algorithm>

#include "VKMCldCriterionTolZone.h"
#include "VKMCldCylinder.h"
#include "VKMCldMCCircleOper.h"
#include "VKMCldMICircleOper.h"
#include "VKMCldPlanMedian.h"
#include "VKMCldProjectionOper.h"
#include "inspection/characteristics/Feature.h"
#include "inspection/registration/SteadyBestFit.h"
#include "platform/base/VKMHWBOutput.h"

// The services that work on a feature's points. SectionServices.cpp has those that cut its meshes.

namespace {

using Points = std::vector<VKMMathPoint>;

constexpr int kFewestSlices = 2;
/// Fewer points than this, left over at the end, join the last slice.
constexpr std::size_t kSmallestLeftover = 10;

// Gives no centre for another criterion, for an empty list of inscribed circles or for a
// circumscribed radius that is not positive. Each operator has to be initialized before its circle
// is read.
std::optional<VKMMathPoint> CircleCentre(const Points& slice, const VKMUnicodeString& criterion) {
  if (criterion == VKMCldCriterionTolZone::kMaximumInscribed) {
    VKMCldMICircleOper inscribed(&slice);
    inscribed.InitMICircle();
    const auto circles = inscribed.GetCircles();
    if (!circles.empty()) return circles.front().GetCenter();
  } else if (criterion == VKMCldCriterionTolZone::kMinimumCircumscribed) {
    VKMCldMCCircleOper circumscribed(&slice);
    circumscribed.InitMCCircle();
    const VKMCldStructCircles circle = circumscribed.GetCircle();
    if (circle.GetRayon() > 0) return circle.GetCenter();
  }
  return std::nullopt;
}

/// Runs of `size` of the sorted points, each flattened on the plane of its last one.
std::vector<Points> Slices(const Points& sorted, std::size_t size, const VKMMathVector& direction) {
  // `size` must be at least 1 for the loop to advance. With 23 points and size 11, the second
  // slice closes at 22 and takes in the one point left, giving 11 and 12. With 251 points and size
  // 20, the 11 left over are enough for a 13th slice.
  std::vector<Points> slices;
  for (std::size_t first = 0; first < sorted.size();) {
    const std::size_t closing = std::min(first + size, sorted.size());
    const std::size_t left = sorted.size() - closing;
    const std::size_t end = left < std::min(size, kSmallestLeftover) ? sorted.size() : closing;
    // The plane goes through the last regular point even when leftovers join the slice, so they
    // are flattened back onto it.
    const VKMMathPlane plane(sorted[closing - 1], direction);
    Points& slice = slices.emplace_back();
    for (; first < end; ++first) slice.push_back(plane.Foot(sorted[first]));
  }
  return slices;
}

/// From each point of a cell, by position, to the nominal geometry.
using Deviations = std::vector<std::pair<int, VKMMathVector>>;

// The vectors run from the transformed point to its foot, thus in the frame of the nominal
// geometry. The positions are those of the cell, which lets the caller attach each vector to its
// source. The normal is fetched just as a condition and is not kept.
Deviations DeviationsOf(const VKMCldUniCell& cell, const VKMMathTransformation& transformation,
                        VKMCldProjectionOper& projector, int& unmeasured) {
  Deviations deviations;
  for (const int position : cell.GetPositions()) {
    const VKMMathPoint point = transformation * cell.GetPointAt(position);
    VKMMathPoint foot;
    VKMMathVector normal;
    // The nearest point of the bounded faces, on their borders too; a point whose projection
    // stays on the tessellation is not measured, and the caller is told.
    if (projector.Run(point) &&
        projector.GetResult(foot, VKMCldProjectionOper::kExact) !=
            VKMCldProjectionOper::kNoProjection &&
        projector.GetNormal(normal)) {
      deviations.emplace_back(position, foot - point);
    } else {
      ++unmeasured;
    }
  }
  return deviations;
}

}  // namespace

// The outputs are written only after the fit succeeds. The number of points is passed as the size
// of `xyz`, so GetPoints and GetPointNumbers must cover the same points. A null `radialSpread`
// also skips the display vectors.
HRESULT VKMCldGTCServices::ComputeCylinderAxis(VKMCldBody* body, VKMMathPoint& origin,
                                               VKMMathVector& axis, double& height,
                                               float* radialSpread) {
  if (!body) return E_INVALIDARG;
  const Points points = body->GetPoints();
  if (points.empty()) return E_FAIL;
  std::vector<double> xyz = body->GetCoordinatesByNumber<double>(body->GetPointNumbers());
  VKMHWBOutput::GetOut() << "new VKMCldCylinder" << std::endl;
  VKMCldCylinder cylinder(*body);
  VKMHWBOutput::GetOut() << "Run VKMCldCylinder" << std::endl;
  if (!cylinder.InitEquation(static_cast<int>(points.size()), xyz.data())) return E_FAIL;
  origin = cylinder.Center();
  axis = cylinder.Axis().Normalized();
  height = cylinder.Height();
  if (!radialSpread) return S_OK;

  // Since the axis has length 1, the norm of the cross product is the distance to the axis: with
  // the axis along z, the offset (3, 4, 7) gives (4, -3, 0) and a radius of 5.
  const auto spoke = [&](const VKMMathPoint& point) { return Cross(point - origin, axis); };
  const auto radius = [&](const VKMMathPoint& point) { return spoke(point).Norm(); };
  const auto [nearest, farthest] = std::ranges::minmax(points, {}, radius);
  const double smallest = radius(nearest);
  *radialSpread = static_cast<float>(radius(farthest) - smallest);

  // Each vector is as long as the vertex's radius exceeds the smallest one. With radii from 5.00
  // to 5.03 the lengths go from 0 to 0.03.
  if (const auto meshes = body->GetMeshes(); meshes.size() == 1) {
    VKMCldVectors& display = vkm::AddVectorsCell(*body, meshes.front());
    for (const int vertex : meshes.front()->GetPositions()) {
      const VKMMathVector full = spoke(meshes.front()->GetPointAt(vertex));
      display.SetVectorOfSource(vertex, VKMMathVectorf(full - smallest * full.Normalized()), true);
    }
  }
  return S_OK;
}

// Returns one centre per slice that yields a circle, in slice order, so there may be fewer centres
// than slices. The tests run in a needed order: the slice count is checked before it divides, and
// 11 points in 6 slices are refused because 11 / 6 is 1. Coordinates that are not finite are
// refused too, as NaN would break the ordering that the sort relies on.
std::vector<VKMMathPoint> VKMCldGTCServices::ComputeRealAxeFromConic(
    VKMCldBody* body, const VKMMathPoint& origin, const VKMMathVector& direction, const double&,
    const int& sliceCount, const VKMCldCriterionTolZone* criterion) {
  Points points = vkm::FloatPointsOf(body);
  if (!criterion || sliceCount < kFewestSlices || std::ssize(points) / sliceCount < 2 ||
      !vkm::IsAxis(origin, direction) || !std::ranges::all_of(points, &VKMMathPoint::IsFinite)) {
    return {};
  }
  const VKMMathVector unit = direction.Normalized();
  // Points level with each other go by their coordinates, so that a slice boundary between them
  // does not follow the order of the body.
  std::ranges::sort(points, {}, [&](const VKMMathPoint& p) {
    return std::pair(std::abs(Dot(p - origin, unit)), p.ToArray());
  });

  Points centres;
  for (const Points& slice : Slices(points, points.size() / sliceCount, unit)) {
    const auto centre = CircleCentre(slice, criterion->GetCriterion());
    if (centre) centres.push_back(*centre);
  }
  return centres;
}

// The profile is the largest single deviation: 0.02 and 0.05 give 0.05. One unmeasured point fails
// the whole call, as does a body with nothing to measure, and the profile is then 0.
HRESULT VKMCldGTCServices::ComputeProfileOfASurface(VKMCldBody* body,
                                                    const VKMListPtrVKMGeometry& nominal,
                                                    const VKMMathTransformation& transformation,
                                                    double& profile) {
  if (!body) return E_INVALIDARG;
  profile = 0;
  VKMCldProjectionOper projector;
  projector.LoadTargets(nominal, true);

  // All cells are measured before a display cell is added, so the list of cells does not change
  // under the loop and a failure leaves no partial display.
  std::vector<std::pair<const VKMCldUniCell*, Deviations>> measured;
  int unmeasured = 0;
  for (const VKMCldUniCell* cell : body->GetUniCells()) {
    if (dynamic_cast<const VKMCldVectors*>(cell)) continue;  // what an earlier measure displays
    measured.emplace_back(cell, DeviationsOf(*cell, transformation, projector, unmeasured));
  }
  if (unmeasured > 0 ||
      std::ranges::all_of(measured, [](auto& entry) { return entry.second.empty(); }))
    return E_FAIL;

  for (const auto& [cell, deviations] : measured) {
    VKMCldVectors& display = vkm::AddVectorsCell(*body, cell);
    for (const auto& [position, deviation] : deviations) {
      display.SetVectorOfSource(position, VKMMathVectorf(deviation), true);
      profile = std::max(profile, deviation.Norm());
    }
  }
  return S_OK;
}

// Uses just the active points of the body. On failure the caller's transformation keeps its value.
HRESULT VKMCldGTCServices::ComputeTransfoByBestFit(VKMCldBody* body,
                                                   const VKMListPtrVKMGeometry& nominal,
                                                   VKMMathTransformation& transformation) {
  if (!body) return E_INVALIDARG;
  const std::vector<int> numbers = body->GetActivePointNumbers();
  const std::vector<double> xyz = body->GetCoordinatesByNumber<double>(numbers);
  const auto found = vkm::SteadyBestFit(nominal, xyz);
  if (found) transformation = *found;
  return found ? S_OK : E_FAIL;
}

// The operator works through a pointer to the by-value copy, so the caller's points are out of its
// reach.
VKMMathPlane VKMCldGTCServices::InitPlanMedian(std::vector<VKMMathPoint> points) {
  VKMCldPlanMedian plane(&points);
  plane.InitPlanMedian();
  return plane.GetPlanMedian();
}

VKMMathPoint VKMCldGTCServices::ProjetedeASurVect(const VKMMathPoint& point,
                                                  const VKMMathPoint& origin,
                                                  const VKMMathVector& direction) {
  return origin + (point - origin).Along(direction);
}

// The buffer is the caller's and must hold three doubles per point; with a null pointer nothing is
// written or allocated.
void VKMCldGTCServices::vector2double(std::vector<VKMMathPoint> points, double*& xyz) {
  for (std::size_t i = 0; xyz && i < points.size(); ++i) points[i].CopyTo(xyz + 3 * i);
}

void VKMCldGTCServices::vector2int(std::vector<int> values, int*& array) {
  if (array) std::ranges::copy(values, array);
}
