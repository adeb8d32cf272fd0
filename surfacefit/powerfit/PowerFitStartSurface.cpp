// The surfaces that a fill starts from: planes through the points, and a coarse fit of them.

#include <vector>

#include "VKMBvqPowerFit.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "surfacefit/powerfit/ContourTurn.h"

namespace {

// The plane route pools the given points with samples of the boundary edges, fits a median plane
// to them, turns it to suit the contour and has PlaneAsInitSurface trim it to the extent of the
// points. The plate route runs a filling over the selected cloud points from a given start surface
// and keeps its result only when that lies close enough to them. Both routes answer with a null
// surface when they can't deliver, so a caller has to test for it.
constexpr int kEdgeSamples = 31;
constexpr int kMostPlateSpans = 9;
constexpr int kMostPlateDegree = 5;
constexpr double kPlateDeviationFactor = 10;

}  // namespace

// Projects the points on the plane and limits a new plane surface to their box, widened on each
// side by `margin` percent of its size: a width of 50 with margin 10 gains 5 at either end and
// becomes 60.
VKMSurface* VKMBvqPowerFit::PlaneAsInitSurface(float* points, int count, double margin,
                                               VKMMathPlane& plane) {
  if (!_factory) return nullptr;
  double uMin = 1e30, vMin = 1e30, uMax = -1e30, vMax = -1e30;
  for (int i = 0; points && i < count; ++i) {
    double u = 0, v = 0;
    plane.Project(VKMMathPoint(points[3 * i], points[3 * i + 1], points[3 * i + 2]), u, v);
    uMin = std::min(uMin, u);
    uMax = std::max(uMax, u);
    vMin = std::min(vMin, v);
    vMax = std::max(vMax, v);
  }
  // With no points the bounds keep their starting values, the low above the high, and the method
  // gives up here.
  if (!(uMin <= uMax && vMin <= vMax)) return nullptr;
  VKMMathPlane placed = plane;
  // The points and `plane` are relative to _cloudOrigin, the created surface is not, so only the
  // origin is shifted; the directions and the u, v limits stay valid.
  placed.SetOrigin(_cloudOrigin + (plane.GetOrigin() - VKMMathPoint()));
  VKMPlane* surface = _factory->CreatePlane(placed);
  if (!surface) return nullptr;
  const double du = (uMax - uMin) * margin / 100, dv = (vMax - vMin) * margin / 100;
  uMin -= du;
  uMax += du;
  vMin -= dv;
  vMax += dv;
  // The directions of the plane are unit, so its parameters are the projections.
  if (uMax > uMin && vMax > vMin)
    surface->SetLimits(VKMSurLimits(VKMSurParam(uMin, vMin), VKMSurParam(uMax, vMax)));
  return surface;
}

// The longest edge gives the u direction, by its tangent at mid-parameter. The edge samples join
// the points, so the limits cover the contour as well as the scan.
VKMSurface* VKMBvqPowerFit::PlaneAsInitSurfaceOriented(float* points, int count, double margin) {
  std::vector<float> all;
  all.reserve(3 * (static_cast<size_t>(kEdgeSamples) * _edges.Size() + 1 + std::max(count, 0)));
  if (points && count > 0) all.assign(points, points + 3 * static_cast<size_t>(count));
  const VKMEdge* longest = nullptr;
  double longestLength = -1.0;
  for (VKMCell* cell : _edges) {
    const auto* edge = dynamic_cast<VKMEdge*>(cell);
    if (!edge) continue;
    const double length = edge->CalcLength();
    // Starting from -1 lets an edge of zero length qualify; of equally long edges the last one
    // wins.
    if (length >= longestLength) {
      longestLength = length;
      longest = edge;
    }
    if (!edge->GetFirstCurve()) continue;
    const double start = edge->GetStartParam(), end = edge->GetEndParam();
    for (int k = 0; k < kEdgeSamples; ++k) {
      // The 31 samples include both ends, as the step is a thirtieth of the range: parameters 0 to
      // 60 are read at 0, 2, 4 and so on up to 60.
      const VKMMathPoint p = edge->EvalPoint(start + k * (end - start) / (kEdgeSamples - 1));
      AppendLocal(all, p);
    }
  }
  // Without boundary there is nothing to orient by.
  if (!longest || !longest->GetFirstCurve()) return nullptr;
  const VKMMathVector tangent =
      longest->EvalFirstDeriv(0.5 * (longest->GetStartParam() + longest->GetEndParam()));
  const int allCount = static_cast<int>(all.size() / 3);
  VKMMathPlane median;
  if (allCount <= 3 || !GetMedianPlanef(all.data(), allCount, median)) return nullptr;
  // The plane's normal, the opposite of `normal`, is the one about which the contour turns
  // counter-clockwise; the median plane's own sense follows the axes of the world.
  double contourLength = 0;
  const VKMMathVector turn = vkm::powerfit::VectorAreaOf(BoundaryPolyline(_edges, contourLength));
  const VKMMathVector normal =
      Dot(median.GetNormal(), turn) > 0 ? -median.GetNormal() : median.GetNormal();
  // Taking away the tangent's part along the normal lays it in the plane. With `normal` (0, 0, -1)
  // and `along` (1, 0, 0), the cross product below is (0, 1, 0), and the two directions span a
  // plane whose normal is (0, 0, 1), the opposite of `normal`.
  const VKMMathVector along = tangent - Dot(tangent, normal) * normal;
  VKMMathPlane oriented(median.GetOrigin(), along, Cross(along, normal));
  return PlaneAsInitSurface(all.data(), allCount, margin, oriented);
}

// Leaves `plate` null unless the filling succeeds within the deviation limit. `_selected` must
// hold an entry for each cloud point.
void VKMBvqPowerFit::MakeInitSurfacePlate(VKMSurface* start, VKMSurface*& plate) {
  plate = nullptr;
  if (_quality != 1 || !_factory) return;
  // With _totalSpans at 20, automatic spans give 9 and fixed ones give 1.
  const int spans = std::min(_totalSpans, _spansAuto ? kMostPlateSpans : 1);
  const int degree = std::min(_maxDegree, kMostPlateDegree);
  VKMCartesianPoint* point = _factory->CreateCartesianPoint(VKMMathPoint());
  VKMIPGMFilling* filling = VKMPGMCreateFilling(_factory, _topData);
  if (!filling) {
    VKMFatalError("AssertionFailed:FillInitO3 != NULL");
    return;
  }
  if (_journalMode) filling->SetJournalMode();
  filling->SetMode(2);
  filling->SetEffort(9);
  filling->SetSpansAndDegree(spans, static_cast<short>(degree));
  filling->SetTension(2, 3, false, false);
  const size_t count = _cloud.size() / 3;
  for (size_t i = 0; i < count; ++i) {
    if (!_selected[i]) continue;
    point->SetMathPoint(CloudPoint(_cloud, i));
    if (filling->AddPoint(point, _toleranceG0Points) != 0) {
      _factory->Remove(point);
      filling->Release();
      return;
    }
  }
  filling->SetInitialSurface(start, true);
  const int answer = filling->Run();
  // The power cloud is given up once the filling has run, whatever its answer; clearing the
  // pointer keeps it from being released a second time.
  if (_usePowerCloud && _powerCloud) {
    _powerCloud->Release();
    _powerCloud = nullptr;
  }
  if (answer == 0) {
    const double deviation = filling->GetFittingDeviation();
    // A point tolerance of 0.01 accepts a deviation up to 0.1. The second test turns down an
    // infinite deviation even under a huge tolerance.
    if (deviation <= kPlateDeviationFactor * _toleranceG0Points && deviation <= 1e30) {
      VKMFace* face = filling->GetResultFace();
      if (!face) VKMFatalError("AssertionFailed:FaceResult != NULL");
      plate = face->GetSurface();
    }
  }
  _factory->Remove(point);
  filling->Release();
}
