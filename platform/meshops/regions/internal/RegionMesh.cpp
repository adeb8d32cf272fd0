#include "platform/meshops/regions/internal/RegionMesh.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/math/VKMTolerance.h"
#include "platform/meshops/recognition/LocalEstimates.h"
#include "platform/meshops/recognition/internal/Sampling.h"
#include "platform/poly/TriangleStore.h"

namespace vkm {
namespace {

constexpr double kSharpAngle = 35 * VKMDegreeToRadian;
/// What noise can add to that.
constexpr double kMostSharpSlack = 25 * VKMDegreeToRadian;
constexpr double kMostLean = 18 * VKMDegreeToRadian;
constexpr double kSliverAspect = 0.01;

constexpr size_t kNoisePlaces = 1000;
/// Lower than a recogniser's, since the few vertices beyond it are taken in afterwards.
constexpr double kDeviationsInTolerance = 4;
/// Of the diagonal: the floor of the tolerance on a mesh too small for the G0 resolution.
constexpr double kRelativeResolution = 1e-4;
constexpr double kRoundingInTolerance = 0.02;
constexpr double kLeastNoiseInTolerance = 0.01;
/// Pure noise lifts a fifth of the corners by less than half a deviation off the plane of the
/// triangle opposite. The factor leaves a margin.
constexpr size_t kFlatPairQuantile = 5;
constexpr double kNoiseByLift = 3;
constexpr size_t kNormalSamples = 128;

std::vector<int> EvenIndices(int count, size_t limit) {
  std::vector<int> all(count);
  std::iota(all.begin(), all.end(), 0);
  return EvenSubset(all, limit);
}

}  // namespace

std::optional<RegionMesh> RegionMesh::Of(const TriangleStore& store, std::vector<int> numbers) {
  std::erase_if(numbers, [&](int number) { return !store.IsValid(number); });
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

  RegionMesh mesh;
  mesh._numbers = std::move(numbers);
  std::vector<int> triangleIndices(store.MaxTriangleNumber() + 1, kNone);
  for (int i = 0; i < mesh.Size(); ++i) triangleIndices[mesh._numbers[i]] = i;
  std::vector<int> pointIndices(store.Vertices().MaxVertexNumber() + 1, kNone);
  for (const int number : mesh._numbers) {
    std::array<int, 3>& corners = mesh._corners.emplace_back(store.OrientedCorners(number));
    for (int& corner : corners) {
      int& index = pointIndices[corner];
      if (index == kNone) {
        index = static_cast<int>(mesh._points.size());
        if (!mesh._points.emplace_back(store.Vertices().VertexPosition(corner)).IsFinite()) {
          return std::nullopt;
        }
      }
      corner = index;
    }
    mesh._facets.emplace_back(mesh._points[corners[0]], mesh._points[corners[1]],
                              mesh._points[corners[2]]);
    if (!std::isfinite(mesh._facets.back().area)) return std::nullopt;
    for (int& next : mesh._neighbours.emplace_back(store.Neighbours(number))) {
      next = triangleIndices[next];
    }
  }
  mesh._triangleMarks.resize(mesh._numbers.size());
  mesh._pointMarks.resize(mesh._points.size());
  if (mesh.Size() > 0) mesh.EstimateTolerance();
  return mesh;
}

void RegionMesh::EstimateTolerance() {
  VKMMathPoint low = _points.front();
  VKMMathPoint high = low;
  for (const VKMMathPoint& point : _points) {
    low = ComponentMin(low, point);
    high = ComponentMax(high, point);
  }
  const double floatStep = std::numeric_limits<float>::epsilon() *
                           std::max(low.AsVector().Norm(), high.AsVector().Norm());
  _tolerance = std::min(kRelativeResolution * low.DistanceTo(high),
                        std::max(VKMGetDefaultTolerance().GetResolution(), 2 * floatStep));
  const double leastNoise = kLeastNoiseInTolerance * _tolerance;

  const double bound = NoiseBoundFromFlatPairs();
  _uncut = _neighbours;
  CutSharpEdges(bound);
  std::vector<std::vector<VKMMathPoint>> neighbourhoods;
  for (const int place : EvenIndices(Size(), kNoisePlaces)) {
    neighbourhoods.push_back(Flood(
                                 place, [](int) { return true; }, kNoiseNeighbours)
                                 .points);
  }
  _noise = std::max(std::min(EstimateNoiseIn(neighbourhoods), bound), leastNoise);
  _tolerance = std::max(_tolerance, kDeviationsInTolerance * _noise);
  _neighbours = _uncut;
  CutSharpEdges(_noise);
}

/// Most neighbourhoods of a coarse tessellation span several faces and look noisy. Its many flat
/// pairs of triangles show that they are not.
double RegionMesh::NoiseBoundFromFlatPairs() const {
  std::vector<double> lifts;
  for (const int triangle : EvenIndices(Size(), kNoisePlaces)) {
    const Facet& facet = _facets[triangle];
    for (const int next : _neighbours[triangle]) {
      if (next == kNone) continue;
      const Facet& other = _facets[next];
      lifts.push_back(facet.normal.GetAngleTo(other.normal) * std::min(facet.width, other.width));
    }
  }
  if (lifts.empty()) return 0;
  const auto quantile = lifts.begin() + lifts.size() / kFlatPairQuantile;
  std::ranges::nth_element(lifts, quantile);
  return kNoiseByLift * *quantile;
}

void RegionMesh::CutSharpEdges(double slackTolerance) {
  const double sharpCosine = std::cos(kSharpAngle);
  for (int triangle = 0; triangle < Size(); ++triangle) {
    const Facet& facet = _facets[triangle];
    for (int& next : _neighbours[triangle]) {
      if (next == kNone || IsSliver(triangle) || IsSliver(next)) continue;
      const Facet& other = _facets[next];
      const double cosine = Dot(facet.normal, other.normal);
      if (cosine >= sharpCosine) continue;
      const double slack = facet.Slack(slackTolerance) + other.Slack(slackTolerance);
      if (cosine < std::cos(kSharpAngle + std::min(slack, kMostSharpSlack))) next = kNone;
    }
  }
}

double RegionMesh::Rounding() const { return kRoundingInTolerance * _tolerance; }

int RegionMesh::IndexOf(int number) const {
  const auto found = std::ranges::lower_bound(_numbers, number);
  return found != _numbers.end() && *found == number ? static_cast<int>(found - _numbers.begin())
                                                     : kNone;
}

bool RegionMesh::IsSliver(int triangle) const {
  const Facet& facet = _facets[triangle];
  return facet.width <= std::min(_tolerance, kSliverAspect * facet.length);
}

bool RegionMesh::Fits(int triangle, const VKMPolyGeometricForm& form, double tolerance) const {
  for (const int corner : _corners[triangle]) {
    if (!(std::abs(form.SignedDistance(_points[corner])) <= tolerance)) return false;
  }
  const Facet& facet = _facets[triangle];
  return facet.AngleTo(form) <= kMostLean + facet.Slack(_tolerance);
}

bool RegionMesh::Holds(int triangle, const VKMPolyGeometricForm& form, double tolerance) const {
  return std::ranges::all_of(_corners[triangle], [&](int corner) {
    return std::abs(form.SignedDistance(_points[corner])) <= tolerance;
  });
}

double RegionMesh::Misfit(int triangle, const VKMPolyGeometricForm& form) const {
  double sum = 0;
  for (const int corner : _corners[triangle]) sum += Square(form.SignedDistance(_points[corner]));
  return sum;
}

bool RegionMesh::Visit(int triangle) {
  if (IsVisited(triangle)) return false;
  _triangleMarks[triangle] = _flood;
  return true;
}

void RegionMesh::Add(Patch& patch, int triangle) {
  patch.triangles.push_back(triangle);
  patch.area += _facets[triangle].area;
  for (const int corner : _corners[triangle]) {
    if (_pointMarks[corner] == _flood) continue;
    _pointMarks[corner] = _flood;
    patch.points.push_back(_points[corner]);
  }
}

Patch RegionMesh::PatchOf(std::span<const int> triangles) {
  BeginFlood();
  Patch patch;
  for (const int triangle : triangles) {
    if (Visit(triangle)) Add(patch, triangle);
  }
  return patch;
}

std::vector<VKMMathPoint> RegionMesh::VerticesOf(std::span<const int> triangles) const {
  std::vector<int> corners;
  corners.reserve(3 * triangles.size());
  for (const int triangle : triangles) {
    corners.insert(corners.end(), _corners[triangle].begin(), _corners[triangle].end());
  }
  std::ranges::sort(corners);
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  std::vector<VKMMathPoint> points;
  points.reserve(corners.size());
  for (const int corner : corners) points.push_back(_points[corner]);
  return points;
}

std::vector<NormalSample> RegionMesh::NormalsOf(const Patch& patch) const {
  std::vector<NormalSample> normals;
  for (const int triangle : EvenSubset(patch.triangles, kNormalSamples)) {
    const Facet& facet = _facets[triangle];
    if (!IsSliver(triangle)) normals.push_back({facet.center, facet.normal});
  }
  return normals;
}

}  // namespace vkm
