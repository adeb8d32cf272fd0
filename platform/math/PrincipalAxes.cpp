#include "platform/math/PrincipalAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/math/LeastRectangle.h"
#include "platform/math/Predicates.h"
#include "platform/math/Sense.h"
#include "platform/math/VKMMath3x3Matrix.h"
#include "platform/math/VKMMathPoint2D.h"

namespace vkm {
namespace {

/// A point with the mass that it stands for.
struct Sample {
  VKMMathPoint point;
  double mass = 1;
};

/// The axes of samples that `sampleAt` gives, from 0 to `count` - 1.
template <class SampleAt>
PrincipalAxes Analyse(std::size_t count, const SampleAt& sampleAt) {
  if (count == 0) return {};

  // Summing offsets keeps exact a coordinate that all the points share, and with it the normal of
  // an axis-aligned plane.
  const VKMMathPoint first = sampleAt(0).point;
  double total = sampleAt(0).mass;
  VKMMathVector offsets;
  for (std::size_t i = 1; i < count; ++i) {
    const Sample sample = sampleAt(i);
    total += sample.mass;
    offsets += sample.mass * (sample.point - first);
  }
  if (!(total > 0)) return {};
  const double share = 1.0 / total;
  PrincipalAxes result;
  result.center = first + offsets / total;
  if (!result.center.IsFinite()) return {};
  if (count == 1) return result;

  VKMMath3x3Matrix scatter(0);
  for (std::size_t i = 0; i < count; ++i) {
    const Sample sample = sampleAt(i);
    const VKMMathVector offset = sample.point - result.center;
    scatter += sample.mass * VKMMath3x3Matrix::OuterProduct(offset, offset);
  }
  int axisCount = 0;
  double eigenvalues[3];
  scatter.EigenVectors(axisCount, eigenvalues, result.axes.data());
  if (axisCount == 0) return {};

  // The root of an eigenvalue would give flat points a thickness of 1e-8 of their width, so the
  // spreads are measured on the points.
  std::array<double, 3> sums{};
  for (std::size_t i = 0; i < count; ++i) {
    const Sample sample = sampleAt(i);
    const VKMMathVector offset = sample.point - result.center;
    for (int axis = 0; axis < 3; ++axis) {
      sums[axis] += sample.mass * Square(Dot(offset, result.axes[axis]));
    }
  }
  // Eigenvalues that are equal but for rounding may have come in the other order.
  for (const int axis : {0, 1, 0}) {
    if (sums[axis] >= sums[axis + 1]) continue;
    std::swap(sums[axis], sums[axis + 1]);
    std::swap(result.axes[axis], result.axes[axis + 1]);
  }
  // The solver's signs follow the order and the rounding of the points. The first axis and the
  // normal take the canonical sense, and the second completes a right-handed frame.
  result.axes[0] = CanonicalSense(result.axes[0]);
  result.axes[2] = CanonicalSense(result.axes[2]);
  result.axes[1] = Cross(result.axes[2], result.axes[0]);
  for (int axis = 0; axis < 3; ++axis) result.spreads[axis] = std::sqrt(sums[axis] * share);
  result.isValid = true;
  return result;
}

template <class Real>
PrincipalAxes AnalyseCoordinates(int count, const Real* xyz) {
  if (count < 0 || !xyz) return {};
  return Analyse(count, [xyz](std::size_t i) { return Sample{VKMMathPoint(xyz + 3 * i)}; });
}

}  // namespace

PrincipalAxes FindPrincipalAxes(std::span<const VKMMathPoint> points) {
  return Analyse(points.size(), [points](std::size_t i) { return Sample{points[i]}; });
}

PrincipalAxes FindPrincipalAxesOfCurves(std::span<const std::vector<VKMMathPoint>> polylines) {
  // Simpson's rule is exact for the first and second moments of a segment: a sixth of its length
  // at each end and two thirds at its middle.
  std::vector<Sample> samples;
  for (const std::vector<VKMMathPoint>& polyline : polylines) {
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      const VKMMathPoint& start = polyline[i - 1];
      const VKMMathPoint& end = polyline[i];
      const double length = start.DistanceTo(end);
      samples.push_back({start, length / 6});
      samples.push_back({start + 0.5 * (end - start), 2 * length / 3});
      samples.push_back({end, length / 6});
    }
  }
  return Analyse(samples.size(), [&samples](std::size_t i) { return samples[i]; });
}

PrincipalAxes FindPrincipalAxes(int count, const float* xyz) {
  return AnalyseCoordinates(count, xyz);
}

PrincipalAxes FindPrincipalAxes(int count, const double* xyz) {
  return AnalyseCoordinates(count, xyz);
}

namespace {

/// Spreads closer than this share of the largest are equal but for rounding, and so are the axes
/// that the eigen-solver picks in their plane.
constexpr double kEqualSpreadShare = 1e-9;
/// Two boxes whose areas or volumes agree to this share are alike, and the one of shorter diagonal
/// is taken; so are two directions whose cosine is nearer 1.
constexpr double kAlikeShare = 1e-9;
/// The most directions, normals of the largest faces of the hull, tried as the first side of a box
/// when the points spread alike every way.
constexpr int kMostFirstSides = 24;

struct Extent {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  void Add(double along) {
    lowest = std::min(lowest, along);
    highest = std::max(highest, along);
  }
  double Length() const { return highest - lowest; }
};

double LengthAlong(std::span<const VKMMathPoint> points, const VKMMathPoint& center,
                   const VKMMathVector& direction) {
  Extent extent;
  for (const VKMMathPoint& point : points) extent.Add(Dot(point - center, direction));
  return extent.Length();
}

/// A box by its sides and their directions, the first two in a plane and the third its normal.
struct Box {
  std::array<VKMMathVector, 3> directions;
  std::array<double, 3> sides{};
  double Diagonal() const {
    return std::sqrt(Square(sides[0]) + Square(sides[1]) + Square(sides[2]));
  }
};

/// Whether `candidate`, of the given measure, is better than `best`, of its own.
bool IsSmaller(double candidate, double candidateDiagonal, double best, double bestDiagonal) {
  if (candidate < best * (1 - kAlikeShare)) return true;
  if (candidate > best * (1 + kAlikeShare)) return false;
  return candidateDiagonal < bestDiagonal;
}

/// The rectangle of least area that holds the points as projected on the plane of the orthonormal
/// `first` and `second`; the third side of the box is its extent along the plane's normal.
Box LeastBoxAbout(std::span<const VKMMathPoint> points, const VKMMathPoint& center,
                  const VKMMathVector& first, const VKMMathVector& second,
                  const VKMMathVector& normal) {
  std::vector<VKMMathPoint2D> flat;
  flat.reserve(points.size());
  for (const VKMMathPoint& point : points) {
    flat.emplace_back(Dot(point - center, first), Dot(point - center, second));
  }
  const LeastRectangle rectangle = FindLeastRectangle(flat);
  const VKMMathVector2D& along = rectangle.directions[0];
  const VKMMathVector direction = along[0] * first + along[1] * second;
  return {{direction, Cross(normal, direction), normal},
          {rectangle.extents[0], rectangle.extents[1], LengthAlong(points, center, normal)}};
}

/// A triangle of a convex hull, facing out.
struct HullFace {
  std::array<int, 3> corners;
  /// The face across each side, from the corner of the same place to the next.
  std::array<int, 3> across{-1, -1, -1};
  bool isGone = false;
};

/// The normals of the faces of the points' convex hull, largest first, and the points that are its
/// corners. Nothing when the points lie in a plane.
std::optional<std::pair<std::vector<VKMMathVector>, std::vector<VKMMathPoint>>> HullNormals(
    std::span<const VKMMathPoint> points) {
  const int count = static_cast<int>(points.size());
  if (count < 4) return std::nullopt;
  const auto farthestFrom = [&](const auto& distance) {
    int found = 0;
    for (int i = 1; i < count; ++i) {
      if (distance(points[i]) > distance(points[found])) found = i;
    }
    return found;
  };
  const int a = 0;
  const int b = farthestFrom([&](const VKMMathPoint& p) { return (p - points[a]).Norm(); });
  const VKMMathVector ab = points[b] - points[a];
  const int c =
      farthestFrom([&](const VKMMathPoint& p) { return Cross(ab, p - points[a]).Norm(); });
  const VKMMathVector up = Cross(ab, points[c] - points[a]);
  const int d =
      farthestFrom([&](const VKMMathPoint& p) { return std::abs(Dot(up, p - points[a])); });
  const int side = Orientation(points[a], points[b], points[c], points[d]);
  if (side == 0) return std::nullopt;
  std::vector<HullFace> faces;
  const auto addFace = [&](int p, int q, int r) { faces.push_back({{p, q, r}}); };
  // Faces turn so that the fourth point lies behind each.
  if (side < 0) {
    addFace(a, b, c), addFace(a, d, b), addFace(b, d, c), addFace(c, d, a);
  } else {
    addFace(a, c, b), addFace(a, b, d), addFace(b, c, d), addFace(c, a, d);
  }
  /// The side of `face` from `from` to `to`.
  const auto sideOf = [&](int face, int from, int to) {
    const auto& corners = faces[face].corners;
    for (int corner = 0; corner < 3; ++corner) {
      if (corners[corner] == from && corners[(corner + 1) % 3] == to) return corner;
    }
    return -1;
  };
  for (int face = 0; face < 4; ++face) {
    for (int corner = 0; corner < 3; ++corner) {
      const int from = faces[face].corners[corner], to = faces[face].corners[(corner + 1) % 3];
      for (int other = 0; other < 4; ++other) {
        if (sideOf(other, to, from) >= 0) faces[face].across[corner] = other;
      }
    }
  }
  const auto sees = [&](const HullFace& face, int point) {
    return Orientation(points[face.corners[0]], points[face.corners[1]], points[face.corners[2]],
                       points[point]) > 0;
  };
  // Each point waits on one face that it sees, and is added in turn: the faces it sees form one
  // patch round that face, which gives way to a cone from the point over the patch's rim. A point
  // that waited on a face of the patch sees, if anything, a face of the cone or one across the rim.
  std::vector<int> waitsOn(count, -1);
  std::vector<std::vector<int>> waiting(faces.size());
  for (int point = 0; point < count; ++point) {
    if (point == a || point == b || point == c || point == d) continue;
    for (int face = 0; face < 4; ++face) {
      if (sees(faces[face], point)) {
        waitsOn[point] = face;
        waiting[face].push_back(point);
        break;
      }
    }
  }
  // Points are added in an order shuffled by a fixed generator: in the order given, as along the
  // rows of a scan or the turns of a tessellated sphere, each point would see a long strip of the
  // hull, and the cost would grow with the square of the count.
  std::vector<int> order(count);
  for (int point = 0; point < count; ++point) order[point] = point;
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = count - 1; i > 0; --i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::swap(order[i], order[(state >> 33) % static_cast<std::uint64_t>(i + 1)]);
  }
  std::vector<int> seen;
  std::vector<bool> isSeen(faces.size(), false);
  std::vector<int> coneFrom(count,
                            -1);  // the new face whose first side starts at a point of the rim
  struct RimSide {
    int from, to, across;
  };
  std::vector<RimSide> rim;
  std::vector<int> candidates;
  for (const int point : order) {
    if (waitsOn[point] < 0) continue;
    seen.assign(1, waitsOn[point]);
    isSeen[waitsOn[point]] = true;
    for (std::size_t next = 0; next < seen.size(); ++next) {
      for (int corner = 0; corner < 3; ++corner) {
        const int across = faces[seen[next]].across[corner];
        if (!isSeen[across] && sees(faces[across], point)) {
          isSeen[across] = true;
          seen.push_back(across);
        }
      }
    }
    rim.clear();
    candidates.clear();
    for (const int face : seen) {
      const auto& corners = faces[face].corners;
      for (int corner = 0; corner < 3; ++corner) {
        const int from = corners[corner];
        const int to = corners[(corner + 1) % 3];
        const int across = faces[face].across[corner];
        if (!isSeen[across]) {
          rim.push_back({from, to, across});
          candidates.push_back(across);
        }
      }
      faces[face].isGone = true;
    }
    // The cone: each new face's first side is one of the rim, its second ends at the point.
    for (const auto& [from, to, across] : rim) {
      const int face = static_cast<int>(faces.size());
      candidates.push_back(face);
      addFace(from, to, point);
      faces[face].across[0] = across;
      faces[across].across[sideOf(across, to, from)] = face;
      coneFrom[from] = face;
    }
    for (const auto& [from, to, across] : rim) {
      const int face = coneFrom[from];
      const int next = coneFrom[to];
      faces[face].across[1] = next;
      faces[next].across[2] = face;
    }
    isSeen.resize(faces.size(), false);
    waiting.resize(faces.size());
    for (const int face : seen) {
      isSeen[face] = false;
      for (const int other : waiting[face]) {
        if (other == point || waitsOn[other] != face) continue;
        waitsOn[other] = -1;
        for (const int candidate : candidates) {
          if (!faces[candidate].isGone && sees(faces[candidate], other)) {
            waitsOn[other] = candidate;
            waiting[candidate].push_back(other);
            break;
          }
        }
      }
      waiting[face] = {};
    }
  }
  struct Facet {
    double area;
    VKMMathVector normal;
  };
  std::vector<Facet> facets;
  std::vector<bool> isCorner(points.size(), false);
  for (const HullFace& face : faces) {
    if (face.isGone) continue;
    const auto& [p, q, r] = face.corners;
    const VKMMathVector cross = Cross(points[q] - points[p], points[r] - points[p]);
    facets.push_back({cross.Norm(), cross.Normalized()});
    isCorner[p] = isCorner[q] = isCorner[r] = true;
  }
  std::ranges::stable_sort(facets, [](const Facet& x, const Facet& y) { return x.area > y.area; });
  // A sliver between points that are coplanar but for rounding has no normal to speak of.
  const double least = facets.empty() ? 0 : kAlikeShare * facets.front().area;
  std::vector<VKMMathVector> normals;
  for (const Facet& facet : facets) {
    if (std::ssize(normals) == kMostFirstSides || !(facet.area > least)) break;
    const bool isNew = std::ranges::none_of(normals, [&](const VKMMathVector& normal) {
      return std::abs(Dot(normal, facet.normal)) > 1 - kAlikeShare;
    });
    if (isNew) normals.push_back(facet.normal);
  }
  std::vector<VKMMathPoint> corners;
  for (int point = 0; point < count; ++point) {
    if (isCorner[point]) corners.push_back(points[point]);
  }
  return std::pair(std::move(normals), std::move(corners));
}

/// The sides of the box along the principal axes, in the order of its directions.
std::array<double, 3> SidesOfOwnBox(std::span<const VKMMathPoint> points) {
  const PrincipalAxes principal = FindPrincipalAxes(points);
  if (!principal.isValid) return {};
  const std::array<double, 3>& spreads = principal.spreads;
  const std::array<VKMMathVector, 3>& axes = principal.axes;
  const double tolerance = kEqualSpreadShare * spreads[0];
  const bool isFirstPairAlike = spreads[0] - spreads[1] <= tolerance;
  const bool isSecondPairAlike = spreads[1] - spreads[2] <= tolerance;
  if (isFirstPairAlike && isSecondPairAlike) {
    // Alike every way: the box of least volume over normals of the hull's largest faces.
    if (const auto hull = HullNormals(points)) {
      const auto& [normals, corners] = *hull;
      std::optional<Box> best;
      for (const VKMMathVector& normal : normals) {
        const VKMMathVector first = normal.AnyPerpendicular().Normalized();
        const Box box =
            LeastBoxAbout(corners, principal.center, first, Cross(normal, first), normal);
        const double volume = box.sides[0] * box.sides[1] * box.sides[2];
        if (!best ||
            IsSmaller(volume, box.Diagonal(), best->sides[0] * best->sides[1] * best->sides[2],
                      best->Diagonal())) {
          best = box;
        }
      }
      if (best) return best->sides;
    }
  }
  if (isFirstPairAlike) {
    return LeastBoxAbout(points, principal.center, axes[0], axes[1], axes[2]).sides;
  }
  if (isSecondPairAlike) {
    return LeastBoxAbout(points, principal.center, axes[1], axes[2], axes[0]).sides;
  }
  std::array<Extent, 3> extents;
  for (const VKMMathPoint& point : points) {
    for (int axis = 0; axis < 3; ++axis)
      extents[axis].Add(Dot(point - principal.center, axes[axis]));
  }
  return {extents[0].Length(), extents[1].Length(), extents[2].Length()};
}

}  // namespace

double DiagonalAlongPrincipalAxes(std::span<const VKMMathPoint> points) {
  const std::array<double, 3> sides = SidesOfOwnBox(points);
  return std::sqrt(Square(sides[0]) + Square(sides[1]) + Square(sides[2]));
}

std::array<double, 3> SidesAlongPrincipalAxes(std::span<const VKMMathPoint> points) {
  std::array<double, 3> sides = SidesOfOwnBox(points);
  std::ranges::sort(sides, std::greater{});
  return sides;
}

}  // namespace vkm
