// VKMBvqAlgoServices::AssemblyConnectChecker.

#include <algorithm>
#include <optional>
#include <ranges>

#include "VKMBvqAlgoServices.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/modeler/surfaces/VKMConnectChecker.h"
#include "platform/topology/Topology.h"

namespace {

using Sample = VKMConnectChecker::Sample;
using Sides = std::array<VKMConnectChecker::Side, 2>;

constexpr int kSampleCount = 15;

// An edge is chosen by the point nearest to its middle: that point must lie within `tolerance` and
// its mask entry must not be 0. Points beyond the end of the mask count as set. With three points
// and a mask of 1, 0, an edge nearest to point 2 is passed over, even if point 1 is within
// tolerance too, and one nearest to point 3 is taken.
bool IsDesignated(const VKMEdge& edge, const std::vector<VKMMathPoint>& points,
                  const VKMRawCollint& mask, double tolerance) {
  if (!edge.GetCurve() || tolerance >= edge.CalcLength()) return false;
  const VKMMathPoint middle = edge.EvalMiddle();
  int nearest = 0;
  double distance = VKMdoubleMax;
  for (int position = 1; position <= std::ssize(points); ++position) {
    if (const double candidate = middle.DistanceTo(points[position - 1]); candidate < distance) {
      distance = candidate;
      nearest = position;
    }
  }
  return nearest > 0 && distance <= tolerance && (nearest > mask.Size() || mask[nearest] != 0);
}

/// None unless the edge curve starts with two p-curves. A side without a face has no curve.
std::optional<Sides> SidesOf(const VKMBody& body, const VKMEdge& edge) {
  // The edge curve is used unchecked, so IsDesignated, which refuses edges without one, has to run
  // before.
  const auto curves = edge.GetCurve()->GetCurves();
  if (curves.size() < 2) return std::nullopt;
  const auto* first = dynamic_cast<const VKMPCurve*>(curves[0]);
  const auto* second = dynamic_cast<const VKMPCurve*>(curves[1]);
  if (!first || !second) return std::nullopt;

  Sides sides;
  for (const auto& [face, orientation] : body.GetFacesAt(&edge)) {
    const VKMSurface* surface = face->GetSurface();
    if (surface != first->GetSurface() && surface != second->GetSurface()) continue;
    // Sides follow the order of the p-curves, not that of the faces. The sense is the product of
    // both orientations, so 1 and -1 give -1.
    sides[surface == first->GetSurface() ? 0 : 1] = {
        edge.GetGeometryOnFace(face), static_cast<short>(orientation * edge.GetOrientation())};
  }
  return sides;
}

// Angles of 5 and 175 degrees both give 5, and 90 is the largest possible result for angles from 0
// to 180.
double FoldedDegrees(const Sample& sample) {
  return std::min(sample.angle, VKMPI - sample.angle) * VKMRadianToDegree;
}

/// The maxima of successive edges, and where the largest of them lies.
struct Maxima {
  // Both references write straight into the caller's outputs, so `largest` has to be 0 before the
  // first Add. A value of 0 never moves `location`, which then keeps what the caller passed.
  double& largest;
  VKMMathPoint& location;
  std::vector<double> values = {};

  void Add(double value, const Sample& sample) {
    values.push_back(value);
    if (value <= largest) return;
    largest = value;
    location = sample.points[1];
  }

  // The caller owns the array and has to release it with delete[].
  double* NewArray() const {
    double* array = new double[values.size()];
    std::ranges::copy(values, array);
    return array;
  }
};

}  // namespace

HRESULT VKMBvqAlgoServices::AssemblyConnectChecker(
    VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration, VKMBody* body,
    double tolerance, VKMRawCollint mask, std::vector<VKMMathPoint> points, int& edgeCount,
    double& maxGap, double& maxAngle, VKMMathPoint& maxGapLocation, VKMMathPoint& maxAngleLocation,
    int& arraySize, double*& gaps, double*& angles, std::vector<std::vector<double>>& sampleAngles,
    std::vector<std::vector<VKMMathPoint>>& samplePoints) {
  // Outputs are cleared before the first return, so a failed call leaves no stale counts or
  // pointers.
  edgeCount = arraySize = 0;
  maxGap = maxAngle = 0;
  gaps = angles = nullptr;
  sampleAngles.clear();
  samplePoints.clear();
  if (!factory || !configuration || !body) return E_FAIL;

  Maxima gapMaxima{maxGap, maxGapLocation};
  Maxima angleMaxima{maxAngle, maxAngleLocation};
  for (const VKMEdge* edge : body->GetAllEdges()) {
    if (!IsDesignated(*edge, points, mask, tolerance)) continue;
    const auto sides = SidesOf(*body, *edge);
    if (!sides) continue;
    // The rows are added before the checker runs, so an edge whose check fails leaves an empty row
    // but no entry in `gaps` and `angles`. Rows can therefore outnumber `edgeCount`.
    sampleAngles.emplace_back();
    samplePoints.emplace_back();
    const auto checker = VKMRef<VKMConnectChecker>::Adopt(VKMPGMCreateConnectChecker(
        factory, configuration, *sides, edge->GetStartParam(), edge->GetEndParam()));
    if (!checker) continue;
    checker->SetSampleCount(kSampleCount);
    if (checker->Run() != 0) continue;

    gapMaxima.Add(checker->GetLargestGap()->gap, *checker->GetLargestGap());
    // Two faces run along their edge in opposite senses, so their oriented normals are nearly
    // opposite, and the checker's largest angle is where they agree best: fold first.
    const Sample sharpest = std::ranges::max(checker->GetSamples(), {}, FoldedDegrees);
    angleMaxima.Add(FoldedDegrees(sharpest), sharpest);
    // Each row runs from the last sample of the edge to the first.
    for (const Sample& sample : checker->GetSamples() | std::views::reverse) {
      sampleAngles.back().push_back(FoldedDegrees(sample));
      samplePoints.back().push_back(sample.points[0]);
    }
  }
  if (gapMaxima.values.empty()) return E_FAIL;

  // Both arrays have one entry per successfully checked edge, and the same index means the same
  // edge in both.
  edgeCount = arraySize = static_cast<int>(gapMaxima.values.size());
  gaps = gapMaxima.NewArray();
  angles = angleMaxima.NewArray();
  return S_OK;
}
