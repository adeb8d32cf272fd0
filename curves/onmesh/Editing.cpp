// The points of a curve on a mesh, and what each edit makes stale.

#include "VKMCldTolerance.h"
#include "curves/onmesh/Curve.h"

namespace vkm::onmesh {
namespace {

void DropArc(CurvePoint& point) {
  point.stroke.clear();
  point.samples.clear();
  point.isBridgedUnseen = false;
  point.range = {};
}

}  // namespace

void Curve::SetMesh(VKMCldPolygon& mesh) {
  const bool isReplacing = _support.Mesh() && _support.Mesh() != &mesh;
  if (!_support.Bind(mesh, settings.tolerance)) return;

  if (!_factory) {
    _factory = mesh.GetFactory();
    _resolution = VKMCldTolerance::ResolutionG0(_factory.Get());
    settings.tolerance *= VKMCldTolerance::Scale(_factory.Get());
  }
  if (!isReplacing) return;
  for (CurvePoint& point : _points) {
    point.ForgetLocation();
    DropArc(point);
    if (!point.before.isImposed) point.tangent = {};
    point.before.DropEstimate();
    point.after.DropEstimate();
  }
}

int Curve::AddPoint(const VKMMathPoint& position, const VKMMathVector& view) {
  if (_revisited && *_revisited < Count()) {
    CurvePoint& point = At(++*_revisited);
    if (!point.place.IsLocated()) {
      point.place.point = position;
      point.view = view;
    }
    return *_revisited;
  }
  _revisited.reset();
  CurvePoint point;
  point.place.point = position;
  point.view = view;
  point.continuity = Continuity::kTangent;
  Append(std::move(point));
  return Count();
}

void Curve::Move(int index, const VKMMathPoint& position) {
  if (!Coincide(position, At(index).place.point)) At(index).place = {position};
}

void Curve::SetTriangle(int index, int triangle) {
  CurvePoint& point = At(index);
  if (!point.isExternal) point.place = {point.place.point, triangle, 0};
}

void Curve::SetContinuity(int index, Continuity continuity) {
  CurvePoint& point = At(index);
  if (point.continuity == continuity) return;
  point.continuity = continuity;
  point.before.isImposed = point.after.isImposed = false;
  // The estimates of the neighbours, which the continuity steers, may also set their tangents.
  const int previous = IsClosing() && index == 1 ? Count() - 1 : index - 1;
  for (const int touched : {index, previous, index + 1}) ShapeChanged(touched);
}

void Curve::SetClosure(bool isClosed) {
  if (isClosed == _isClosed) return;
  for (const int touched : {2, 1, Count(), Count() - 1}) ShapeChanged(touched);
  _isClosed = isClosed;
}

void Curve::AppendBlank() {
  CurvePoint point;
  point.continuity = ContinuityAt(Count() - 1);
  Append(std::move(point));
}

void Curve::InsertBlank(int index) {
  _points.emplace(_points.begin() + (index - 1));
  PointChanged(index);
}

void Curve::Remove(int index) {
  _points.erase(_points.begin() + (index - 1));
  if (Has(index)) {
    PointChanged(index);
  } else if (_isClosed) {
    // The new last point closes the curve, and the one before it comes before the first.
    for (const int touched : {Count() - 1, Count(), 1}) ShapeChanged(touched);
  } else if (Count() > 0) {
    EndChanged();
  }
}

void Curve::EndChanged() {
  // The last point ends the curve now, or no longer: its estimates and its tangent were made for
  // the other role, and so was the arc that ends there.
  CurvePoint& last = At(Count());
  last.before.DropEstimate();
  last.after.DropEstimate();
  if (Count() > 1) At(Count() - 1).after.DropEstimate();
  for (const int touched : {Count() - 1, Count()}) ShapeChanged(touched);
}

void Curve::PointChanged(int index) {
  // The change runs on through smooth points, and dies out at two breaks in a row.
  while (Has(index)) {
    DiscardAtPoint(index++);
    if (IsSmooth(index)) continue;
    ShapeChanged(index++);
    if (IsSmooth(index)) continue;
    ShapeChanged(index);
    return;
  }
}

void Curve::ShapeChanged(int index) {
  if (!Has(index)) return;
  if (index < Count()) {
    At(index + 1).samples.clear();
    At(RangeEnd(index + 1)).range = {};
  }
  CurvePoint& point = At(index);
  DropArc(point);

  const bool isTangentPoint = point.continuity == Continuity::kTangent;
  if (!(isTangentPoint && point.before.isImposed)) point.tangent = {};
  if (!IsClosing()) return;
  // The last point stands for the first, at which the closing arc ends.
  if (index == 1) {
    _points.back().samples.clear();
    _points.back().range = {};
  }
  if (index == Count()) ShapeChanged(1);
}

void Curve::DropBodies() {
  for (CurvePoint& point : _points) point.range = {};
}

void Curve::Reset() {
  _points.clear();
  _isReady = false;
}

void Curve::Append(CurvePoint point) {
  // A smooth last point stops ending a range, and later events would overlook its body.
  if (IsSmooth(Count())) _points.back().range = {};
  if (Count() > 0 && !_isClosed) EndChanged();
  _points.push_back(std::move(point));
}

int Curve::RangeEnd(int index) const {
  while (index < Count() && IsSmooth(index)) ++index;
  return index;
}

void Curve::DiscardAtPoint(int index) {
  CurvePoint& point = At(index);
  point.ForgetLocation();
  point.view = point.tangent = {};
  point.before.DropEstimate();
  point.after.DropEstimate();
  DropArc(point);

  if (index > 1) At(index - 1).after.DropEstimate();
  if (index < Count()) At(index + 1).before.DropEstimate();
  ShapeChanged(index - 1);
  // The closing arc ends at the first point, and the first point's tangent comes from the last.
  if (IsClosing() && (index == 1 || index == Count())) ShapeChanged(index == 1 ? Count() : 1);
}

}  // namespace vkm::onmesh
