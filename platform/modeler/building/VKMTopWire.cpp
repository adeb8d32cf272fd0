/*
 * Two operators that make a body of one wire, either from a piece of a curve or from a row of
 * points. Both test their input before they build anything, and both close a wire by sharing one
 * vertex between its two ends.
 */
#include "platform/modeler/building/VKMTopWire.h"

#include "platform/geometry/VKMCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"

// Any negative orientation means reversed; 0 counts as forward.
VKMTopWire::VKMTopWire(VKMGeoFactory& factory, VKMTopData* data, VKMCurve& curve,
                       const VKMCrvLimits& limits, short orientation, int freezeMode)
    : BodyOperator(&factory, data, freezeMode),
      _curve(&curve),
      _limits(limits),
      _orientation(orientation < 0 ? vkm::kReversed : vkm::kForward) {}

VKMBody* VKMTopWire::Build() {
  if (!_limits.IsFinite() || !_curve->GetFactory()) return nullptr;
  VKMGeoFactory& factory = *GetFactory();
  const double gap =
      _curve->EvalPoint(_limits.GetLow()).DistanceTo(_curve->EvalPoint(_limits.GetHigh()));
  // With a resolution of 0.001, a closed wire whose curve ends lie 0.0005 apart is one edge with
  // this vertex at both ends. At a gap of 5 there is no joint, and a straight edge is added below.
  VKMVertex* joint =
      _closed && gap <= factory.GetResolution() ? vkm::BuildVertex(factory) : nullptr;
  const vkm::OrientedEdge use{vkm::BuildEdge(*_curve, _limits, joint, joint), _orientation};
  std::vector<vkm::OrientedEdge> edges{use};
  // Runs from the exit to the entry of the edge as it is used, so the loop also closes when the
  // curve is reversed.
  if (_closed && !joint) edges.push_back({vkm::BuildStraightEdge(*ExitOf(use), *EntryOf(use))});
  return vkm::BuildWireBody(factory, edges);
}

VKMTopWire* VKMPGMCreateWireOperator(VKMGeoFactory* factory, VKMCurve* curve,
                                     const VKMCrvLimits& limits, short orientation,
                                     int freezeMode) {
  if (!factory || !curve) return nullptr;
  return new VKMTopWire(*factory, nullptr, *curve, limits, orientation, freezeMode);
}

VKMBody* VKMWirePolyline::Build() {
  VKMGeoFactory& factory = *GetFactory();
  const auto meet = [&](const VKMMathPoint& a, const VKMMathPoint& b) {
    return a.DistanceTo(b) <= factory.GetResolution();
  };
  std::vector<VKMMathPoint> kept;
  for (const VKMMathPoint& point : _points) {
    if (!point.IsFinite()) return nullptr;
    // Compared with the last point kept, not the last one read, so that many small steps still add
    // up: of 0, 0.0006 and 0.0012 at a resolution of 0.001, only the middle one is dropped.
    if (kept.empty() || !meet(point, kept.back())) kept.push_back(point);
  }
  if (kept.size() < 2) return nullptr;

  // Two kept points never meet, so a closed row has at least three, and two or more remain after
  // the last is dropped.
  const bool closed = meet(kept.front(), kept.back());
  if (closed) kept.pop_back();
  std::vector<VKMVertex*> vertices;
  for (const VKMMathPoint& point : kept) vertices.push_back(vkm::BuildVertex(factory, point));
  // Points A, B, C, A give three vertices and four entries, hence three edges, the last of which
  // ends on the first vertex.
  if (closed) vertices.push_back(vertices.front());
  std::vector<vkm::OrientedEdge> edges;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    edges.push_back({vkm::BuildStraightEdge(*vertices[i - 1], *vertices[i])});
  }
  return vkm::BuildWireBody(factory, edges);
}
