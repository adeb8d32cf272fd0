/*
 * Generates triangle meshes of simple shapes, edits them and measures them. Most shapes come from
 * two generators: a grid over a parametric surface, and a profile turned about the z axis. Both
 * pass their cells to one quadrilateral helper, which drops the triangles that collapse at a pole.
 * The winding follows from the direction of the grid or profile, so callers choose that direction
 * to make normals point outward. The topological checks all rest on one count of how often each
 * edge is used, and the distance and ray queries try every triangle in turn.
 */
#include "tests/support/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>

#include "platform/math/Simplex.h"
#include "platform/math/VKMMathTransformation.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace vkm::test {
namespace {

using Profile = std::vector<VKMMathPoint2D>;
using EdgeUses = std::map<std::pair<int, int>, int>;

constexpr double kPi = std::numbers::pi;

int AddPoint(IndexedMesh& mesh, const VKMMathPoint& point) {
  mesh.points.push_back(point);
  return static_cast<int>(mesh.points.size()) - 1;
}

/// Two triangles, or one when a side of the quadrilateral is a pole.
void AddQuad(IndexedMesh& mesh, int a, int b, int c, int d) {
  // At a pole two neighbouring corners have the same index. With a == b only {a, c, d} is left,
  // with c == d only {a, b, c}, and with both nothing.
  if (a != b) mesh.triangles.push_back({a, b, c});
  if (c != d) mesh.triangles.push_back({a, c, d});
}

/// The polyline through `corners`, with stretch i cut into `steps[i]` pieces; 0 leaves it out.
Profile Subdivided(const Profile& corners, const std::vector<int>& steps) {
  Profile profile;
  for (std::size_t stretch = 0; stretch < steps.size(); ++stretch) {
    if (steps[stretch] == 0 || corners[stretch] == corners[stretch + 1]) continue;
    // Later stretches skip step 0, because the stretch before has already added the corner they
    // share. Steps {2, 1} give 3 + 1 = 4 points. If the first stretch is left out, the next one
    // still adds its own start.
    for (int step = profile.empty() ? 0 : 1; step <= steps[stretch]; ++step) {
      profile.push_back(Lerp(corners[stretch], corners[stretch + 1], 1.0 * step / steps[stretch]));
    }
  }
  return profile;
}

IndexedMesh Icosahedron() {
  constexpr int kRing = 5;
  constexpr int kTop = 2 * kRing;
  constexpr int kBottom = kTop + 1;
  IndexedMesh mesh;
  // Ten points of radius 2 at heights 1 and -1 in turn, with even indices above. Like the two
  // poles added below, they lie at distance sqrt(5) from the origin, since 4 + 1 = 5.
  for (int index = 0; index < 2 * kRing; ++index) {
    const double angle = kPi * index / kRing;
    mesh.points.emplace_back(2 * std::cos(angle), 2 * std::sin(angle), index % 2 == 0 ? 1 : -1);
  }
  mesh.points.emplace_back(0, 0, std::sqrt(5.0));
  mesh.points.emplace_back(0, 0, -std::sqrt(5.0));
  for (int upper = 0; upper < 2 * kRing; upper += 2) {
    const int lower = upper + 1;
    // Wraps the ring: after the upper point 8 comes 0, and the lower point after 9 is 1.
    const int nextUpper = (upper + 2) % (2 * kRing);
    const int nextLower = nextUpper + 1;
    mesh.triangles.push_back({kTop, upper, nextUpper});
    mesh.triangles.push_back({upper, lower, nextUpper});
    mesh.triangles.push_back({nextUpper, lower, nextLower});
    mesh.triangles.push_back({kBottom, nextLower, lower});
  }
  return mesh;
}

IndexedMesh SplitInFour(const IndexedMesh& coarse) {
  IndexedMesh fine{coarse.points, {}};
  std::map<std::pair<int, int>, int> middles;
  const auto middle = [&](int a, int b) {
    // The key has the smaller index first, so both triangles on an edge find the same middle point
    // and the mesh stays closed. The 12 points and 30 edges of an icosahedron give 42 points.
    const auto [entry, isNew] = middles.try_emplace(std::minmax(a, b), 0);
    if (isNew) entry->second = AddPoint(fine, Midpoint(coarse.points[a], coarse.points[b]));
    return entry->second;
  };
  for (const auto& [a, b, c] : coarse.triangles) {
    const int ab = middle(a, b);
    const int bc = middle(b, c);
    const int ca = middle(c, a);
    // Three corner triangles and the middle one, all wound like the coarse triangle.
    fine.triangles.insert(fine.triangles.end(),
                          {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
  }
  return fine;
}

// Undirected, an edge counts the same whichever way it is run. For {0, 1, 2} and {2, 1, 3} the
// edge between 1 and 2 then has two uses; directed, (1, 2) and (2, 1) have one each.
EdgeUses CountEdgeUses(const IndexedMesh& mesh, bool isDirected = false) {
  EdgeUses uses;
  for (const std::array<int, 3>& triangle : mesh.triangles) {
    for (int corner = 0; corner < 3; ++corner) {
      const int from = triangle[corner];
      const int to = triangle[(corner + 1) % 3];
      ++uses[isDirected || from < to ? std::pair(from, to) : std::pair(to, from)];
    }
  }
  return uses;
}

int CountEdgesUsed(const EdgeUses& uses, int least, int most = std::numeric_limits<int>::max()) {
  return static_cast<int>(std::ranges::count_if(
      uses, [&](const auto& use) { return use.second >= least && use.second <= most; }));
}

std::array<VKMMathPoint, 3> CornersOf(const IndexedMesh& mesh, const std::array<int, 3>& triangle) {
  return {mesh.points[triangle[0]], mesh.points[triangle[1]], mesh.points[triangle[2]]};
}

double DistanceToTriangle(const std::array<VKMMathPoint, 3>& corners, const VKMMathPoint& point) {
  const VKMMathVector normal = TriangleNormal(corners[0], corners[1], corners[2]);
  // A triangle without area has no plane to measure from, so only its sides count.
  bool isOverInside = !normal.IsZero();
  double toSides = std::numeric_limits<double>::infinity();
  for (int corner = 0; corner < 3; ++corner) {
    const VKMMathVector side = corners[(corner + 1) % 3] - corners[corner];
    const VKMMathVector offset = point - corners[corner];
    // Where the foot of the point falls along the side, from 0 to 1 within it. A side without
    // length is treated as its first corner, which avoids a division by zero.
    const double ratio = side.IsZero() ? 0.0 : Dot(offset, side) / side.SquareNorm();
    toSides = std::min(toSides, (offset - std::clamp(ratio, 0.0, 1.0) * side).Norm());
    isOverInside = isOverInside && TripleProduct(normal, side, offset) > 0;
  }
  // The distance to the plane holds only when the foot is strictly inside all three sides, and
  // relies on a normal of unit length. Right over a side, the distance to that side is the same.
  return isOverInside ? std::abs(Dot(point - corners[0], normal)) : toSides;
}

}  // namespace

// Both counts must be positive, as they divide the parameters. Points go row by row, and nothing
// is merged, so a surface that closes on itself keeps a double row of points at its seam.
IndexedMesh ParametricMesh(int columns, int rows,
                           const std::function<VKMMathPoint(double, double)>& surface) {
  IndexedMesh mesh;
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      const int index = AddPoint(mesh, surface(1.0 * column / columns, 1.0 * row / rows));
      // The point in the same column one row back. With 2 columns, the point in row 1, column 1
      // has index 4 and `below` is 1, so the cell is 0, 1, 4, 3.
      const int below = index - (columns + 1);
      if (row > 0 && column > 0) AddQuad(mesh, below - 1, below, index, index - 1);
    }
  }
  return mesh;
}

IndexedMesh HeightFieldMesh(int columns, int rows, double width, double depth,
                            const std::function<double(double, double)>& height) {
  return ParametricMesh(columns, rows, [&](double u, double v) {
    return VKMMathPoint(u * width, v * depth, height(u * width, v * depth));
  });
}

IndexedMesh GridMesh(int columns, int rows, double step) {
  return ParametricMesh(columns, rows, [&](double u, double v) {
    // The product may miss a whole number by rounding, as 1.0 / 49 * 49 does. Rounding first gives
    // exact multiples of `step`.
    return VKMMathPoint(std::round(u * columns) * step, std::round(v * rows) * step, 0);
  });
}

// x of the profile is the radius and y the height. A profile that runs upward at a positive radius
// gets normals that point away from the axis; the opposite direction turns them inward.
IndexedMesh RevolvedMesh(const Profile& profile, int segments, bool isProfileClosed) {
  IndexedMesh mesh;
  std::vector<int> firstOfCircle;
  for (const VKMMathPoint2D& point : profile) {
    firstOfCircle.push_back(static_cast<int>(mesh.points.size()));
    // A point exactly on the axis becomes one shared vertex instead of a circle of equal ones. A
    // radius that is merely tiny still makes a full circle.
    for (int segment = 0; segment < (point.x == 0 ? 1 : segments); ++segment) {
      const double angle = 2 * kPi * segment / segments;
      mesh.points.emplace_back(point.x * std::cos(angle), point.x * std::sin(angle), point.y);
    }
  }
  const int circleCount = static_cast<int>(profile.size());
  const auto indexAt = [&](int circle, int segment) {
    // Takes the last circle back to the first, which matters only for a closed profile. The
    // segment wraps likewise, so there is no double row at the seam.
    circle %= circleCount;
    return firstOfCircle[circle] + (profile[circle].x == 0 ? 0 : segment % segments);
  };
  for (int circle = 0; circle < (isProfileClosed ? circleCount : circleCount - 1); ++circle) {
    for (int segment = 0; segment < segments; ++segment) {
      AddQuad(mesh, indexAt(circle, segment), indexAt(circle, segment + 1),
              indexAt(circle + 1, segment + 1), indexAt(circle + 1, segment));
    }
  }
  return mesh;
}

IndexedMesh SphereMesh(double radius, int segments, int bands) {
  return SphereCapMesh(radius, kPi, segments, bands);
}

IndexedMesh IcosphereMesh(double radius, int subdivisions) {
  IndexedMesh mesh = Icosahedron();
  // Level 0 only puts the icosahedron on the sphere. Each later level splits first and then pushes
  // the new middles out to the radius. Two subdivisions give 20 * 16 = 320 triangles.
  for (int level = 0; level <= subdivisions; ++level) {
    if (level > 0) mesh = SplitInFour(mesh);
    for (VKMMathPoint& point : mesh.points) {
      point = VKMMathPoint(radius * point.AsVector().Normalized());
    }
  }
  return mesh;
}

IndexedMesh SphereCapMesh(double radius, double polarAngle, int segments, int bands) {
  Profile profile;
  for (int band = bands; band >= 0; --band) {
    const double angle = polarAngle * (1.0 * band / bands);
    // The sine of the rounded pi is not quite zero, and RevolvedMesh looks for a radius of exactly
    // 0 to make a pole. The profile runs from the rim up to the top, which turns the normals
    // outward.
    profile.emplace_back(angle == kPi ? 0.0 : radius * std::sin(angle), radius * std::cos(angle));
  }
  return RevolvedMesh(profile, segments);
}

IndexedMesh TubeMesh(double radius, double height, int segments, int bands) {
  return ConeMesh(radius, radius, height, segments, bands);
}

IndexedMesh CylinderMesh(double radius, double height, int segments, int bands, int capRings) {
  return ConeMesh(radius, radius, height, segments, bands, capRings);
}

IndexedMesh ConeMesh(double baseRadius, double topRadius, double height, int segments, int bands,
                     int capRings) {
  // Bottom cap, side and top cap, from the lower axis point to the upper one. With `capRings` 0
  // the caps are left out and the ends stay open. With `topRadius` 0 the top cap has no length and
  // is skipped, and the side ends in a pole.
  const Profile outline = {{0, 0}, {baseRadius, 0}, {topRadius, height}, {0, height}};
  return RevolvedMesh(Subdivided(outline, {capRings, bands, capRings}), segments);
}

IndexedMesh TorusMesh(double majorRadius, double minorRadius, int segments, int minorSegments) {
  Profile profile;
  // Stops before the full turn, since the closed profile joins the last circle to the first
  // itself.
  for (int step = 0; step < minorSegments; ++step) {
    const double angle = 2 * kPi * step / minorSegments;
    profile.emplace_back(majorRadius + minorRadius * std::cos(angle),
                         minorRadius * std::sin(angle));
  }
  return RevolvedMesh(profile, segments, true);
}

IndexedMesh DiscMesh(double radius, int segments, int rings) {
  return AnnulusMesh(0.0, radius, segments, rings);
}

IndexedMesh AnnulusMesh(double innerRadius, double outerRadius, int segments, int rings) {
  // Runs inward so that the normals point along +z. An inner radius of 0 ends in a pole, which
  // makes a disc.
  return RevolvedMesh(Subdivided({{outerRadius, 0}, {innerRadius, 0}}, {rings}), segments);
}

IndexedMesh BoxMesh(const VKMMathPoint& low, const VKMMathPoint& high, int divisions) {
  IndexedMesh sides;
  for (int axis = 0; axis < 3; ++axis) {
    for (const bool isHigh : {false, true}) {
      // The two directions are ordered so that their cross product points out of the box. For axis
      // 0, the high side uses y then z, giving +x, and the low side z then y, giving -x.
      const int first = (axis + (isHigh ? 1 : 2)) % 3;
      const int second = 3 - axis - first;
      const IndexedMesh side = ParametricMesh(divisions, divisions, [&](double u, double v) {
        VKMMathPoint point = isHigh ? high : low;
        point[first] = Lerp(low, high, u)[first];
        point[second] = Lerp(low, high, v)[second];
        return point;
      });
      sides = Joined(std::move(sides), side);
    }
  }
  // Neighbouring sides compute their common edge with the same interpolation, so the points can be
  // matched. With one division, 24 points become 8.
  return Welded(sides);
}

IndexedMesh TetrahedronMesh(double size) {
  return {{{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {0, 0, size}},
          {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}};
}

IndexedMesh MoebiusMesh(double radius, double width, int segments) {
  IndexedMesh mesh;
  for (int segment = 0; segment < segments; ++segment) {
    const double angle = 2 * kPi * segment / segments;
    for (const double offset : {-width / 2, width / 2}) {
      const double reach = radius + offset * std::cos(angle / 2);
      mesh.points.emplace_back(reach * std::cos(angle), reach * std::sin(angle),
                               offset * std::sin(angle / 2));
    }
    const int first = 2 * segment;
    const bool isLast = segment == segments - 1;
    // Half a turn has swapped the two borders by the time the strip returns to its start, so the
    // last cell joins crosswise: to points 1 and 0 instead of 0 and 1.
    AddQuad(mesh, first, first + 1, isLast ? 0 : first + 3, isLast ? 1 : first + 2);
  }
  return mesh;
}

IndexedMesh Moved(IndexedMesh mesh, const VKMMathTransformation& motion) {
  for (VKMMathPoint& point : mesh.points) point = motion * point;
  return mesh;
}

IndexedMesh Moved(IndexedMesh mesh, const VKMMathVector& shift) {
  return Moved(std::move(mesh), VKMMathTransformation(shift));
}

IndexedMesh TurnedOver(IndexedMesh mesh) {
  for (std::array<int, 3>& triangle : mesh.triangles) std::swap(triangle[1], triangle[2]);
  return mesh;
}

IndexedMesh Joined(IndexedMesh first, const IndexedMesh& second) {
  // Taken before the points are appended, while it is still the index that the first point of
  // `second` will get.
  const int shift = static_cast<int>(first.points.size());
  first.points.insert(first.points.end(), second.points.begin(), second.points.end());
  for (const auto& [a, b, c] : second.triangles) {
    first.triangles.push_back({a + shift, b + shift, c + shift});
  }
  return first;
}

IndexedMesh Without(const IndexedMesh& mesh,
                    const std::function<bool(const VKMMathPoint&)>& isDropped) {
  std::vector<std::array<int, 3>> kept = mesh.triangles;
  std::erase_if(kept, [&](const std::array<int, 3>& triangle) {
    const auto [a, b, c] = CornersOf(mesh, triangle);
    // The centroid decides for the whole triangle, so none is cut and the new border follows
    // existing sides.
    return isDropped(Centroid(a, b, c));
  });
  return OnUsedPoints(mesh.points, std::move(kept));
}

IndexedMesh Welded(const IndexedMesh& mesh) {
  std::map<VKMMathPoint, int> firstAt;
  std::vector<std::array<int, 3>> triangles = mesh.triangles;
  for (std::array<int, 3>& triangle : triangles) {
    // emplace keeps the entry already there, so each later point equal to an earlier one takes the
    // index of the first. A triangle whose corners fall together is kept here.
    for (int& index : triangle) index = firstAt.emplace(mesh.points[index], index).first->second;
  }
  return OnUsedPoints(mesh.points, std::move(triangles));
}

IndexedMesh Unwelded(const IndexedMesh& mesh) {
  IndexedMesh soup{{}, mesh.triangles};
  for (std::array<int, 3>& triangle : soup.triangles) {
    // Each corner gets a point of its own, so n triangles have 3n points. AddPoint grows only the
    // points, which leaves the loop over the triangles valid.
    for (int& index : triangle) index = AddPoint(soup, mesh.points[index]);
  }
  return soup;
}

IndexedMesh ArraysOf(const VKMIPolyMesh& mesh) { return ToIndexedMesh(mesh.Store()); }

double Area(const IndexedMesh& mesh) {
  double area = 0.0;
  for (const auto& [a, b, c] : mesh.triangles) {
    area += TriangleArea(mesh.points[a], mesh.points[b], mesh.points[c]);
  }
  return area;
}

double Volume(const IndexedMesh& mesh) {
  double volume = 0.0;
  for (const std::array<int, 3>& triangle : mesh.triangles) {
    // Sums signed tetrahedra from one corner of the mesh, which keeps the terms small far from the
    // origin. Inward winding makes the result negative, and on an open mesh it depends on this
    // corner. Reading it inside the loop keeps an empty mesh from being indexed.
    const VKMMathPoint& apex = mesh.points[mesh.triangles[0][0]];
    const auto [a, b, c] = CornersOf(mesh, triangle);
    volume += TripleProduct(a - apex, b - apex, c - apex) / 6;
  }
  return volume;
}

int FreeEdgeCount(const IndexedMesh& mesh) { return CountEdgesUsed(CountEdgeUses(mesh), 1, 1); }

int NonManifoldEdgeCount(const IndexedMesh& mesh) { return CountEdgesUsed(CountEdgeUses(mesh), 3); }

// Vertices less edges plus triangles, leaving out points that no triangle uses. A box of 12
// triangles gives 8 - 18 + 12 = 2.
int EulerNumber(const IndexedMesh& mesh) {
  std::set<int> used;
  for (const auto& triangle : mesh.triangles) used.insert(triangle.begin(), triangle.end());
  return static_cast<int>(std::ssize(used) - std::ssize(CountEdgeUses(mesh)) +
                          std::ssize(mesh.triangles));
}

bool IsConsistentlyWound(const IndexedMesh& mesh) {
  // Neighbours wound alike run their common edge in opposite directions, so a directed edge met
  // twice shows a turned triangle, or more than two on the edge.
  return CountEdgesUsed(CountEdgeUses(mesh, true), 2) == 0;
}

double DistanceToMesh(const IndexedMesh& mesh, const VKMMathPoint& point) {
  // Remains infinite for a mesh without triangles.
  double distance = std::numeric_limits<double>::infinity();
  for (const std::array<int, 3>& triangle : mesh.triangles) {
    distance = std::min(distance, DistanceToTriangle(CornersOf(mesh, triangle), point));
  }
  return distance;
}

VKMMathPoint NearestOnMesh(const IndexedMesh& mesh, const VKMMathPoint& point) {
  // Without triangles the result is the point itself. On a tie the earlier triangle stays.
  SimplexPoint nearest{point, {}, std::numeric_limits<double>::infinity()};
  for (const std::array<int, 3>& triangle : mesh.triangles) {
    const auto [a, b, c] = CornersOf(mesh, triangle);
    const SimplexPoint foot = NearestPoint(Simplex(a, b, c), point);
    if (foot.squareDistance < nearest.squareDistance) nearest = foot;
  }
  return nearest.point;
}

std::optional<double> FirstHitAlong(const IndexedMesh& mesh, const VKMMathPoint& origin,
                                    const VKMMathVector& direction, double skipped) {
  std::optional<double> first;
  for (const std::array<int, 3>& triangle : mesh.triangles) {
    const auto [a, b, c] = CornersOf(mesh, triangle);
    const VKMMathVector side1 = b - a;
    const VKMMathVector side2 = c - a;
    const VKMMathVector across = Cross(direction, side2);
    const double determinant = Dot(side1, across);
    // The ray is parallel to the triangle's plane, or the triangle has no area. The sign is not
    // tested, so hits from either side count.
    if (determinant == 0) continue;
    const VKMMathVector offset = origin - a;
    const double u = Dot(offset, across) / determinant;
    const VKMMathVector up = Cross(offset, side1);
    const double v = Dot(direction, up) / determinant;
    // Hits exactly on a side or corner are kept.
    if (u < 0 || v < 0 || u + v > 1) continue;
    // Counted in lengths of `direction`, so it is a true distance only for a unit vector. From
    // (0.25, 0.25, 2) along (0, 0, -1) to the triangle (0,0,0), (1,0,0), (0,1,0), the determinant
    // is 1, u and v are 0.25, and this is 2.
    const double distance = Dot(side2, up) / determinant;
    // A hit at `skipped` itself is passed over too, so a ray that starts on the mesh can leave out
    // its own triangle with 0.
    if (distance > skipped && (!first || distance < *first)) first = distance;
  }
  return first;
}

}  // namespace vkm::test
