#include <algorithm>
#include <optional>

#include "VKMCldCurveOnSupportAlgos.h"
#include "curves/algos/Section.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/VKMGeoFactory.h"

namespace {

using vkm::SectionPolyline;

/// The nearest polyline of a section, walked both ways from its point nearest to a centre. Each
/// walk starts with that point, and no point repeats the one before it.
struct Walks {
  SectionPolyline backward;
  SectionPolyline forward;
};

enum class OnTie { FirstPolyline, LastPolyline };

std::optional<Walks> WalkSection(VKMCldPolygon& mesh, const VKMMathPoint& point,
                                 const VKMMathVector& normal, OnTie onTie) {
  VKMCldPolygonPlanarSectionOper cutter(&mesh);
  std::vector<SectionPolyline> polylines = vkm::SectionOf(cutter, point, normal);
  if (polylines.empty()) return std::nullopt;
  if (onTie == OnTie::LastPolyline) std::ranges::reverse(polylines);

  const auto [nearest, start] = vkm::NearestOf(polylines, point);
  if (!nearest) return std::nullopt;
  // The section operator's sense follows the numbering and the winding; forwards is the sense in
  // which the polyline, closed by its chord when it is open, turns positively about the normal.
  // Only a polyline that encloses no area keeps the operator's sense.
  const VKMMathPoint& origin = nearest->front();
  double turn = 0;
  for (std::size_t i = 1; i + 1 < nearest->size(); ++i)
    turn += Dot(Cross((*nearest)[i] - origin, (*nearest)[i + 1] - origin), normal);
  const int sense = turn < 0 ? -1 : 1;
  return Walks{vkm::Walk(*nearest, start, -sense), vkm::Walk(*nearest, start, sense)};
}

/// Where a walk first reaches a distance from the centre.
struct Reach {
  std::size_t index = 0;  ///< Of the point that reaches it; the size of the walk when none does.
  unsigned char isFound = false;
  VKMMathPoint point;
};

Reach FindReach(const SectionPolyline& walk, const VKMMathPoint& centre, double radius) {
  for (std::size_t i = 1; i < walk.size(); ++i) {
    // The point at the radius itself: taking the excess of distance as a length along the
    // segment puts it off the radius by up to the segment's length where the segment runs
    // askew to the centre.
    if (walk[i].SquareDistanceTo(centre) >= radius * radius)
      return {i, true, vkm::PointAtDistance(walk[i - 1], walk[i], centre, radius)};
  }
  return {walk.size(), false, centre};
}

/// The stretch of a walk from one distance to another.
struct Flank {
  Reach inner;
  Reach outer;
  VKMListValVKMMathPoint points;
};

Flank FindFlank(const SectionPolyline& walk, const VKMMathPoint& point, double radius,
                double factor) {
  Flank flank{FindReach(walk, point, radius), FindReach(walk, point, radius * factor), {}};
  if (flank.inner.index > flank.outer.index) flank.inner = {walk.size(), false, point};

  if (flank.inner.isFound) flank.points.Append(flank.inner.point);
  for (std::size_t i = flank.inner.index; i < flank.outer.index; ++i) flank.points.Append(walk[i]);
  if (flank.outer.isFound) flank.points.Append(flank.outer.point);
  return flank;
}

void Give(const Reach& reach, unsigned char& isFound, VKMMathPoint& point) {
  isFound = reach.isFound;
  point = reach.point;
}

bool IsBelowResolution(const VKMCldPolygon& mesh, double radius) {
  return mesh.GetFactory() && mesh.GetFactory()->GetResolution() > radius;
}

}  // namespace

void VKMCldCurveOnSupportAlgos::ComputeFilletPoints(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                                    VKMMathVector& normal, double radius,
                                                    unsigned char& found1, VKMMathPoint& point1,
                                                    unsigned char& found2, VKMMathPoint& point2) {
  // The caller may pass one of the results as the point.
  const VKMMathPoint centre = point;
  found1 = found2 = false;
  point1 = point2 = centre;
  if (!mesh || !centre.IsFinite() || radius < 0) return;
  if (IsBelowResolution(*mesh, radius)) {
    found1 = found2 = true;
  } else if (const auto walks = WalkSection(*mesh, centre, normal, OnTie::LastPolyline)) {
    Give(FindReach(walks->backward, centre, radius), found1, point1);
    Give(FindReach(walks->forward, centre, radius), found2, point2);
  }
}

void VKMCldCurveOnSupportAlgos::ComputeFictivePoints(
    VKMCldPolygon* mesh, const VKMMathPoint& point, VKMMathVector& normal, double radius1,
    double radius2, unsigned char& found1, VKMMathPoint& point1, unsigned char& found2,
    VKMMathPoint& point2, double factor, unsigned char& found3, VKMMathPoint& point3,
    unsigned char& found4, VKMMathPoint& point4, VKMListValVKMMathPoint& backward,
    VKMListValVKMMathPoint& forward) {
  const VKMMathPoint centre = point;
  backward.RemoveAll();
  forward.RemoveAll();
  found1 = found2 = found3 = found4 = false;
  point1 = point2 = point3 = point4 = centre;
  if (!mesh || !centre.IsFinite() || radius1 < 0 || radius2 < 0 || factor < 0) return;
  found1 = IsBelowResolution(*mesh, radius1);
  found2 = IsBelowResolution(*mesh, radius2);
  if (found2) return;

  const auto walks = WalkSection(*mesh, centre, normal, OnTie::FirstPolyline);
  if (!walks) return;
  Flank behind = FindFlank(walks->backward, centre, radius1, factor);
  Give(behind.inner, found1, point1);
  Give(behind.outer, found3, point3);
  backward = std::move(behind.points);
  Flank ahead = FindFlank(walks->forward, centre, radius2, factor);
  Give(ahead.inner, found2, point2);
  Give(ahead.outer, found4, point4);
  forward = std::move(ahead.points);
}
