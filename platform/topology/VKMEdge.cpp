/*
 * Ties an edge to a stretch of its edge curve, bounded by up to two vertices with their points on
 * that curve, and to the p-curves recorded for its faces. Parameters come from the bounding
 * points, or from the curve's limits where a point is missing; length, middle and box build on
 * them. Curves, points and vertices are exchanged through ReplaceUse, which a direct assignment
 * would bypass.
 */
#include "platform/topology/VKMEdge.h"

#include <algorithm>
#include <utility>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/geometry/measure/TightBox.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/VKMPolylineCurve.h"

VKMGeometry* VKMEdge::GetGeometry() const {
  if (auto* polyline = dynamic_cast<VKMPolylineCurve*>(GetFirstCurve())) return polyline;
  return _curve;
}

void VKMEdge::SetCurve(VKMEdgeCurve* curve, short orientation) {
  ReplaceUse(_curve, curve);
  _orientation = orientation < 0 ? vkm::kReversed : vkm::kForward;
}

VKMEdgeCurve* VKMEdge::GetCurve(short* orientation) const {
  if (orientation) *orientation = _orientation;
  return _curve;
}

VKMCurve* VKMEdge::GetFirstCurve() const { return _curve ? _curve->GetCurve() : nullptr; }

const VKMEdgeCurve& VKMEdge::RequiredCurve() const {
  if (!_curve) VKMError::Throw(VKMError("The edge has no curve"));
  return *_curve;
}

void VKMEdge::AddBoundingVertex(VKMVertex* vertex, short side, VKMPointOnEdgeCurve* point) {
  // The comparison picks the slot as BoundAt does: kStart (1) gives 0 and kEnd (-1) gives 1.
  Bound& bound = _bounds[side < 0];
  ReplaceUse(bound.point, point);
  ReplaceUse(bound.vertex, vertex);
}

void VKMEdge::GetVertices(VKMVertex** start, VKMVertex** end) const {
  if (start) *start = GetStartVertex();
  if (end) *end = GetEndVertex();
}

VKMCrvParam VKMEdge::GetParam(short side) const {
  if (const VKMPointOnEdgeCurve* point = GetPointOnCurve(side)) return point->GetParam();
  if (!_curve) return {};
  // With curve limits 0 and 10 and orientation -1, the start side gives 1 * -1 = -1 and so the end
  // limit, 10, while the end side gives 0.
  return side * _orientation > 0 ? _curve->GetStartLimit() : _curve->GetEndLimit();
}

void VKMEdge::GetParams(VKMCrvParam& start, VKMCrvParam& end) const {
  start = GetStartParam();
  end = GetEndParam();
}

VKMCrvLimits VKMEdge::GetLimits() const { return {GetStartParam(), GetEndParam()}; }

VKMMathPoint VKMEdge::EvalPoint(const VKMCrvParam& param) const {
  return RequiredCurve().EvalPoint(param);
}

VKMMathVector VKMEdge::EvalFirstDeriv(const VKMCrvParam& param) const {
  return RequiredCurve().EvalFirstDeriv(param);
}

VKMMathVector VKMEdge::EvalTangent(const VKMCrvParam& param) const {
  return EvalFirstDeriv(param).Normalized();
}

VKMMathPoint VKMEdge::EvalMiddle() const { return EvalPoint(GetLimits().At(0.5)); }

double VKMEdge::CalcLength() const {
  return vkm::CurveLength(RequiredCurve(), GetLimits()).Total();
}

bool VKMEdge::IsBounding(const VKMFace* face) const { return face && face->Reaches(this); }

VKMPCurve* VKMEdge::GetGeometryOnFace(const VKMFace* face, short side) const {
  if (!face) return nullptr;
  VKMPCurve* onAnySide = nullptr;
  for (const CurveOnFace& record : _curvesOnFaces) {
    if (record.face != face) continue;
    if (record.side == side) return record.curve;
    // Without an exact match, a record for no particular side is preferred, then the first one
    // found for the face. The edge curve is asked only when the face has no record.
    if (!onAnySide || record.side == vkm::kUnknownOrientation) onAnySide = record.curve;
  }
  if (onAnySide) return onAnySide;
  return _curve && face->GetSurface() ? _curve->GetCurveOn(face->GetSurface()) : nullptr;
}

void VKMEdge::SetGeometryOnFace(const VKMFace* face, VKMPCurve* curve, short side) {
  if (!face || !curve) return;
  auto record = std::ranges::find_if(_curvesOnFaces, [&](const CurveOnFace& other) {
    return other.face == face && other.side == side;
  });
  // The iterator that insert returns stays valid even if the vector had to grow. The curve starts
  // as null, so ReplaceUse finds no earlier curve in a new record.
  if (record == _curvesOnFaces.end()) record = _curvesOnFaces.insert(record, {face, nullptr, side});
  ReplaceUse(record->curve, curve);
}

VKMMathBox VKMEdge::GetBoundingBox() const {
  return _curve ? vkm::TightBox(*_curve, GetLimits()) : VKMMathBox();
}

void VKMEdge::GatherCells(short dimension, VKMCellHashTable& cells) const {
  VKMCell::GatherCells(dimension, cells);
  if (dimension != 0) return;
  // Vertices are held in the bounds and not in boundary domains, so the base method does not reach
  // them. A closed edge on one vertex inserts it once.
  for (const Bound& bound : _bounds) {
    if (bound.vertex) cells.Insert(bound.vertex);
  }
}
