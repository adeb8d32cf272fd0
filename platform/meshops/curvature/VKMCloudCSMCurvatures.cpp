#include "platform/meshops/curvature/VKMCloudCSMCurvatures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/math/VKMMathConstants.h"
#include "platform/math/internal/DenseAlgebra.h"

namespace {

constexpr double kAnyRadius = std::numeric_limits<double>::infinity();
constexpr int kTermCount = 6;
/// The terms and the square of the height.
constexpr int kFitTermCount = kTermCount + 1;
constexpr int kQuadraticTermCount = 3;
/// A strip of two rows never determines a quadric, however far it is followed.
constexpr int kMostExtraRings = 3;
/// Bounds the variance of a coefficient, in units of that of the heights.
constexpr double kMostAmplification = 100;
/// Settles a curvature that the points leave open at zero.
constexpr double kDamping = 1e-9;
/// Of the cosine between a triangle's normal and the vertex's. A steeper triangle covers only a
/// sliver of the tangent plane: where the patch turns past its silhouette, as a sphere does at its
/// equator, the corners beyond the turn fall under such slivers with no other sheet there.
constexpr double kLeastCoverFacing = 0.5;
/// Of a vertex's least barycentric weight in a triangle that it lies over or under. Where a face
/// drops steeply from a crease, its vertices fall a rounding away from the crease in projection.
constexpr double kLeastCoverDepth = 0.05;
/// Heights and breadths below this share of the neighbourhood's length are rounding.
constexpr double kFlatness = 1e-10;

struct PrincipalCurvatures {
  double first = 0;
  double second = 0;
  VKMMathVector firstDirection;
  VKMMathVector secondDirection;
  bool isDetermined = true;
};

/// A tangent frame along the principal axes of the offsets, with their spread along each. Dividing
/// by the spreads keeps the fit well conditioned on elongated triangles.
struct TangentFrame {
  VKMMathVector along;
  VKMMathVector across;
  double length = 0;
  double breadth = 0;
  double height = 0;

  TangentFrame(std::span<const VKMMathVector> offsets, const VKMMathVector& normal) {
    const VKMMathVector first = normal.AnyPerpendicular();
    const VKMMathVector second = Cross(normal, first);
    double mixed = 0;
    double excess = 0;
    for (const VKMMathVector& offset : offsets) {
      mixed += 2 * Dot(offset, first) * Dot(offset, second);
      excess += vkm::Square(Dot(offset, first)) - vkm::Square(Dot(offset, second));
    }
    const double angle = std::atan2(mixed, excess) / 2;
    along = std::cos(angle) * first + std::sin(angle) * second;
    across = Cross(normal, along);
    for (const VKMMathVector& offset : offsets) {
      length = std::max(length, std::abs(Dot(offset, along)));
      breadth = std::max(breadth, std::abs(Dot(offset, across)));
      height = std::max(height, std::abs(Dot(offset, normal)));
    }
  }
};

/// Of the graph of a height over the frame, from its slopes and its second derivatives.
PrincipalCurvatures CurvaturesOfGraph(const TangentFrame& frame, const VKMMathVector& normal,
                                      std::array<double, 2> slope, std::array<double, 3> bend) {
  const VKMMathVector tilted = normal - slope[0] * frame.along - slope[1] * frame.across;
  const VKMMathVector first = (frame.along + slope[0] * normal).Normalized();
  const VKMMathVector second = Cross(tilted.Normalized(), first);
  const auto secondForm = [&](const VKMMathVector& a, const VKMMathVector& b) {
    const double alongA = Dot(a, frame.along), acrossA = Dot(a, frame.across);
    const double alongB = Dot(b, frame.along), acrossB = Dot(b, frame.across);
    return -(bend[0] * alongA * alongB + bend[1] * (alongA * acrossB + acrossA * alongB) +
             bend[2] * acrossA * acrossB) /
           tilted.Norm();
  };
  const double mean = (secondForm(first, first) + secondForm(second, second)) / 2;
  const double excess = secondForm(first, first) - mean;
  const double mixed = secondForm(first, second);
  const double spread = std::hypot(excess, mixed);
  const double angle = std::atan2(mixed, excess) / 2;
  return {mean + spread, mean - spread, std::cos(angle) * first + std::sin(angle) * second,
          std::cos(angle) * second - std::sin(angle) * first};
}

std::optional<PrincipalCurvatures> FitQuadric(std::span<const VKMMathVector> offsets,
                                              const VKMMathVector& normal) {
  const TangentFrame frame(offsets, normal);
  if (!(frame.breadth > kFlatness * frame.length)) return std::nullopt;
  const bool isFlat = frame.height <= kFlatness * frame.length;
  const bool isEnough = offsets.size() >= kTermCount;
  if (!isEnough && !isFlat) return std::nullopt;

  // The height also enters squared, as the implicit quadric h = q(u, v) + g h^2, which a sphere or
  // a cylinder across the normal satisfies exactly however far it is followed towards its equator.
  std::array<double, kFitTermCount * kFitTermCount> matrix{};
  std::array<double, kFitTermCount> right{};
  const double heightScale = isFlat ? 1 : frame.height;
  for (const VKMMathVector& offset : offsets) {
    const double u = Dot(offset, frame.along) / frame.length;
    const double v = Dot(offset, frame.across) / frame.breadth;
    const double height = isFlat ? 0 : Dot(offset, normal);
    const double lift = height / heightScale;
    const std::array<double, kFitTermCount> terms{u * u, u * v, v * v, u, v, 1, lift * lift};
    for (int i = 0; i < kFitTermCount; ++i) {
      for (int j = 0; j < kFitTermCount; ++j) matrix[i * kFitTermCount + j] += terms[i] * terms[j];
      right[i] += terms[i] * height;
    }
  }
  for (int i = 0; i < kQuadraticTermCount; ++i) matrix[i * kFitTermCount + i] += kDamping;
  matrix[kFitTermCount * kFitTermCount - 1] += kDamping;
  std::array<double, kFitTermCount * kFitTermCount> inverse;
  if (!vkm::dense::InvertPositiveDefinite(kFitTermCount, matrix.data(), inverse.data())) {
    return std::nullopt;
  }

  std::array<double, kFitTermCount> factors{};
  double amplification = 0;
  for (int i = 0; i < kFitTermCount; ++i) {
    for (int j = 0; j < kFitTermCount; ++j) factors[i] += inverse[i * kFitTermCount + j] * right[j];
    if (i < kTermCount) amplification = std::max(amplification, inverse[i * kFitTermCount + i]);
  }
  // Derivatives of the implicit height at the vertex, where it is nearly zero.
  const double squared = factors[6] / vkm::Square(heightScale);
  const double rise = 2 * squared * factors[5] - 1;
  const double slopeAlong = -(factors[3] / frame.length) / rise;
  const double slopeAcross = -(factors[4] / frame.breadth) / rise;
  PrincipalCurvatures found = CurvaturesOfGraph(
      frame, normal, {slopeAlong, slopeAcross},
      {-(2 * factors[0] / vkm::Square(frame.length) + 2 * squared * vkm::Square(slopeAlong)) / rise,
       -(factors[1] / (frame.length * frame.breadth) + 2 * squared * slopeAlong * slopeAcross) /
           rise,
       -(2 * factors[2] / vkm::Square(frame.breadth) + 2 * squared * vkm::Square(slopeAcross)) /
           rise});
  if (!std::isfinite(found.first - found.second)) return std::nullopt;
  found.isDetermined = amplification <= kMostAmplification;
  return found;
}

}  // namespace

int VKMCloudCSMCurvatures::GetCurvatures(int vertex, double radius, double& first, double& second,
                                         double* firstDirection, double* secondDirection) {
  if (!(radius > 0) || !std::isfinite(radius) || !Start(vertex)) return BadArgument;
  while (AddRing(radius)) {
  }
  return Fit(first, second, firstDirection, secondDirection);
}

int VKMCloudCSMCurvatures::GetCurvaturesOverRings(int vertex, int rings, double& first,
                                                  double& second, double* firstDirection,
                                                  double* secondDirection) {
  if (rings < 1 || !Start(vertex)) return BadArgument;
  while (rings-- > 0 && AddRing(kAnyRadius)) {
  }
  return Fit(first, second, firstDirection, secondDirection);
}

VKMMathPoint VKMCloudCSMCurvatures::PointOf(int vertex) const {
  double xyz[3] = {};
  _mesh->GetPoint(vertex, xyz);
  return VKMMathPoint(xyz);
}

bool VKMCloudCSMCurvatures::Start(int vertex) {
  if (!_mesh || vertex < 1) return false;
  _mesh->GetTrianglesAround(vertex, _around);
  _center = PointOf(vertex);
  if (_around.Size() == 0 || !_center.IsFinite()) return false;

  _normal = {};
  for (const int triangle : _around) {
    int corners[3] = {};
    bool isOriented = true;
    _mesh->GetTriangle(triangle, corners, isOriented);
    const VKMMathVector area =
        TriangleCross(PointOf(corners[0]), PointOf(corners[1]), PointOf(corners[2]));
    if (area.IsFinite()) _normal += isOriented ? area : -area;
  }
  _normal.Normalize();

  ++_stamp;
  Mark(vertex);
  _vertices.assign(1, vertex);
  _offsets.assign(1, {});
  _expandedCount = 0;
  _beyondRadius.clear();
  _patchTriangles.clear();
  return true;
}

/// Answers whether the vertex is new to this query.
bool VKMCloudCSMCurvatures::Mark(int vertex) {
  if (vertex < 1) return false;
  if (vertex >= std::ssize(_stamps)) _stamps.resize(std::max(vertex, _mesh->GetNbPoints()) + 1);
  return std::exchange(_stamps[vertex], _stamp) != _stamp;
}

void VKMCloudCSMCurvatures::MarkRim(int vertex) {
  if (vertex < 1) return;
  if (vertex >= std::ssize(_rimStamps)) {
    _rimStamps.resize(std::max(vertex, _mesh->GetNbPoints()) + 1);
  }
  _rimStamps[vertex] = _stamp;
}

/// Beyond a quarter turn from the vertex's normal, the surface folds back over its tangent plane.
bool VKMCloudCSMCurvatures::FacesAsTheVertex(const int corners[3], bool isOriented) const {
  const VKMMathVector area =
      TriangleCross(PointOf(corners[0]), PointOf(corners[1]), PointOf(corners[2]));
  return Dot(isOriented ? area : -area, _normal) > 0;
}

/// Answers whether the neighbourhood grew.
bool VKMCloudCSMCurvatures::AddRing(double radius) {
  const std::size_t count = _vertices.size();
  const auto offer = [&](int vertex) {
    const VKMMathVector offset = PointOf(vertex) - _center;
    if (!offset.IsFinite()) return;
    if (offset.SquareNorm() > radius * radius) {
      _beyondRadius.push_back(vertex);
    } else {
      _vertices.push_back(vertex);
      _offsets.push_back(offset);
    }
  };
  if (radius == kAnyRadius) std::ranges::for_each(std::exchange(_beyondRadius, {}), offer);
  for (; _expandedCount < count; ++_expandedCount) {
    _mesh->GetTrianglesAround(_vertices[_expandedCount], _around);
    for (const int triangle : _around) {
      int corners[3] = {};
      bool isOriented = true;
      _mesh->GetTriangle(triangle, corners, isOriented);
      if (!FacesAsTheVertex(corners, isOriented)) {
        for (const int corner : corners) MarkRim(corner);
        continue;
      }
      _patchTriangles.push_back(triangle);
      for (const int corner : corners) {
        if (Mark(corner)) offer(corner);
      }
    }
  }
  return _vertices.size() > count;
}

/// Where a triangle around the vertex faces away, the patch turns over at the vertex, and a scan's
/// irregular facets there may fold back a little without another sheet being there.
bool VKMCloudCSMCurvatures::IsWithinThePatch(int vertex) const {
  return vertex >= std::ssize(_rimStamps) || _rimStamps[vertex] != _stamp;
}

/// Some vertex amid the patch lies over or under a triangle of the patch that it is no corner
/// of and that faces nearly as the vertex does, as where a thin part wraps round or a ramp turns
/// over itself: the patch is then no height field over the tangent plane. The triangles are binned
/// in a grid of about one cell per triangle.
bool VKMCloudCSMCurvatures::IsCoveredTwice() const {
  const VKMMathVector first = _normal.AnyPerpendicular().Normalized();
  const VKMMathVector second = Cross(_normal, first);
  const auto flat = [&](int vertex) {
    const VKMMathVector offset = PointOf(vertex) - _center;
    return std::array{Dot(offset, first), Dot(offset, second)};
  };
  struct Flat {
    std::array<int, 3> corners;
    std::array<std::array<double, 2>, 3> points;
  };
  std::vector<Flat> triangles;
  std::vector<int> numbers = _patchTriangles;
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::array<double, 2> low{kAnyRadius, kAnyRadius}, high{-kAnyRadius, -kAnyRadius};
  for (const int triangle : numbers) {
    Flat entry;
    bool isOriented = true;
    _mesh->GetTriangle(triangle, entry.corners.data(), isOriented);
    const VKMMathVector area = TriangleCross(PointOf(entry.corners[0]), PointOf(entry.corners[1]),
                                             PointOf(entry.corners[2]));
    if (!(std::abs(Dot(area, _normal)) >= kLeastCoverFacing * area.Norm())) continue;
    for (int k = 0; k < 3; ++k) {
      entry.points[k] = flat(entry.corners[k]);
      for (int axis = 0; axis < 2; ++axis) {
        low[axis] = std::min(low[axis], entry.points[k][axis]);
        high[axis] = std::max(high[axis], entry.points[k][axis]);
      }
    }
    triangles.push_back(entry);
  }
  if (triangles.empty() || !std::isfinite(high[0] - low[0] + high[1] - low[1])) return false;

  const double width = high[0] - low[0], depth = high[1] - low[1];
  const double count = static_cast<double>(triangles.size());
  const double cellSide =
      std::max(std::sqrt(width * depth / count), std::max(width, depth) / count);
  if (!(cellSide > 0)) return false;
  const auto cellOf = [&](double coordinate, int axis) {
    return static_cast<std::size_t>((coordinate - low[axis]) / cellSide);
  };
  const std::size_t columns = cellOf(high[0], 0) + 1, rows = cellOf(high[1], 1) + 1;
  // The triangles of each cell, cell after cell, from the counts of each.
  std::vector<int> starts(columns * rows + 1);
  std::vector<int> binned;
  const auto forEachCell = [&](const Flat& triangle, const auto& visit) {
    const auto& points = triangle.points;
    const auto [left, right] = std::minmax({points[0][0], points[1][0], points[2][0]});
    const auto [bottom, top] = std::minmax({points[0][1], points[1][1], points[2][1]});
    for (std::size_t row = cellOf(bottom, 1); row <= cellOf(top, 1); ++row) {
      for (std::size_t column = cellOf(left, 0); column <= cellOf(right, 0); ++column) {
        visit(row * columns + column);
      }
    }
  };
  for (const Flat& triangle : triangles) {
    forEachCell(triangle, [&](std::size_t cell) { ++starts[cell + 1]; });
  }
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  binned.resize(starts.back());
  std::vector<int> filled(starts.begin(), starts.end() - 1);
  for (int index = 0; index < std::ssize(triangles); ++index) {
    forEachCell(triangles[index], [&](std::size_t cell) { binned[filled[cell]++] = index; });
  }
  for (const int vertex : _vertices) {
    if (!IsWithinThePatch(vertex)) continue;
    const std::array at = flat(vertex);
    if (!(at[0] >= low[0] && at[0] <= high[0] && at[1] >= low[1] && at[1] <= high[1])) continue;
    const std::size_t cell = cellOf(at[1], 1) * columns + cellOf(at[0], 0);
    for (const int index :
         std::span(binned).subspan(starts[cell], starts[cell + 1] - starts[cell])) {
      const Flat& triangle = triangles[index];
      if (std::ranges::find(triangle.corners, vertex) != triangle.corners.end()) continue;
      const auto turn = [&](int from, int to) {
        const auto& a = triangle.points[from];
        const auto& b = triangle.points[to];
        return (a[0] - at[0]) * (b[1] - at[1]) - (a[1] - at[1]) * (b[0] - at[0]);
      };
      // The sides' shares of the triangle's projected area are the vertex's barycentric weights.
      const double ab = turn(0, 1), bc = turn(1, 2), ca = turn(2, 0);
      const double sum = ab + bc + ca;
      if (std::min({ab / sum, bc / sum, ca / sum}) > kLeastCoverDepth) return true;
    }
  }
  return false;
}

int VKMCloudCSMCurvatures::Fit(double& first, double& second, double* firstDirection,
                               double* secondDirection) {
  if (_normal.IsZero()) return Undetermined;
  auto found = FitQuadric(_offsets, _normal);
  for (int ring = 0; ring < kMostExtraRings && !(found && found->isDetermined); ++ring) {
    if (!AddRing(kAnyRadius)) break;
    found = FitQuadric(_offsets, _normal);
  }
  if (!found || IsCoveredTwice()) return Undetermined;
  first = found->first;
  second = found->second;
  if (firstDirection) found->firstDirection.CopyTo(firstDirection);
  if (secondDirection) found->secondDirection.CopyTo(secondDirection);
  return Done;
}
