#include "platform/meshops/recognition/LocalEstimates.h"

#include <algorithm>
#include <cmath>

#include "platform/math/NearestPoints.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/recognition/internal/Sampling.h"
#include "platform/meshops/recognition/internal/SmallLeastSquares.h"
#include "platform/poly/OwnOrder.h"

namespace vkm {
namespace {

using Points = std::vector<VKMMathPoint>;

constexpr size_t kPlaces = 256;
constexpr size_t kNormalSupport = 3000;
constexpr int kNormalNeighbours = 12;
/// A neighbourhood that is narrower than this share of its length is a piece of one scan line.
constexpr double kLeastBreadth = 0.15;
constexpr double kLeastOffConic = 0.02;
constexpr double kMostDepth = 0.1;
constexpr int kMostNeighbours = 640;
constexpr double kDeviationsInTolerance = 6;
constexpr int kLocalUnknowns = 9;
/// The lower quartile of a deviation estimated with 11 degrees of freedom, over the true one.
constexpr double kLowerQuartileBias = 0.83;

Points Distinct(Points points) {
  std::erase_if(points, [](const VKMMathPoint& point) { return !point.IsFinite(); });
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

/// Points of one scan line, or of two, leave the surface beside them open.
bool SpansSurface(const Points& points) {
  const PrincipalAxes frame = FindPrincipalAxes(points);
  if (frame.spreads[1] <= kLeastBreadth * frame.spreads[0]) return false;
  // On a conic, such as an arc or a pair of lines, some quadratic function vanishes everywhere.
  constexpr int kTerms = 6;
  double moments[kTerms * kTerms] = {};
  for (const VKMMathPoint& point : points) {
    const double x = Dot(point - frame.center, frame.axes[0]) / frame.spreads[0];
    const double y = Dot(point - frame.center, frame.axes[1]) / frame.spreads[1];
    const double terms[kTerms] = {1, x, y, x * x, x * y, y * y};
    for (int i = 0; i < kTerms * kTerms; ++i) moments[i] += terms[i / kTerms] * terms[i % kTerms];
  }
  double values[kTerms];
  double vectors[kTerms * kTerms];
  dense::Diagonalize(kTerms, moments, values, vectors);
  return values[kTerms - 1] > kLeastOffConic * static_cast<double>(points.size());
}

bool IsShallow(const Points& points) {
  const PrincipalAxes frame = FindPrincipalAxes(points);
  return frame.spreads[2] <= kMostDepth * frame.spreads[1];
}

/// With `widens`, one that does not span the surface takes more points, while it stays shallow.
std::vector<Points> Neighbourhoods(const Points& points, int size, bool widens) {
  const NearestPoints search{std::span<const VKMMathPoint>(points)};
  std::vector<Points> neighbourhoods;
  for (const VKMMathPoint& place : EvenSubset(points, kPlaces)) {
    Points& near = neighbourhoods.emplace_back();
    for (int count = size; count <= kMostNeighbours; count *= 2) {
      Points wider;
      for (const auto& found : search.Nearest(place, count)) wider.push_back(points[found.index]);
      if (count > size && !IsShallow(wider)) break;
      near = std::move(wider);
      if (!widens || SpansSurface(near)) break;
    }
  }
  return neighbourhoods;
}

/// The scatter about a quadric. A paraboloid comes first; its heights then stand in for the true
/// ones in the other terms of the quadric, which thus cannot follow the noise.
double LocalDeviation(const Points& points) {
  using Fit = SmallLeastSquares<kLocalUnknowns>;
  const PrincipalAxes frame = FindPrincipalAxes(points);
  Fit::Row paraboloid{};
  const auto terms = [&](const VKMMathPoint& point) {
    const double x = Dot(point - frame.center, frame.axes[0]);
    const double y = Dot(point - frame.center, frame.axes[1]);
    const double z = Fit::Evaluate({1, x, y, x * x, x * y, y * y}, paraboloid);
    return Fit::Row{1, x, y, x * x, x * y, y * y, x * z, y * z, z * z};
  };
  const auto height = [&](const VKMMathPoint& point) {
    return Dot(point - frame.center, frame.axes[2]);
  };
  const auto solve = [&] {
    Fit fit;
    for (const VKMMathPoint& point : points) fit.Add(terms(point), height(point));
    return fit.Solve();
  };
  paraboloid = solve();
  const Fit::Row quadric = solve();
  double sum = 0;
  for (const VKMMathPoint& point : points) {
    sum += Square(Fit::Evaluate(terms(point), quadric) - height(point));
  }
  return std::sqrt(sum / static_cast<double>(points.size() - kLocalUnknowns));
}

}  // namespace

double EstimateNoiseIn(std::span<const Points> neighbourhoods) {
  std::vector<double> deviations;
  for (const Points& points : neighbourhoods) {
    if (std::ssize(points) < kNoiseNeighbours) continue;
    const double deviation = LocalDeviation(points);
    if (std::isfinite(deviation)) deviations.push_back(deviation);
  }
  if (deviations.empty()) return 0;
  // Edges and tight bends only ever add to a deviation, so the low ones are those to trust.
  const auto quartile = deviations.begin() + std::ssize(deviations) / 4;
  std::ranges::nth_element(deviations, quartile);
  return *quartile / kLowerQuartileBias;
}

double EstimateNoise(std::span<const VKMMathPoint> points) {
  const Points distinct = Distinct({points.begin(), points.end()});
  if (std::ssize(distinct) < 2 * kNoiseNeighbours) return 0;
  // The places where the noise is measured are taken in the order of the points' places in their
  // own frame, not in the world's: a turned copy is then measured at the same points.
  const OwnFrame frame = FindOwnFrame(distinct);
  Points own;
  for (const VKMMathPoint& point : distinct) own.push_back(frame.fromWorld * point);
  Points ordered;
  for (const int index : OrderPointsByPlace(own)) ordered.push_back(distinct[index]);
  return EstimateNoiseIn(Neighbourhoods(ordered, kNoiseNeighbours, true));
}

double EstimateNoise(std::span<const VKMMathPoint> points,
                     std::span<const std::array<int, 3>> triangles) {
  std::vector<std::vector<int>> trianglesAround(points.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    for (const int corner : triangles[i]) trianglesAround[corner].push_back(static_cast<int>(i));
  }
  std::vector<Points> neighbourhoods;
  for (const std::array<int, 3>& place : EvenSubset(triangles, kPlaces)) {
    std::vector<int> vertices{place[0]};
    for (size_t i = 0; i < vertices.size(); ++i) {
      for (const int triangle : trianglesAround[vertices[i]]) {
        if (std::ssize(vertices) >= kNoiseNeighbours) break;
        for (const int corner : triangles[triangle]) {
          if (std::ranges::count(vertices, corner) == 0) vertices.push_back(corner);
        }
      }
    }
    Points& near = neighbourhoods.emplace_back();
    for (const int vertex : vertices) near.push_back(points[vertex]);
  }
  // Unwelded triangles have no neighbours to ask.
  const double noise = EstimateNoiseIn(neighbourhoods);
  return noise > 0 ? noise : EstimateNoise(points);
}

double ToleranceForNoise(double noise) {
  return std::max(kDeviationsInTolerance * noise, VKMGetDefaultTolerance().GetResolution());
}

std::vector<NormalSample> EstimateNormals(std::span<const VKMMathPoint> points) {
  const Points support = Distinct(EvenSubset(points, kNormalSupport));
  std::vector<NormalSample> normals;
  if (std::ssize(support) <= kNormalNeighbours) return normals;
  for (const Points& near : Neighbourhoods(support, kNormalNeighbours, false)) {
    const PrincipalAxes frame = FindPrincipalAxes(near);
    if (frame.spreads[1] > kLeastBreadth * frame.spreads[0]) {
      normals.push_back({frame.center, frame.axes[2]});
    }
  }
  return normals;
}

}  // namespace vkm
