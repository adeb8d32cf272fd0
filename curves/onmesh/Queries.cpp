// Where points lie on the mesh and on the curve.

#include <algorithm>

#include "curves/LineOfSight.h"
#include "curves/onmesh/Curve.h"
#include "toolbox/SegmentFoot.h"

namespace vkm::onmesh {
namespace {

/// Steps from a point beyond the border to its neighbour, in search of the mesh.
constexpr int kMarchSteps = 100;
/// How far from the curve a point still has a foot.
constexpr double kFootReach = 1000;

/// The nearest point of the segment that starts at `start`.
CurveFoot FootOnPolyline(const Polyline& polyline, int start, const VKMMathPoint& point) {
  const SegmentFoot foot = FootOnSegment(point, polyline[start], polyline[start + 1]);
  const double distance = std::sqrt(foot.squareDistance);
  if (!foot.IsOutside()) return {foot.point, polyline[start + 1] - polyline[start], distance};

  const int nearest = foot.parameter < 0 ? start : start + 1;
  const int next = std::min(nearest + 1, static_cast<int>(polyline.size()) - 1);
  return {polyline[nearest], polyline[next] - polyline[std::max(nearest - 1, 0)], distance};
}

}  // namespace

Place Curve::Locate(int index) {
  CurvePoint& point = At(index);
  Place& place = point.place;
  if (place.IsLocated() || !_support.Mesh() || !CanProject()) return place;

  auto hit = _support.Project(place.point, point.view);
  // The user sees the mesh along the view: a pick nearer a sheet hidden behind the one in view,
  // as inside a thin overhang, is on the one in view, where its line of sight first meets the mesh
  // from outside the box. A pick on a wall seen edge-on is in sight where it is.
  if (hit && IsView(point.view)) {
    const double tolerance = settings.tolerance;
    const VKMMathVector unitView = point.view.Normalized();
    const auto seen = _support.Project(place.point - _support.Diagonal() * unitView, point.view);
    const DistanceToSurface toMesh = [&](const VKMMathPoint& at) {
      return _support.DistanceTo(at);
    };
    if (seen && seen->point.DistanceTo(place.point) <= kReachTolerances * tolerance &&
        IsHiddenBehind(hit->point, seen->point, unitView, tolerance, tolerance, toMesh))
      hit = seen;
  }
  _support.RestoreMode();
  if (!hit) return place;

  const VKMCldPolygon& mesh = *_support.Mesh();
  const auto corners = mesh.GetCorners(hit->triangle);
  const auto corner = std::ranges::find_if(
      corners, [&](int vertex) { return Coincide(hit->point, mesh.GetPointAt(vertex)); });
  if (corner != corners.end()) {
    place.vertex = *corner;
  } else {
    place.triangle = hit->triangle;
  }
  if (!point.isExternal) place.point = hit->point;
  return place;
}

std::optional<VKMMathPoint> Curve::OnMesh(int index) {
  if (!_support.Mesh() || !CanProject()) return std::nullopt;
  const Place place = Locate(index);
  const CurvePoint& point = At(index);
  if (point.isExternal || IsMissing(point.view)) return place.point;
  // A point beyond the border has a triangle too, once its arc's way out is known.
  if (place.IsLocated() && _support.Project(place.point, point.view)) return place.point;
  return WhereArcLeavesMesh(index);
}

std::optional<VKMMathPoint> Curve::WhereArcLeavesMesh(int index) {
  if (Count() < 2) return std::nullopt;
  const VKMMathPoint outside = At(index).place.point;
  const VKMMathPoint neighbour = At(index == 1 ? 2 : index - 1).place.point;
  const VKMMathVector view = At(std::max(index, 2)).view;
  if (!IsView(view)) return std::nullopt;

  std::optional<Hit> inside;
  for (int step = 1; step < kMarchSteps && !inside; ++step) {
    inside = _support.Project(Lerp(outside, neighbour, double(step) / kMarchSteps), view);
  }
  if (!inside) return std::nullopt;

  Place target{outside + (inside->point - outside).Along(view)};
  const Polyline way = Walk(inside->InTriangle(), target, WalkAlong(view)).points;
  if (way.empty()) return std::nullopt;

  const VKMMathVector outwards = way.back() - (way.size() > 1 ? way.end()[-2] : inside->point);
  if (!outwards.IsZero()) At(index).tangent = (index == 1 ? -outwards : outwards).Normalized();
  if (target.triangle != 0) SetTriangle(index, target.triangle);
  return way.back();
}

std::optional<CurveFoot> Curve::Nearest(const VKMMathPoint& point) {
  std::optional<CurveFoot> best;
  for (int arc = 1; arc < Count(); ++arc) {
    Polyline polyline = Samples(arc, arc + 1);
    polyline.erase(std::unique(polyline.begin(), polyline.end()), polyline.end());
    for (int start = 0; start + 1 < std::ssize(polyline); ++start) {
      CurveFoot foot = FootOnPolyline(polyline, start, point);
      foot.arc = arc;
      if (foot.distance < (best ? best->distance : kFootReach)) best = foot;
    }
  }
  return best;
}

WalkSettings Curve::WalkAlong(const VKMMathVector& view, WalkExtent extent) const {
  const bool staysAhead = _points.empty() || IsMissing(_points.front().view);
  return {view, _resolution, extent, staysAhead};
}

Crossings Curve::Walk(Place start, Place& target, const WalkSettings& walk) {
  if (!start.IsLocated()) {
    if (const auto hit = _support.Project(start.point, walk.view)) start = hit->InTriangle();
  }
  if (target.triangle == 0) {
    if (const auto hit = _support.Project(target.point, walk.view)) {
      target = {hit->point, hit->triangle, target.vertex};
    }
  }
  return WalkOnMesh(*_support.Mesh(), start, target, walk);
}

}  // namespace vkm::onmesh
