#include "toolbox/mesh/HoleSpan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/Simplex.h"

namespace vkm {
namespace {

/// Across a hole the surface runs from each side along the side's tangent plane, turning from one
/// to the other; it may stray from that by this share of the distance from the nearer side.
constexpr double kHoleBend = 0.1;
/// A side steeper than this, seen across the hole, is followed at this slope.
constexpr double kSteepestSide = 1;

/// At `share` of the way between two sides of height 0, the height of the cubic that leaves and
/// reaches them with the derivatives `leaving` and `arriving`, taken over the whole width.
double HermiteBlend(double share, double leaving, double arriving) {
  const double square = share * share;
  const double cube = square * share;
  return (cube - 2 * square + share) * leaving + (cube - square) * arriving;
}

/// The share of the way along the segment of its point nearest to `point`, in the half-space
/// where `Dot(x - point, away)` is negative, or none when the segment lies wholly outside it.
std::optional<double> NearestBeyond(const VKMMathPoint& from, const VKMMathPoint& to,
                                    const VKMMathPoint& point, const VKMMathVector& away) {
  const double atFrom = Dot(from - point, away);
  const double atTo = Dot(to - point, away);
  if (atFrom >= 0 && atTo >= 0) return std::nullopt;
  double low = 0, high = 1;
  if (atFrom >= 0) low = atFrom / (atFrom - atTo);
  if (atTo >= 0) high = atFrom / (atFrom - atTo);
  const VKMMathVector along = to - from;
  const double square = Dot(along, along);
  const double parameter = square > 0 ? Dot(point - from, along) / square : 0;
  return std::clamp(parameter, low, high);
}

}  // namespace

void HoleSpan::ReadBorders() {
  _isRead = true;
  std::vector<VKMMathPoint> points;
  std::vector<BoxTree::Element> elements;
  const std::vector<MeshBorder> borders = _mesh.GetTriangleStore().FreeBorders();
  for (std::size_t border = 0; border < borders.size(); ++border) {
    const std::vector<int>& vertices = borders[border].vertices;
    const std::size_t edgeCount = borders[border].closed ? vertices.size() : vertices.size() - 1;
    for (std::size_t i = 0; i < edgeCount && vertices.size() > 1; ++i) {
      const int a = vertices[i];
      const int b = vertices[(i + 1) % vertices.size()];
      const std::vector<int> triangles = _mesh.GetTrianglesOfEdge(a, b);
      if (triangles.empty()) continue;
      const int number = static_cast<int>(_segments.size());
      _segments.push_back({static_cast<int>(border), triangles.front(), a, b, _mesh.GetPointAt(a),
                           _mesh.GetPointAt(b)});
      _atVertex[a].push_back(number);
      _atVertex[b].push_back(number);
      const int first = static_cast<int>(points.size());
      points.push_back(_segments.back().fromPoint);
      points.push_back(_segments.back().toPoint);
      elements.push_back({number, {first, first + 1, first + 1}, 2});
    }
  }
  _tree = BoxTree(std::move(points), elements);
}

VKMMathVector HoleSpan::SideNormal(int number, double share) const {
  const Segment& segment = _segments[number];
  const VKMMathVector own = _mesh.GetTriangleNormal(segment.triangle).Normalized();
  if (share != 0 && share != 1) return own;
  // At a border vertex the side is that of every border edge meeting there, whichever of them the
  // search found first: their normals, turned to agree, are summed.
  const auto found = _atVertex.find(share == 0 ? segment.from : segment.to);
  if (found == _atVertex.end()) return own;
  VKMMathVector sum(0, 0, 0);
  for (const int other : found->second) {
    if (_segments[other].border != segment.border) continue;
    const VKMMathVector normal = _mesh.GetTriangleNormal(_segments[other].triangle).Normalized();
    sum = sum + (Dot(sum, normal) < 0 ? -1.0 : 1.0) * normal;
  }
  return sum.Norm() > 0 ? sum.Normalized() : own;
}

std::optional<double> HoleSpan::Off(const VKMMathPoint& point) {
  if (!_isRead) ReadBorders();
  const auto near = _tree.Nearest(point);
  if (!near) return std::nullopt;
  // Borders that coincide, as where patches meet without sharing points, tie for the nearest: the
  // point is off the surface by the least that any of them gives, whichever the search finds
  // first. Segments with the same ends give the very same distance whichever way they are stored,
  // so the tie is exact; the box only gathers the candidates, a hair wider than the distance.
  const double distance = std::sqrt(near->squareDistance);
  const double gather = distance * (1 + 1e-9) + 1e-12 * Simplex(point).Magnitude();
  const VKMMathVector box(gather, gather, gather);
  double least = std::numeric_limits<double>::infinity();
  for (const int number : _tree.InBox(point - box, point + box)) {
    const Segment& segment = _segments[number];
    const SimplexPoint side = NearestPoint(Simplex(segment.fromPoint, segment.toPoint), point);
    if (number != near->number && !(side.squareDistance <= near->squareDistance)) continue;
    const double share = side.part == SimplexPart::Corner ? (side.index == 0 ? 0.0 : 1.0)
                                                          : side.weights[1] + side.weights[2];
    least = std::min(least, OffFrom(point, number, share, side.point));
  }
  return std::isfinite(least) ? least : std::sqrt(near->squareDistance);
}

double HoleSpan::OffFrom(const VKMMathPoint& point, int nearNumber, double nearShare,
                         const VKMMathPoint& nearSide) const {
  const Segment& nearSegment = _segments[nearNumber];
  const double toNearSide = point.DistanceTo(nearSide);
  const VKMMathVector away = nearSide - point;
  const auto isBeyond = [&](int number) {
    const Segment& segment = _segments[number];
    return segment.border == nearSegment.border &&
           (Dot(segment.fromPoint - point, away) < 0 || Dot(segment.toPoint - point, away) < 0);
  };
  const auto far = _tree.Nearest(point, BoxTree::kNoLimit, isBeyond);
  if (!far) return toNearSide;
  const Segment& farSegment = _segments[far->number];
  const auto farShare = NearestBeyond(farSegment.fromPoint, farSegment.toPoint, point, away);
  if (!farShare) return toNearSide;
  const auto farSide = std::optional<VKMMathPoint>(
      *farShare == 1
          ? farSegment.toPoint
          : farSegment.fromPoint + *farShare * (farSegment.toPoint - farSegment.fromPoint));
  const VKMMathVector nearNormal = SideNormal(nearNumber, nearShare);
  const VKMMathVector farNormal = SideNormal(far->number, *farShare);

  // The sides' normals, less their parts along the hole, agree on which way is up however the
  // triangles are wound; sides that face each other, as in a slit, leave no surface to follow.
  const VKMMathVector across = *farSide - nearSide;
  if (!(across.Norm() > 0)) return toNearSide;
  const VKMMathVector line = across.Normalized();
  const auto upright = [&](const VKMMathVector& normal) {
    return normal - Dot(normal, line) * line;
  };
  const VKMMathVector nearUp = upright(nearNormal);
  const VKMMathVector farUp = upright(farNormal);
  VKMMathVector up = Dot(nearUp, farUp) < 0 ? nearUp - farUp : nearUp + farUp;
  if (!(up.Norm() > 0.5)) return toNearSide;
  up = up.Normalized();
  // In the plane of the line and up, the hole runs from the near side to the far side, `width` on.
  const double width = across.Norm();
  const auto slopeOf = [&](const VKMMathVector& normal) {
    const double height = Dot(normal, up);
    if (height == 0) return 0.0;
    return std::clamp(-Dot(normal, line) / height, -kSteepestSide, kSteepestSide);
  };
  const double share = std::clamp(Dot(point - nearSide, line) / width, 0.0, 1.0);
  const double expected =
      HermiteBlend(share, width * slopeOf(nearNormal), width * slopeOf(farNormal));
  const double height = Dot(point - nearSide, up) - expected;
  if (!std::isfinite(height)) return toNearSide;
  const double bend = kHoleBend * std::min(toNearSide, point.DistanceTo(*farSide));
  return std::max(0.0, std::abs(height) - bend);
}

std::optional<double> HoleSpan::Distance(const VKMMathPoint& point) {
  const auto nearest = _mesh.GetNearestLocation(point);
  if (!nearest) return std::nullopt;
  const auto isFree = [&](int a, int b) { return _mesh.GetTrianglesOfEdge(a, b).size() == 1; };
  const auto [first, second] = nearest->vertices;
  bool isOnBorder = false;
  if (nearest->kind == MeshLocation::Kind::Edge) {
    isOnBorder = isFree(first, second);
  } else if (nearest->kind == MeshLocation::Kind::Vertex) {
    for (const int other : _mesh.GetNeighbourVertices(first)) isOnBorder |= isFree(first, other);
  }
  if (!isOnBorder) return nearest->distance;
  const auto off = Off(point);
  return off ? off : nearest->distance;
}

}  // namespace vkm
