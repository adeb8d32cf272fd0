/*
 * Finds where two triangles in space meet, and names the vertex, edge or triangle of each on which
 * a meeting point lies. Signs from exact predicates make the decisions, and positions are computed
 * afterwards, so rounding cannot change which elements meet. Intersect first sorts the corners of
 * each triangle by the other's plane and stops early when they are all on one side or all in it.
 * Otherwise the outline of each triangle is tested against the other, and the points from both
 * passes gather in one contact that holds at most two.
 */
#include "platform/meshops/internal/TriangleContact.h"

#include <algorithm>
#include <optional>

#include "platform/math/Predicates.h"
#include "platform/meshops/cgal/ExactPlanes.h"

namespace vkm {
namespace {

using Sides = std::array<int, 3>;

/// A crossing flatter than this, or with a thinner triangle, loses too many digits in doubles.
constexpr double kGrazingSine = 1e-4;

Sides SidesOf(const MeshTriangle& triangle, const MeshTriangle& plane) {
  Sides sides{};
  for (int corner = 0; corner < 3; ++corner) {
    sides[corner] =
        Orientation(plane.points[0], plane.points[1], plane.points[2], triangle.points[corner]);
  }
  return sides;
}

// Equal signs settle the matter: three zeros mean coplanar, and three of 1 or of -1 mean clear of
// the plane.
bool AreEqual(const Sides& sides) { return sides[0] == sides[1] && sides[1] == sides[2]; }

MeshEdge Element(const MeshTriangle& triangle, int from, int to) {
  const auto [low, high] = std::minmax(triangle.corners[from], triangle.corners[to]);
  return {low, high};
}

/// The element of the triangle through which a line passes. The line is not in its plane.
std::optional<MeshEdge> Pierce(const VKMMathPoint& from, const VKMMathPoint& to,
                               const MeshTriangle& triangle) {
  Sides turns{};
  for (int side = 0; side < 3; ++side) {
    turns[side] = Orientation(from, to, triangle.points[side], triangle.points[NextCorner(side)]);
  }
  // The line turns the same way about the three sides when it passes inside. Turns of 1, -1 and 0
  // mean a miss. It is a line and not a segment that is tested, so callers make sure that the
  // plane is reached between the ends.
  if (std::ranges::min(turns) * std::ranges::max(turns) < 0) return std::nullopt;
  for (int side = 0; side < 3; ++side) {
    // Sides that meet in a corner both have a turn of 0 when the line goes through it: turns of 0,
    // 1, 0 give corner 0, whereas 0, 1, 1 give the edge between corners 0 and 1.
    if (turns[side] == 0 && turns[PreviousCorner(side)] == 0) return Element(triangle, side, side);
  }
  for (int side = 0; side < 3; ++side) {
    if (turns[side] == 0) return Element(triangle, side, NextCorner(side));
  }
  return MeshEdge{0, triangle.number};
}

VKMMathPoint Crossing(const VKMMathPoint& from, const VKMMathPoint& to, const MeshTriangle& plane) {
  const auto& [a, b, c] = plane.points;
  const VKMMathVector normal = plane.Normal();
  const double rise = Dot(to - from, normal);
  // The rise divided by this is the sine of the angle to the plane times the sine of the
  // triangle's angle at a. At 30 degrees to a right-angled corner that is 0.5. It becomes small
  // when either angle does, and the ratio is then computed exactly.
  const double steepest = (to - from).Norm() * (b - a).Norm() * (c - a).Norm();
  const double ratio = std::abs(rise) > kGrazingSine * steepest
                           ? Dot(a - from, normal) / rise
                           : ExactCrossingRatio(from.ToArray(), to.ToArray(),
                                                {a.ToArray(), b.ToArray(), c.ToArray()});
  return Lerp(from, to, std::clamp(ratio, 0.0, 1.0));
}

/// Adds the points at which the outline of `own`, of the mesh `operand`, meets `other`.
void AddOutlinePoints(const MeshTriangle& own, const Sides& sides, int operand,
                      const MeshTriangle& other, TriangleContact& contact) {
  const auto add = [&](const MeshEdge& ownElement, const MeshEdge& otherElement,
                       const VKMMathPoint& position) {
    ContactPoint point{{ownElement, otherElement}, position};
    // The first operand's element comes first whichever outline is being walked. Without the swap,
    // a point found from both sides would not be recognised as known.
    if (operand == 1) std::swap(point.elements[0], point.elements[1]);
    const bool isKnown = contact.count > 0 && contact.points[0].elements == point.elements;
    if (!isKnown && contact.count < 2) contact.points[contact.count++] = point;
  };
  // There is such a corner, since Intersect has returned when the three signs are equal.
  const int offPlane = sides[0] != 0 ? 0 : sides[1] != 0 ? 1 : 2;
  for (int corner = 0; corner < 3; ++corner) {
    const int next = NextCorner(corner);
    const VKMMathPoint& point = own.points[corner];
    if (sides[corner] == 0) {
      // The line from a corner off the plane meets the plane at this corner, so it pierces the
      // other triangle just when the corner lies in it.
      if (const auto hit = Pierce(own.points[offPlane], point, other)) {
        add(Element(own, corner, corner), *hit, point);
      }
    } else if (sides[corner] == -sides[next]) {
      if (const auto hit = Pierce(point, own.points[next], other)) {
        const auto [low, high] = *hit;
        // At a vertex of the other triangle its stored position is taken, which keeps the point
        // free of rounding.
        add(Element(own, corner, next), *hit,
            low == high ? other.points[CornerOf(other.corners, low)]
                        : Crossing(point, own.points[next], other));
      }
    }
  }
}

}  // namespace

bool MeshTriangle::HasArea() const { return !AreCollinear(points[0], points[1], points[2]); }

bool HasFiniteTriangles(const TriangleStore& store) {
  const VertexSource& vertices = store.Vertices();
  for (int vertex = 1; vertex <= vertices.MaxVertexNumber(); ++vertex) {
    // A vertex without triangles may have any position.
    if (!vertices.VertexPosition(vertex).IsFinite() && store.IsVertexUsed(vertex)) return false;
  }
  return true;
}

TriangleContact Intersect(const MeshTriangle& first, const MeshTriangle& second) {
  TriangleContact contact;
  const Sides firstSides = SidesOf(first, second);
  if (AreEqual(firstSides)) {
    contact.isCoplanar = firstSides[0] == 0;
    return contact;
  }
  const Sides secondSides = SidesOf(second, first);
  // The first triangle is not in the plane of the second, so equal signs here mean that they are
  // apart.
  if (AreEqual(secondSides)) return contact;
  AddOutlinePoints(first, firstSides, 0, second, contact);
  AddOutlinePoints(second, secondSides, 1, first, contact);
  return contact;
}

}  // namespace vkm
