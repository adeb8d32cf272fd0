/*
 * Turns a sketch's points into a wire on one cubic NURBS curve with a Bezier arc between each two
 * consecutive points. Marked tangents have to be turned into the tangent plane first, because
 * imposed tangents steer both the drift and the free tangents. The inner points then move, the
 * free tangents are derived from the moved points, and the poles from both. All steps share the
 * sketch and change its points in place, so that a failure later on leaves them drifted.
 */
#include "curves/onsupport/DriftedCurve.h"

#include <algorithm>
#include <numeric>

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathLine.h"
#include "platform/modeler/building/VKMTopWire.h"
#include "platform/topology/VKMBody.h"

namespace vkm::onsupport {
namespace {

constexpr int kDegree = 3;

// `tangentNorm` is the length of the control arm, not of the derivative: over a unit knot span the
// cubic's derivative is three times the arm.
VKMMathPoint IncomingControl(const UserPoint& point) {
  return point.supportPoint - point.tangentNorm * point.tangent;
}

VKMMathPoint OutgoingControl(const UserPoint& point) {
  return point.supportPoint + point.tangentNorm * point.tangent;
}

/// What a point's successor, or predecessor, aims at: an imposed tangent shows in the control
/// point.
VKMMathPoint SeenFromNext(const UserPoint& point) {
  return point.isTangentImposed ? OutgoingControl(point) : point.supportPoint;
}

VKMMathPoint SeenFromPrevious(const UserPoint& point) {
  return point.isTangentImposed ? IncomingControl(point) : point.supportPoint;
}

/// Projects along the view, so that the vector looks the same to the user.
VKMMathVector InTangentPlane(const VKMMathVector& vector, const UserPoint& at) {
  // With normal (0, 0, 1) and view (1, 0, -1), the vector (0, 0, 2) has height 2 and slope -1, and
  // becomes (2, 0, 0). A zero normal, as on scans and clouds, makes both zero and leaves the
  // vector as it is.
  const double height = Dot(vector, at.normal);
  const double slope = Dot(at.viewDirection, at.normal);
  return slope != 0 ? vector - (height / slope) * at.viewDirection : vector - height * at.normal;
}

/// The control arm of a free tangent is that fraction of `chord`.
void SetFreeTangent(const Sketch& sketch, UserPoint& point, VKMMathVector chord, double divisor) {
  if (point.isTangentImposed) return;
  if (point.isOnSupport && sketch.areTangentsAdjusted) chord = InTangentPlane(chord, point);
  point.tangent = chord.Normalized();
  point.tangentNorm = chord.Norm() / divisor;
}

/// The Catmull-Rom rule; then each end aims halfway at the control point of its neighbour.
void ComputeTangents(Sketch& sketch) {
  std::vector<UserPoint>& points = sketch.points;
  const int last = static_cast<int>(points.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const int previous = std::max(i - 1, 0);
    const int next = std::min(i + 1, last);
    // For an inner point the divisor is 6: neighbours 12 apart give an arm of 2, thus a derivative
    // of 6, half their distance.
    SetFreeTangent(sketch, points[i],
                   SeenFromPrevious(points[next]) - SeenFromNext(points[previous]),
                   kDegree * (next - previous));
  }
  // Needs the neighbour's tangent from the loop. With two free, unadjusted points 9 apart, the
  // loop gives arms of 3; the control point then lies 6 away, and half of that is 3 again.
  SetFreeTangent(sketch, points[0], IncomingControl(points[1]) - points[0].supportPoint, 2);
  SetFreeTangent(sketch, points[last],
                 points[last].supportPoint - OutgoingControl(points[last - 1]), 2);
}

/// Moves each inner point, in its tangent plane, towards the chord of its neighbours.
void Drift(Sketch& sketch) {
  const double drift = sketch.tolerance2D - sketch.tolerance3D;
  if (drift <= 0) return;
  std::vector<UserPoint>& points = sketch.points;
  // A control point is taken where it was before its own point drifted.
  const std::vector<UserPoint> before = points;
  // Goes from front to back, so a free predecessor is seen where it has already drifted, the
  // successor where it still was.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    UserPoint& point = points[i];
    if (point.isPassingThru) continue;
    const VKMMathPoint origin = point.supportPoint;
    const UserPoint& previous = before[i - 1].isTangentImposed ? before[i - 1] : points[i - 1];
    const VKMMathVector back = InTangentPlane(SeenFromNext(previous) - origin, point);
    const VKMMathVector ahead = InTangentPlane(SeenFromPrevious(points[i + 1]) - origin, point);

    const VKMMathPoint foot = VKMMathLine(origin + back, origin + ahead).Foot(origin);
    // Near enough to the chord, the point lands on it, which straightens the curve there.
    if (foot.DistanceTo(origin) <= drift) {
      point.supportPoint = foot;
    } else if (!back.IsZero() && !ahead.IsZero()) {
      const VKMMathVector bisector = (back.Normalized() + ahead.Normalized()).Normalized();
      point.supportPoint += sketch.tolerance2D * bisector;
    }
  }
}

VKMNurbsCurve* CreateCubic(VKMGeoFactory& factory, const std::vector<UserPoint>& points) {
  std::vector<VKMMathPoint> poles;
  for (const UserPoint& point : points) {
    if (&point != &points.front()) poles.push_back(IncomingControl(point));
    poles.push_back(point.supportPoint);
    if (&point != &points.back()) poles.push_back(OutgoingControl(point));
  }
  std::vector<double> knots(points.size());
  std::iota(knots.begin(), knots.end(), 0.0);
  // Multiplicity 3 at inner knots and 4 at the ends makes the curve pass through each support
  // point: n points give 3n - 2 poles and 3n + 2 knots.
  std::vector<int> multiplicities(points.size(), kDegree);
  multiplicities.front() = multiplicities.back() = kDegree + 1;
  return factory.CreateNurbsCurve(
      VKMKnotVector(kDegree, false, std::move(knots), std::move(multiplicities)), poles);
}

}  // namespace

void AdjustMarkedTangents(Sketch& sketch) {
  for (UserPoint& point : sketch.points) {
    if (point.isTangentToAdjust && point.isOnSupport) {
      point.tangent = InTangentPlane(point.tangent, point).Normalized();
    }
  }
}

ScopedGeometry<VKMBody> BuildDriftedCurve(VKMGeoFactory& factory, Sketch& sketch) {
  Drift(sketch);
  ComputeTangents(sketch);

  // The removal waits for the wire, which uses the curve.
  const ScopedGeometry curve(&factory, CreateCubic(factory, sketch.points), VKMRemoval::Alone);
  if (!curve) return {};
  const auto wire = VKMRef<VKMTopWire>::Adopt(
      VKMPGMCreateWireOperator(&factory, curve.Get(), curve->GetLimits()));
  wire->Run();
  if (!wire->GetResult()) return {};

  double parameter = 0;
  for (UserPoint& point : sketch.points) {
    // The knots are 0, 1, 2 and so on, so a point's index is its parameter.
    MapOnCurve(point, *curve, parameter);
    parameter += 1;
  }
  return {&factory, wire->GetResult()};
}

void MapOnCurve(UserPoint& point, const VKMCurve& curve, double parameter) {
  const CurveJet jet = curve.Eval(parameter);
  point.parameter = parameter;
  point.position = jet.point;
  point.curveTangent = jet.first;
}

}  // namespace vkm::onsupport
