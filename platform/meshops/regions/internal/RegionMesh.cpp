/*
 * Turns chosen triangles of a store into a separate mesh whose order, winding and point numbers
 * follow the geometry, and tests its facets against forms. Of moves the positions into the mesh's
 * own frame, orders and winds the triangles, lays out points and facets, and last estimates noise
 * and tolerance, on which slivers, cut edges and the lean limit depend. Patches then grow across
 * neighbour links, which are cut at sharp edges. Visit and Add share one flood number, so patches
 * are built one at a time. Forms stay in the own frame until InWorld moves them back.
 */
#include "platform/meshops/regions/internal/RegionMesh.h"

#include <algorithm>
#include <numeric>

#include "platform/math/VKMTolerance.h"
#include "platform/meshops/recognition/FormFit.h"
#include "platform/meshops/recognition/LocalEstimates.h"
#include "platform/meshops/recognition/internal/Sampling.h"
#include "platform/poly/MeshElements.h"
#include "platform/poly/OwnOrder.h"
#include "platform/poly/TriangleStore.h"

namespace vkm {
namespace {

// With the full slack below, the limit reaches 35 + 25 = 60 degrees.
constexpr double kSharpAngle = 35 * VKMDegreeToRadian;
/// What noise can add to that.
constexpr double kMostSharpSlack = 25 * VKMDegreeToRadian;
// How far a facet may turn from a form that its corners lie on, before the slack for its size is
// added.
constexpr double kMostLean = 18 * VKMDegreeToRadian;
constexpr double kSliverAspect = 0.01;

// Bounds the work on large meshes, both for the pairs of facets and for the neighbourhoods from
// which noise is estimated.
constexpr size_t kNoisePlaces = 1000;
/// Lower than a recogniser's, since the few vertices beyond it are taken in afterwards.
constexpr double kDeviationsInTolerance = 4;
/// Of the diagonal: the floor of the tolerance on a mesh too small for the G0 resolution.
constexpr double kRelativeResolution = 1e-4;
/// Steps of the stored coordinates: float rounding, which the mesh's own frame does not show.
constexpr double kStepsInTolerance = 4;
constexpr double kRoundingInTolerance = 0.02;
// Keeps the noise above zero on an exact mesh. Four such deviations make 0.04 of the tolerance, so
// this floor does not raise the tolerance by itself.
constexpr double kLeastNoiseInTolerance = 0.01;
/// Pure noise lifts a fifth of the corners by less than half a deviation off the plane of the
/// triangle opposite. The factor leaves a margin.
constexpr size_t kFlatPairQuantile = 5;
// A lift of half a deviation gives a bound of one and a half deviations.
constexpr double kNoiseByLift = 3;
constexpr size_t kNormalSamples = 128;
std::vector<int> EvenIndices(int count, size_t limit) {
  std::vector<int> all(count);
  std::iota(all.begin(), all.end(), 0);
  return EvenSubset(all, limit);
}

/// A triangle by its number in the store, with its store vertices in the order of their places,
/// the least first.
struct StoreTriangle {
  int number;
  TriangleCorners corners;
};

/// Winds each connected piece like its first triangle, keeping every triangle's least corner
/// first, so that the winding follows the order of places and not the store's. `neighbours[t][k]`
/// lies across side k, from corner k to the next, and follows its triangle's turns.
void OrientFromFirst(std::vector<StoreTriangle>& triangles,
                     std::vector<std::array<int, 3>>& neighbours) {
  std::vector<bool> isDone(triangles.size());
  std::vector<int> front;
  // Exchanging corners 1 and 2 reverses the winding and leaves the least corner first. Side 1
  // keeps its two ends while sides 0 and 2 trade places, so their neighbours must be exchanged
  // too.
  const auto turn = [&](int triangle) {
    std::swap(triangles[triangle].corners[1], triangles[triangle].corners[2]);
    std::swap(neighbours[triangle][0], neighbours[triangle][2]);
  };
  for (size_t start = 0; start < triangles.size(); ++start) {
    if (isDone[start]) continue;
    isDone[start] = true;
    front.assign(1, static_cast<int>(start));
    for (size_t i = 0; i < front.size(); ++i) {
      const int triangle = front[i];
      for (int side = 0; side < 3; ++side) {
        const int next = neighbours[triangle][side];
        // A finished triangle is not turned again, so a surface that cannot be wound consistently,
        // such as a Moebius strip, keeps some sides in disagreement.
        if (next == RegionMesh::kNone || isDone[next]) continue;
        const TriangleCorners& corners = triangles[triangle].corners;
        const TriangleCorners& other = triangles[next].corners;
        const int from = corners[side];
        const int to = corners[NextCorner(side)];
        // Neighbours that agree run along their common side in opposite directions.
        const int corner = CornerOf(other, from);
        // Triangle 4, 7, 9 runs from 7 to 9 along its side 1. A neighbour 5, 7, 9 runs the same
        // way and becomes 5, 9, 7. This has to happen before the neighbour's own sides are
        // compared in a later step.
        if (corner >= 0 && other[NextCorner(corner)] == to) turn(next);
        isDone[next] = true;
        front.push_back(next);
      }
    }
  }
}

}  // namespace

// Invalid and repeated numbers are dropped, and an empty list gives an empty mesh. A vertex or a
// facet area that is not finite gives no mesh at all.
std::optional<RegionMesh> RegionMesh::Of(const TriangleStore& store, std::vector<int> numbers) {
  std::erase_if(numbers, [&](int number) { return !store.IsValid(number); });
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

  RegionMesh mesh;
  std::vector<int> vertices;
  for (const int number : numbers) {
    const TriangleCorners corners = store.Corners(number);
    vertices.insert(vertices.end(), corners.begin(), corners.end());
  }
  std::ranges::sort(vertices);
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  std::vector<VKMMathPoint> positions;
  for (const int vertex : vertices) {
    positions.push_back(store.Vertices().VertexPosition(vertex));
    if (!positions.back().IsFinite()) return std::nullopt;
  }
  // Measured before the positions are overwritten with own-frame coordinates, which no longer show
  // the stored rounding.
  mesh._coordinateStep = CoordinateStep(positions);
  if (!numbers.empty()) {
    const OwnFrame frame = FindOwnFrame(positions);
    mesh._fromWorld = frame.fromWorld;
    mesh._toWorld = frame.toWorld;
  }
  // Maps a store vertex to its rank in the sorted list, which is also its index in `positions`.
  // With vertices 3, 8 and 20, vertex 8 has place 1.
  std::vector<int> placeOf(store.Vertices().MaxVertexNumber() + 1, kNone);
  for (size_t i = 0; i < vertices.size(); ++i) {
    placeOf[vertices[i]] = static_cast<int>(i);
    positions[i] = mesh._fromWorld * positions[i];
  }

  // Triangles, their corners and their vertices follow the geometry, not the numbers, the
  // winding or the corner that is stored first.
  std::vector<TriangleCorners> onPlaces;
  onPlaces.reserve(numbers.size());
  for (const int number : numbers) {
    TriangleCorners& corners = onPlaces.emplace_back(store.Corners(number));
    for (int& corner : corners) corner = placeOf[corner];
  }
  using Entry = StoreTriangle;
  std::vector<Entry> entries;
  entries.reserve(numbers.size());
  // The index of a placed triangle counts along `onPlaces`, which runs parallel to `numbers`.
  // Corners return to store vertices because the store is asked for neighbours below.
  for (const PlacedTriangle& placed : OrderByPlace(positions, onPlaces)) {
    Entry& entry = entries.emplace_back(Entry{numbers[placed.index], {}});
    for (int k = 0; k < 3; ++k) entry.corners[k] = vertices[placed.corners[k]];
  }

  // A triangle's index is its position in `entries`, so that list must keep its order from here
  // on. Triangles that were not chosen stay at kNone, which makes a side towards them a border of
  // this mesh.
  std::vector<int> triangleIndices(store.MaxTriangleNumber() + 1, kNone);
  for (size_t i = 0; i < entries.size(); ++i) {
    triangleIndices[entries[i].number] = static_cast<int>(i);
    mesh._numbers.push_back(entries[i].number);
  }
  for (const Entry& entry : entries) {
    std::array<int, 3>& next = mesh._neighbours.emplace_back();
    for (int k = 0; k < 3; ++k) {
      next[k] = triangleIndices[store.NeighbourAcross(entry.number, entry.corners[k],
                                                      entry.corners[(k + 1) % 3])];
    }
  }
  // The winding has to be settled before points are numbered by first use and facets are built,
  // since both read the corners in turn.
  OrientFromFirst(entries, mesh._neighbours);

  std::vector<TriangleCorners> orientedCorners;
  orientedCorners.reserve(entries.size());
  for (const Entry& entry : entries) orientedCorners.push_back(entry.corners);
  const std::vector<int> pointIndices =
      NumbersByFirstUse(orientedCorners, static_cast<int>(placeOf.size()));
  mesh._points.resize(vertices.size());
  for (const int vertex : vertices) mesh._points[pointIndices[vertex]] = positions[placeOf[vertex]];
  for (const Entry& entry : entries) {
    std::array<int, 3>& corners = mesh._corners.emplace_back();
    for (int k = 0; k < 3; ++k) corners[k] = pointIndices[entry.corners[k]];
    mesh._facets.emplace_back(mesh._points[corners[0]], mesh._points[corners[1]],
                              mesh._points[corners[2]]);
    // Finite corners can still lie so far apart that the area overflows.
    if (!std::isfinite(mesh._facets.back().area)) return std::nullopt;
    const TriangleCorners stored = store.OrientedCorners(entry.number);
    // Compares the corner after the shared first one. Stored corners 5, 9, 2 match 2, 5, 9,
    // because 5 follows 2 in both, while 2, 9, 5 faces the other way.
    const int first = CornerOf(stored, entry.corners[0]);
    mesh._facesAsStored.push_back(stored[NextCorner(first)] == entry.corners[1]);
  }
  // Sorted by store number for the binary search in IndexOf.
  for (size_t i = 0; i < entries.size(); ++i) mesh._indices.emplace_back(mesh._numbers[i], i);
  std::ranges::sort(mesh._indices);
  mesh._triangleMarks.resize(mesh._numbers.size());
  mesh._pointMarks.resize(mesh._points.size());
  if (mesh.Size() > 0) mesh.EstimateTolerance();
  return mesh;
}

// Noise can be judged only within faces, yet finding their edges takes a noise level. A rough
// bound therefore makes a provisional cut, and the measured noise makes the final one. The mesh
// must have a point.
void RegionMesh::EstimateTolerance() {
  VKMMathPoint low = _points.front();
  VKMMathPoint high = low;
  for (const VKMMathPoint& point : _points) {
    low = ComponentMin(low, point);
    high = ComponentMax(high, point);
  }
  // The share of the diagonal caps both other terms: a mesh 0.5 across starts with at most
  // 0.00005. The value is needed already here, because the sliver test in CutSharpEdges reads it.
  _tolerance = std::min(
      kRelativeResolution * low.DistanceTo(high),
      std::max(VKMGetDefaultTolerance().GetResolution(), kStepsInTolerance * _coordinateStep));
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
  // A starting tolerance of 0.001 and a noise of 0.0004 give 0.0016, while a noise below 0.00025
  // leaves the tolerance as it was.
  _noise = std::max(std::min(EstimateNoiseIn(neighbourhoods), bound), leastNoise);
  _tolerance = std::max(_tolerance, kDeviationsInTolerance * _noise);
  // The provisional cut may have kept or removed other links, so the final one starts from the
  // full adjacency. It also sees the raised tolerance, under which more facets may count as
  // slivers.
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
      // For a small angle this is about the height of the narrower facet's far corner above the
      // other plane: 0.01 radians across a width of 2 gives 0.02.
      lifts.push_back(facet.normal.GetAngleTo(other.normal) * std::min(facet.width, other.width));
    }
  }
  // Without a pair the bound is zero, and the caller falls back on its least noise.
  if (lifts.empty()) return 0;
  // Twelve lifts give index 2, the third smallest; fewer than five give the smallest.
  const auto quantile = lifts.begin() + lifts.size() / kFlatPairQuantile;
  std::ranges::nth_element(lifts, quantile);
  return kNoiseByLift * *quantile;
}

// Removes links in place, so a later call with less slack cannot bring any back. The test weighs
// both facets alike, so a link is cut from both of its sides.
void RegionMesh::CutSharpEdges(double slackTolerance) {
  const double sharpCosine = std::cos(kSharpAngle);
  for (int triangle = 0; triangle < Size(); ++triangle) {
    const Facet& facet = _facets[triangle];
    for (int& next : _neighbours[triangle]) {
      // The normal of a sliver says little about the surface, so its links stay and a flood can
      // pass through it.
      if (next == kNone || IsSliver(triangle) || IsSliver(next)) continue;
      const Facet& other = _facets[next];
      const double cosine = Dot(facet.normal, other.normal);
      if (cosine >= sharpCosine) continue;
      const double slack = facet.Slack(slackTolerance) + other.Slack(slackTolerance);
      // Small facets tilt more under the same noise. At a turn of 50 degrees, a joint slack of 10
      // degrees cuts the link, since 50 exceeds 45, and one of 20 keeps it.
      if (cosine < std::cos(kSharpAngle + std::min(slack, kMostSharpSlack))) next = kNone;
    }
  }
}

// Follows the final tolerance. Where noise sets that to four deviations, this is 0.08 of the
// noise, so an exact fit remains a much stricter demand than a clean one.
double RegionMesh::Rounding() const { return kRoundingInTolerance * _tolerance; }

int RegionMesh::IndexOf(int number) const {
  // Indices start at zero, so the pair with zero sorts no later than the entry sought.
  const auto found = std::ranges::lower_bound(_indices, std::pair(number, 0));
  return found != _indices.end() && found->first == number ? found->second : kNone;
}

// Radii pass through unchanged, which relies on the motion being rigid. A form of another kind is
// returned unmoved.
VKMPolyGeometricForm RegionMesh::InWorld(const VKMPolyGeometricForm& form) const {
  const VKMMathTransformation& motion = _toWorld;
  VKMPolyGeometricForm moved;
  VKMMathPoint point, second;
  VKMMathVector axis;
  double radius = 0, secondRadius = 0;
  switch (form.GetType()) {
    case VKMPolyGeometricForm::Plane:
      form.GetPlaneParameters(point, axis);
      moved.SetPlane(motion * point, motion * axis);
      break;
    case VKMPolyGeometricForm::Cylinder:
      form.GetCylinderParameters(point, axis, radius);
      moved.SetCylinder(motion * point, motion * axis, radius);
      break;
    case VKMPolyGeometricForm::Cone:
      form.GetConeParameters(point, second, axis, radius, secondRadius);
      moved.SetCone(motion * point, motion * second, motion * axis, radius, secondRadius);
      break;
    case VKMPolyGeometricForm::Sphere:
      form.GetSphereParameters(point, radius);
      moved.SetSphere(motion * point, radius);
      break;
    case VKMPolyGeometricForm::Torus:
      form.GetTorusParameters(point, axis, radius, secondRadius);
      moved.SetTorus(motion * point, motion * axis, radius, secondRadius);
      break;
    default:
      moved = form;
  }
  return moved;
}

// Thin both in itself and for its length. Under a tolerance of 0.001, the limit is 0.001 for a
// length of 2 but 0.0005 for a length of 0.05.
bool RegionMesh::IsSliver(int triangle) const {
  const Facet& facet = _facets[triangle];
  return facet.width <= std::min(_tolerance, kSliverAspect * facet.length);
}

bool RegionMesh::Fits(int triangle, const VKMPolyGeometricForm& form, double tolerance) const {
  for (const int corner : _corners[triangle]) {
    // Written as a negation so that a distance that is not a number counts as a miss.
    if (!(std::abs(form.SignedDistance(_points[corner])) <= tolerance)) return false;
  }
  const Facet& facet = _facets[triangle];
  // The slack uses the mesh's tolerance and not the one passed in, so a caller that widens the
  // distance band does not admit steeper facets.
  return facet.AngleTo(form) <= kMostLean + facet.Slack(_tolerance);
}

// The distance test of Fits without the lean, for triangles whose normal should not decide.
bool RegionMesh::Holds(int triangle, const VKMPolyGeometricForm& form, double tolerance) const {
  return std::ranges::all_of(_corners[triangle], [&](int corner) {
    return std::abs(form.SignedDistance(_points[corner])) <= tolerance;
  });
}

// A sum serves as well as a mean for comparing forms, since each triangle has three corners.
double RegionMesh::Misfit(int triangle, const VKMPolyGeometricForm& form) const {
  double sum = 0;
  for (const int corner : _corners[triangle]) sum += Square(form.SignedDistance(_points[corner]));
  return sum;
}

// Returns true on the first visit in a flood, which lets callers test and mark in one condition.
// It should come last there, or rejected triangles are marked too.
bool RegionMesh::Visit(int triangle) {
  if (IsVisited(triangle)) return false;
  _triangleMarks[triangle] = _flood;
  return true;
}

// The caller ensures that a triangle is added once, or its area counts twice. Points are told
// apart by the flood number, so a second patch in the same flood would lack those that the first
// one took.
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

// Sorts instead of marking, so it leaves a running flood undisturbed. The points come in index
// order, not in the order of the triangles.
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
  // Slivers are dropped after sampling, so the result can hold fewer normals than the limit, or
  // none.
  for (const int triangle : EvenSubset(patch.triangles, kNormalSamples)) {
    const Facet& facet = _facets[triangle];
    if (!IsSliver(triangle)) normals.push_back({facet.center, facet.normal});
  }
  return normals;
}

}  // namespace vkm
