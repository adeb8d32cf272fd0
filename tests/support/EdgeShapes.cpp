/*
 * Makes single edges by creating a curve and building an edge over the whole of its limits, so the
 * limits given to the curve decide where the edge ends. The spline first solves for its poles by
 * repeated sweeps. The reversed edge creates no curve: it shares the curve and the vertices of the
 * edge it is given.
 */
#include "tests/support/EdgeShapes.h"

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"

namespace vkm::test {
namespace {

VKMEdge* WholeEdge(VKMCurve* curve) { return BuildEdge(*curve, curve->GetLimits()); }

/// The poles b of the uniform cubic with b[i - 1] + 4 b[i] + b[i + 1] = 6 points[i], straight at
/// both ends. Each sweep at least halves the error.
std::vector<VKMMathPoint> UniformCubicPoles(const std::vector<VKMMathPoint>& points) {
  // Halving the error 60 times leaves a factor of about 1e-18, below the precision of a double.
  constexpr int kSweeps = 60;
  std::vector<VKMMathPoint> poles = points;
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      // The equation solved for b[i], with the new value of b[i - 1] already in use. The end poles
      // never change and stay on the end points. Heights 0, 1, 0 give the middle pole 1 + (1 + 1)
      // / 4 = 1.5, and 0 + 4 * 1.5 + 0 = 6.
      poles[i] = points[i] + ((points[i] - poles[i - 1]) + (points[i] - poles[i + 1])) / 4;
    }
  }
  return poles;
}

}  // namespace

VKMEdge* MakeLineEdge(VKMGeoFactory* factory, const VKMMathPoint& start, const VKMMathPoint& end) {
  return WholeEdge(factory->CreateLine(start, end));
}

VKMEdge* MakeArcEdge(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius,
                     double startAngle, double endAngle) {
  return WholeEdge(factory->CreateCircle(radius, frame, startAngle, endAngle));
}

VKMEdge* MakeSplineEdge(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points) {
  const int arcs = static_cast<int>(points.size()) - 1;
  std::vector<VKMMathPoint> poles = UniformCubicPoles(points);
  // Clamped ends need two more poles, each a third of the way to the inner neighbour. Both are
  // computed before the inserts shift the indices. Four points give 3 arcs and 6 poles.
  const VKMMathPoint second = Lerp(poles[0], poles[1], 1.0 / 3);
  const VKMMathPoint lastButOne = Lerp(poles[arcs], poles[arcs - 1], 1.0 / 3);
  poles.insert(poles.begin() + 1, second);
  poles.insert(poles.end() - 1, lastButOne);
  const VKMKnotVector knots(3, false, arcs, VKMCrvLimits(0, arcs));
  return WholeEdge(factory->CreateNurbsCurve(knots, poles));
}

VKMEdge* MakeReversedEdge(const VKMEdge* edge) {
  VKMEdge* reversed = edge->GetFactory()->Adopt(new VKMEdge);
  reversed->SetCurve(edge->GetCurve(), -edge->GetOrientation());
  for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
    // Each vertex changes sides but keeps its point on the curve, which has not moved.
    reversed->AddBoundingVertex(edge->GetVertex(side), -side, edge->GetPointOnCurve(side));
  }
  return reversed;
}

}  // namespace vkm::test
