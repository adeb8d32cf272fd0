#include "VKMPolyMesh_FillHole.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

#include "meshedit/holes/BoundaryFlattening.h"
#include "meshedit/holes/ContourCap.h"
#include "meshedit/holes/Fairing.h"
#include "meshedit/holes/FlatMesh.h"
#include "meshedit/holes/LeastFoldTriangulation.h"
#include "meshedit/holes/PartialFill.h"
#include "meshedit/holes/Refinement.h"
#include "platform/math/VKMMathConstants.h"
#include "platform/poly/VKMPolyGeoUtil.h"
#include "platform/poly/VKMPolyMeshImpl.h"

using namespace vkm::holes;

namespace {

constexpr int kSmallestLoop = 3;
constexpr double kMeanEdgeStep = 0.0;
constexpr float kBridgeTangentRatio = 1.0F;
/// No patch has two neighbouring triangles, or a triangle and the mesh at its rim, whose normals
/// part by more than this.
constexpr double kFoldDegrees = VKMPolyMesh_FillHole::kFoldLimitDegrees;
/// The least-folding triangulation's inner edges are split until none is longer than this many
/// steps, with no more new points than the meshing of the plane makes.
constexpr double kSplitRatio = 1.5;
constexpr int kMostPatchPoints = 20000;
constexpr double kSmallestStepRatio = 0.25;

using Corners = std::array<int, 3>;

VKMMathVector NormalOf(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c) {
  return Cross(b - a, c - a);
}

/// Whether the triangle runs from one vertex to the other along one of its sides.
bool RunsAlong(const Corners& corners, int from, int to) {
  for (int corner = 0; corner < 3; ++corner) {
    if (corners[corner] == from && corners[(corner + 1) % 3] == to) return true;
  }
  return false;
}

/// The patch's triangles, on vertex numbers from 1.
std::vector<Corners> PatchTriangles(const VKMIPolyMesh& patch) {
  std::vector<Corners> triangles;
  for (const int triangle : patch.GetTriangles()) {
    const vkm::TriangleCorners corners = patch.GetTriangleVertices(triangle);
    triangles.push_back({corners[0], corners[1], corners[2]});
  }
  return triangles;
}

void AppendCoordinates(VKMRawColldouble& list, const VKMMathPoint& point) {
  for (const double coordinate : point.ToArray()) list.Append(coordinate);
}

/// Moves a flat contour to a place that depends on its shape alone: its centre at the origin, its
/// first point on the positive x axis, running anticlockwise.
void InStandardPlace(std::vector<VKMMathPoint2D>& contour) {
  VKMMathPoint2D centre;
  for (const VKMMathPoint2D& point : contour) {
    centre.x += point.x / static_cast<double>(contour.size());
    centre.y += point.y / static_cast<double>(contour.size());
  }
  const double angle = std::atan2(contour[0].y - centre.y, contour[0].x - centre.x);
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  double area = 0.0;
  for (std::size_t rank = 0; rank < contour.size(); ++rank) {
    const VKMMathPoint2D& from = contour[rank];
    const VKMMathPoint2D& to = contour[(rank + 1) % contour.size()];
    area += (from.x - centre.x) * (to.y - centre.y) - (to.x - centre.x) * (from.y - centre.y);
  }
  const double mirror = area < 0 ? -1.0 : 1.0;
  for (VKMMathPoint2D& point : contour) {
    const double x = point.x - centre.x;
    const double y = point.y - centre.y;
    point = VKMMathPoint2D(cosine * x + sine * y, mirror * (cosine * y - sine * x));
  }
}

/// Coordinates of the unit contour are multiples of this, a power of two.
constexpr double kUnitGrain = 0x1p-32;

double OnUnitGrain(double value) { return std::round(value / kUnitGrain) * kUnitGrain; }

/// A contour in standard place, shrunk so that its farthest point is 1 from the origin and rounded
/// to a grain far below any length of the fill; its lengths shrink by `scale`. The meshing of the
/// plane, whose spacing tests meet ties on regular contours, then sees the same numbers, to the
/// last bit, however the mesh was turned, moved or scaled.
struct UnitContour {
  std::vector<VKMMathPoint2D> points;
  double scale = 1.0;

  double Length(double length) const {
    return std::isfinite(length) ? OnUnitGrain(length / scale) : length;
  }
};

UnitContour OnUnitScale(std::span<const VKMMathPoint2D> contour) {
  double reach = 0.0;
  for (const VKMMathPoint2D& point : contour) reach = std::max(reach, point.AsVector().Norm());
  UnitContour unit;
  unit.scale = reach > 0 ? reach : 1.0;
  for (const VKMMathPoint2D& point : contour) {
    unit.points.emplace_back(OnUnitGrain(point.x / unit.scale), OnUnitGrain(point.y / unit.scale));
  }
  return unit;
}

}  // namespace

struct VKMPolyMesh_FillHole::Boundary {
  std::vector<VKMMathPoint> points;
  /// Their signs do not matter. They may stop short of the points.
  std::vector<VKMMathVector> normals;
};

VKMPolyMesh_FillHole::~VKMPolyMesh_FillHole() = default;

void VKMPolyMesh_FillHole::SetPtsInsertionParameters(int option, double step) {
  _settings.insertionOption = option;
  _settings.step = step;
}

void VKMPolyMesh_FillHole::GetVertices_Hole(VKMRawColldouble& first,
                                            VKMRawColldouble& second) const {
  first.RemoveAll();
  second.RemoveAll();
}

void VKMPolyMesh_FillHole::FinTraitementTrou() {
  _patch.Reset();
  _flatPositions.RemoveAll();
  _liftedPositions.RemoveAll();
  _liftedVertices.RemoveAll();
}

namespace {

std::vector<int> Identity(int count) {
  std::vector<int> ranks(count);
  std::iota(ranks.begin(), ranks.end(), 0);
  return ranks;
}

/// Two distances, or two squared distances, that differ by less than this share of the largest are
/// taken as equal, so that a turn or a move of the mesh cannot swap them.
constexpr double kSameDistance = 1e-9;
/// How many roundings at the loop's largest coordinate a position may carry, from where it was
/// made or moved.
constexpr double kRoundingSpan = 4;
/// Two sums of cosines that differ by less than this are taken as equal.
constexpr double kSameSlope = 1e-9;

/// How far rounding may have moved each of these points: `kRoundingSpan` roundings at their largest
/// coordinate.
double RoundingShift(std::span<const VKMMathPoint> points) {
  double reach = 0;
  for (const VKMMathPoint& point : points) {
    for (int c = 0; c < 3; ++c) reach = std::max(reach, std::abs(point[c]));
  }
  return kRoundingSpan * std::numeric_limits<double>::epsilon() * reach;
}

/// The unit normal of the area that a closed loop encloses, from its vector area about its centre;
/// zero for a loop that encloses none.
VKMMathVector EnclosedNormal(std::span<const VKMMathPoint> points) {
  const int n = static_cast<int>(points.size());
  VKMMathVector sum;
  for (const VKMMathPoint& point : points) sum += point.AsVector();
  const VKMMathPoint centre(sum / std::max(n, 1));
  VKMMathVector enclosed;
  for (int rank = 0; rank < n; ++rank) {
    enclosed += Cross(points[rank] - centre, points[(rank + 1) % n] - centre);
  }
  if (!enclosed.IsZero()) enclosed.Normalize();
  return enclosed;
}

/// Whether a chain, open between its last vertex and its first, is filled from its last end: the
/// end whose edges, read inwards, are shorter at the first pair that tells them apart. The bridge
/// that closes the chain is built from the end that this chooses, so the patch does not follow the
/// direction in which the caller lists the chain. A chain whose edges read alike from both ends, as
/// a symmetric one, keeps the caller's direction.
bool IsFilledFromItsLastEnd(std::span<const VKMMathPoint> chain) {
  std::vector<double> lengths;
  for (std::size_t rank = 0; rank + 1 < chain.size(); ++rank) {
    lengths.push_back(chain[rank].DistanceTo(chain[rank + 1]));
  }
  // A length between points rounded by `shift` moves by up to twice that; two such lengths part
  // by twice more.
  const double shift = RoundingShift(chain);
  const double longest = lengths.empty() ? 0 : std::ranges::max(lengths);
  const double level = kSameDistance * longest + 4 * shift;
  for (std::size_t rank = 0; 2 * rank + 1 < lengths.size(); ++rank) {
    const double fromFirst = lengths[rank];
    const double fromLast = lengths[lengths.size() - 1 - rank];
    if (std::abs(fromFirst - fromLast) > level) return fromLast < fromFirst;
  }
  return false;
}

}  // namespace

/// The loop from the vertex farthest from its centre, towards the neighbour that is farther from
/// it, or the neighbour's neighbour if they are level, and so on: ranks of the caller's loop from
/// 0. Where distances are level, as on a round hole, the slope of the mesh at the rim decides: the
/// vertex whose two rim triangles lie flattest on the loop's plane, their normals closest to its
/// normal. Where neither can choose, as on a flat rim or a symmetric hole in a symmetric surface,
/// the lower vertex number does.
std::vector<int> VKMPolyMesh_FillHole::CanonicalOrder(const VKMRawCollint& loop) const {
  const int n = loop.Size();
  std::vector<VKMMathPoint> points;
  for (const int vertex : loop) points.push_back(_mesh->GetVertexPosition(vertex));
  // Measured about the loop's first vertex, so that the centre keeps the digits of a small hole
  // far from the origin; what is left is the rounding of the positions themselves.
  std::vector<VKMMathVector> offsets;
  VKMMathVector sum;
  for (const VKMMathPoint& point : points) {
    offsets.push_back(point - points.front());
    sum += offsets.back();
  }
  const VKMMathVector centre = sum / n;
  std::vector<double> distance;
  for (const VKMMathVector& offset : offsets) distance.push_back((offset - centre).SquareNorm());
  const double farthest = std::ranges::max(distance);
  // A point rounded by `shift` moves its squared distance by up to 2 r shift; two such distances
  // part by twice that.
  const double shift = RoundingShift(points);
  const double level = kSameDistance * farthest + 4 * std::sqrt(farthest) * shift;

  // For each vertex, the sum of the cosines between the loop's normal and the rim normals of its
  // two edges, 2 where the mesh lies in the loop's plane. Both vectors turn over with the loop's
  // direction, so their dot product does not. A normal of a triangle whose corners are rounded by
  // `shift` turns by about `shift` over its shortest side.
  std::vector<double> flatness(n, 0.0);
  std::vector<VKMMathPoint> around;
  for (const VKMMathVector& offset : offsets) around.emplace_back(offset);
  const VKMMathVector enclosed = EnclosedNormal(around);
  double shortest = VKMMathInfinite;
  if (!enclosed.IsZero()) {
    const std::vector<VKMMathVector> rim = RimNormals(loop);
    for (int rank = 0; rank < n; ++rank) {
      shortest = std::min(shortest, (offsets[(rank + 1) % n] - offsets[rank]).Norm());
      if (rim[rank].IsZero()) continue;
      const double cosine = Dot(enclosed, rim[rank].Normalized());
      flatness[rank] += cosine;
      flatness[(rank + 1) % n] += cosine;
    }
  }
  const double sameSlope = kSameSlope + 8 * shift / std::max(shortest, 1e-300);

  // Ranks whose squared distance is within `level` of the farthest, then the flattest of those.
  std::vector<int> candidates;
  for (int rank = 0; rank < n; ++rank) {
    if (distance[rank] >= farthest - level) candidates.push_back(rank);
  }
  double flattest = -VKMMathInfinite;
  for (const int rank : candidates) flattest = std::max(flattest, flatness[rank]);
  int start = -1;
  for (const int rank : candidates) {
    if (flatness[rank] < flattest - sameSlope) continue;
    if (start < 0 || loop[rank + 1] < loop[start + 1]) start = rank;
  }
  const auto vertexAt = [&](int offset) { return loop[(start + offset + n) % n + 1]; };
  int step = vertexAt(1) < vertexAt(-1) ? 1 : -1;
  const auto decides = [&](const std::vector<double>& key, double margin) {
    for (int offset = 1; 2 * offset < n; ++offset) {
      const double ahead = key[(start + offset) % n];
      const double behind = key[(start - offset + n) % n];
      if (std::abs(ahead - behind) <= margin) continue;
      step = ahead > behind ? 1 : -1;
      return true;
    }
    return false;
  };
  if (!decides(distance, level)) decides(flatness, sameSlope);
  std::vector<int> order;
  for (int offset = 0; offset < n; ++offset) order.push_back((start + step * offset + n) % n);
  return order;
}

/// For each edge of the loop, the normal of the mesh's triangle there, turned to agree with a
/// patch triangle that runs along the edge in the loop's direction; zero where there is none.
std::vector<VKMMathVector> VKMPolyMesh_FillHole::RimNormals(const VKMRawCollint& loop) const {
  std::vector<VKMMathVector> normals;
  for (int rank = 1; rank <= loop.Size(); ++rank) {
    const int from = loop[rank];
    const int to = loop[rank % loop.Size() + 1];
    const std::vector<int> beyond = _mesh->GetBarTriangles(from, to);
    VKMMathVector& normal = normals.emplace_back();
    if (beyond.size() != 1) continue;
    const vkm::TriangleCorners corners = _mesh->Store().OrientedCorners(beyond[0]);
    normal = _mesh->Store().TriangleNormal(beyond[0]);
    if (RunsAlong({corners[0], corners[1], corners[2]}, from, to)) normal = -normal;
  }
  return normals;
}

/// A patch over a zone's outer border would lie back on the zone: the rim's triangles, turned to
/// agree with the patch, face away from the area that the loop encloses. Their mean cosine with it,
/// weighted by the edges' lengths, tells.
bool VKMPolyMesh_FillHole::IsOuterBorder(std::span<const VKMMathPoint> points,
                                         std::span<const VKMMathVector> rimNormals) {
  const int n = static_cast<int>(points.size());
  const VKMMathVector enclosed = EnclosedNormal(points);
  if (enclosed.IsZero()) return false;
  double cosines = 0.0;
  double length = 0.0;
  for (int rank = 0; rank < n; ++rank) {
    if (rimNormals[rank].IsZero()) continue;
    const double edge = points[rank].DistanceTo(points[(rank + 1) % n]);
    cosines += edge * Dot(enclosed, rimNormals[rank].Normalized());
    length += edge;
  }
  return length > 0 && cosines < std::cos(kFoldDegrees * VKMDegreeToRadian) * length;
}

/// Turns the patch over where most of its rim edges run along the mesh's oriented triangles there
/// in the same direction, so that it continues the oriented mesh.
void VKMPolyMesh_FillHole::WindLikeTheMesh(const VKMRawCollint& loop) {
  const int n = loop.Size();
  int agreeing = 0;
  int opposing = 0;
  for (const int triangle : _patch->GetTriangles()) {
    const vkm::TriangleCorners corners = _patch->GetTriangleVertices(triangle);
    for (int corner = 0; corner < 3; ++corner) {
      const int from = corners[corner];
      const int to = corners[(corner + 1) % 3];
      if (from > n || to > n || (to != from % n + 1 && from != to % n + 1)) continue;
      const std::vector<int> beyond = _mesh->GetBarTriangles(loop[from], loop[to]);
      if (beyond.size() != 1) continue;
      const vkm::TriangleCorners meshCorners = _mesh->Store().OrientedCorners(beyond[0]);
      const bool meshRunsAlong =
          RunsAlong({meshCorners[0], meshCorners[1], meshCorners[2]}, loop[from], loop[to]);
      ++(meshRunsAlong ? opposing : agreeing);
    }
  }
  if (opposing <= agreeing) return;
  vkm::IndexedMesh arrays = vkm::ToIndexedMesh(_patch->Store());
  for (auto& corners : arrays.triangles) std::swap(corners[1], corners[2]);
  _patch = vkm::MakePolyMesh(arrays);
}

/// Gives vertices 1 to n of the patch, and the loop's parameters, the caller's order.
void VKMPolyMesh_FillHole::InCallerOrder(const std::vector<int>& order) {
  if (std::ranges::equal(order, Identity(static_cast<int>(order.size())))) return;
  const int n = static_cast<int>(order.size());
  vkm::IndexedMesh arrays = vkm::ToIndexedMesh(_patch->Store());
  std::vector<int> numberOf(arrays.points.size());
  std::iota(numberOf.begin(), numberOf.end(), 0);
  std::vector<VKMMathPoint> points = arrays.points;
  for (int rank = 0; rank < n; ++rank) {
    numberOf[rank] = order[rank];
    points[order[rank]] = arrays.points[rank];
  }
  for (auto& corners : arrays.triangles) {
    for (int& corner : corners) corner = numberOf[corner];
  }
  arrays.points = std::move(points);
  _patch = vkm::MakePolyMesh(arrays);
  if (_boundaryParameters.Size() == 2 * n) {
    VKMRawColldouble parameters = _boundaryParameters;
    for (int rank = 0; rank < n; ++rank) {
      parameters[2 * order[rank] + 1] = _boundaryParameters[2 * rank + 1];
      parameters[2 * order[rank] + 2] = _boundaryParameters[2 * rank + 2];
    }
    _boundaryParameters = std::move(parameters);
  }
}

HRESULT VKMPolyMesh_FillHole::FillHole(VKMRawCollint loop) {
  if (!_mesh) return Fail(kNoMesh);
  if (!loop.IsEmpty() && loop[loop.Size()] == loop[1]) loop.RemovePosition(loop.Size());
  FinTraitementTrou();
  if (loop.Size() < kSmallestLoop) return Fail(kNoContourMesh);
  const int n = loop.Size();
  for (const int vertex : loop) {
    if (!_mesh->IsVertexValid(vertex)) return Fail(kNoFirstRing);
  }
  for (const int vertex : loop) {
    if (!_mesh->GetVertexPosition(vertex).IsFinite()) return Fail(kNoFlattening);
  }

  // A chain may end where no edge closes it, but a patch on an inner edge would be a third sheet.
  std::vector<int> openings;  // ranks from 0 of the loop's edges that the mesh does not have
  for (int rank = 1; rank <= loop.Size(); ++rank) {
    const std::size_t triangles =
        _mesh->GetBarTriangles(loop[rank], loop[rank % loop.Size() + 1]).size();
    if (triangles > 1) return Fail(kReusesMesh);
    if (triangles == 0) openings.push_back(rank - 1);
  }
  // Only a loop of border edges that passes each vertex once is a hole of its own.
  std::vector<int> sorted(loop.begin(), loop.end());
  std::ranges::sort(sorted);
  const bool isHole = openings.empty() && std::ranges::adjacent_find(sorted) == sorted.end();
  // The patch is a function of the hole: a closed loop is filled from a start and in a direction
  // that its positions choose, and given back in the caller's order. A chain starts at one of its
  // ends, since they are where it is open, and its edges choose which.
  std::vector<int> order = Identity(loop.Size());
  if (isHole) order = CanonicalOrder(loop);
  if (openings.size() == 1) {
    std::ranges::rotate(order, order.begin() + (openings[0] + 1) % n);
    std::vector<VKMMathPoint> chain;
    for (const int rank : order) chain.push_back(_mesh->GetVertexPosition(loop[rank + 1]));
    if (IsFilledFromItsLastEnd(chain)) std::ranges::reverse(order);
  }
  VKMRawCollint ordered;
  for (const int rank : order) ordered.Append(loop[rank + 1]);

  Boundary boundary = PreTraitementProj(ordered);
  const VKMRef<VKMIPolyMesh> ring = ExtractionFR(*_mesh, ordered);
  if (!ring) return Fail(kNoFirstRing);
  if (const auto border = IsAPartialFill(*ring, n)) {
    // Where the bridge from the chosen end closes a hole that does not fill, the bridge from the
    // other end may, and a chain is then filled so whichever way it is given.
    if (FAILED(PartialFillHole(*ring, *border, FirstNumbers(n)))) {
      std::ranges::reverse(order);
      std::ranges::reverse(ordered);
      const VKMRef<VKMIPolyMesh> otherRing = ExtractionFR(*_mesh, ordered);
      const auto otherBorder = otherRing ? IsAPartialFill(*otherRing, n) : std::nullopt;
      if (!otherBorder || FAILED(PartialFillHole(*otherRing, *otherBorder, FirstNumbers(n)))) {
        return E_FAIL;
      }
    }
    InCallerOrder(order);
    return S_OK;
  }
  const std::vector<VKMMathVector> rimNormals = RimNormals(ordered);
  if (isHole && IsOuterBorder(boundary.points, rimNormals)) return Fail(kOuterBorder);

  const HRESULT status = FillWithinTheLimit(*ring, ordered, boundary, rimNormals, isHole);
  if (FAILED(status)) return status;
  InCallerOrder(order);
  WindLikeTheMesh(loop);
  return S_OK;
}

/// The curved patch, else the flat one, else the triangulation of the loop that folds least.
HRESULT VKMPolyMesh_FillHole::FillWithinTheLimit(const VKMIPolyMesh& ring,
                                                 const VKMRawCollint& loop,
                                                 const Boundary& boundary,
                                                 std::span<const VKMMathVector> rimNormals,
                                                 bool isHole) {
  const bool curving = _settings.curving;
  for (const bool curved : {true, false}) {
    if (curved && !curving) continue;
    _settings.curving = curved;
    const bool isFilled = SUCCEEDED(FillInTwoPasses(ring, loop, boundary));
    _settings.curving = curving;
    if (!isFilled) continue;
    if (!AvoidsMeshEdges(loop)) {
      Fail(kReusesMesh);
      continue;
    }
    if (WorstFoldDegrees(loop, true) <= kFoldDegrees) {
      if (curving && !curved) _error = kFlatCap;
      return S_OK;
    }
    Fail(kFoldedCap);
  }
  if (!isHole) return E_FAIL;

  const std::optional<LoopTriangulation> triangulation = LeastFoldTriangulation(
      boundary.points, rimNormals,
      [&](int a, int b) { return !_mesh->GetBarTriangles(loop[a + 1], loop[b + 1]).empty(); });
  if (!triangulation) return Fail(loop.Size() > kLongestFoldLoop ? _error : kReusesMesh);
  if (triangulation->worstDegrees > kFoldDegrees) return Fail(kFoldedCap);

  // The triangulation's edges are split, which keeps its shape and its folds, and the new points
  // then hang from the loop; where that would fold, they stay on the triangulation.
  const int n = loop.Size();
  vkm::IndexedMesh refined{boundary.points, triangulation->triangles};
  if (_settings.insertion) {
    double perimeter = 0.0;
    for (int rank = 0; rank < n; ++rank) {
      perimeter += boundary.points[rank].DistanceTo(boundary.points[(rank + 1) % n]);
    }
    const double step = _settings.step > 0
                            ? std::max(_settings.step, kSmallestStepRatio * perimeter / n)
                            : perimeter / n;
    refined = Refined(std::move(refined), n, kSplitRatio * step, n + kMostPatchPoints);
  }
  for (const bool fair : {_settings.curving, false}) {
    FinTraitementTrou();
    const vkm::IndexedMesh patch = fair ? Faired(refined, n) : refined;
    for (std::size_t point = n; point < patch.points.size(); ++point) {
      AppendCoordinates(_flatPositions, refined.points[point]);
      AppendCoordinates(_liftedPositions, patch.points[point]);
      _liftedVertices.Append(static_cast<int>(point) + 1);
    }
    _patch = vkm::MakePolyMesh(patch);
    if (!AvoidsMeshEdges(loop)) return Fail(kReusesMesh);
    if (WorstFoldDegrees(loop, false) <= kFoldDegrees) {
      _boundaryParameters.RemoveAll();
      _error = kLeastFoldCap;
      return S_OK;
    }
    if (!fair) break;
  }
  return Fail(kFoldedCap);
}

HRESULT VKMPolyMesh_FillHole::FillInTwoPasses(const VKMIPolyMesh& ring, const VKMRawCollint& loop,
                                              Boundary boundary) {
  // The first pass only supplies a well-shaped disc for the second to flatten.
  if (FAILED(RunPass(ring, boundary, kMeanEdgeStep))) return E_FAIL;
  GatherLoopNormals(loop, boundary);
  const VKMRef<VKMIPolyMesh> disc = _patch;
  return RunPass(*disc, boundary, _settings.step);
}

/// The largest angle between the normals of neighbouring triangles: within the patch, and between
/// the patch and the mesh at its rim. In a lifted patch, a triangle turned from its place on the
/// flat triangles counts as folded right back.
double VKMPolyMesh_FillHole::WorstFoldDegrees(const VKMRawCollint& loop, bool isLifted) const {
  const int n = loop.Size();
  const std::vector<Corners> triangles = PatchTriangles(*_patch);
  std::vector<VKMMathVector> normals;
  for (const auto& [a, b, c] : triangles) {
    normals.push_back(NormalOf(_patch->GetVertexPosition(a), _patch->GetVertexPosition(b),
                               _patch->GetVertexPosition(c)));
  }
  double worst = 0.0;
  std::vector<VKMMathPoint> flat;
  for (int vertex = 1; vertex <= n; ++vertex) flat.push_back(_patch->GetVertexPosition(vertex));
  for (int coordinate = 1; coordinate + 2 <= _flatPositions.Size(); coordinate += 3) {
    flat.emplace_back(_flatPositions[coordinate], _flatPositions[coordinate + 1],
                      _flatPositions[coordinate + 2]);
  }
  if (isLifted && std::ssize(flat) == _patch->GetNbVertices()) {
    for (std::size_t triangle = 0; triangle < triangles.size(); ++triangle) {
      const auto& [a, b, c] = triangles[triangle];
      const VKMMathVector onFlat = NormalOf(flat[a - 1], flat[b - 1], flat[c - 1]);
      if (Dot(onFlat, normals[triangle]) < 0) return 180.0;
    }
  }

  // Each side of each triangle, lower vertex first, with whether the triangle runs along it from
  // the lower vertex; sorted, the sides of one edge come together.
  struct Side {
    int lower, upper, triangle;
    bool fromLower;
  };
  std::vector<Side> sides;
  for (int triangle = 0; triangle < std::ssize(triangles); ++triangle) {
    for (int corner = 0; corner < 3; ++corner) {
      const int from = triangles[triangle][corner];
      const int to = triangles[triangle][(corner + 1) % 3];
      sides.push_back({std::min(from, to), std::max(from, to), triangle, from < to});
    }
  }
  std::ranges::sort(sides, {}, [](const Side& side) {
    return std::tuple(side.lower, side.upper, side.triangle);
  });
  for (std::size_t first = 0; first < sides.size();) {
    std::size_t end = first + 1;
    while (end < sides.size() && sides[end].lower == sides[first].lower &&
           sides[end].upper == sides[first].upper) {
      ++end;
    }
    const std::span<const Side> around(sides.data() + first, end - first);
    first = end;
    const std::array<int, 2> edge{around[0].lower, around[0].upper};
    const bool isRim = edge[1] <= n && (edge[1] == edge[0] + 1 || (edge[0] == 1 && edge[1] == n));
    if (around.size() > 2 || (around.size() == 2 && isRim)) return 180.0;
    if (around.size() == 2) {
      // Neighbours that agree run along their common edge in opposite directions.
      const double sign = around[0].fromLower == around[1].fromLower ? -1.0 : 1.0;
      worst = std::max(
          worst, FoldDegrees(normals[around[0].triangle], sign * normals[around[1].triangle]));
      continue;
    }
    if (!isRim) return 180.0;  // a free edge inside the patch
    const int patchTriangle = around[0].triangle;
    const bool patchFromLower = around[0].fromLower;
    const int from = edge[0] == 1 && edge[1] == n ? n : edge[0];
    const int to = from % n + 1;
    const std::vector<int> beyond = _mesh->GetBarTriangles(loop[from], loop[to]);
    if (beyond.size() != 1) continue;
    const vkm::TriangleCorners meshCorners = _mesh->Store().OrientedCorners(beyond[0]);
    const bool meshRunsAlong =
        RunsAlong({meshCorners[0], meshCorners[1], meshCorners[2]}, loop[from], loop[to]);
    const bool patchRunsAlong = (from < to) == patchFromLower;
    const VKMMathVector meshNormal = _mesh->Store().TriangleNormal(beyond[0]);
    const double sign = patchRunsAlong == meshRunsAlong ? -1.0 : 1.0;
    if (meshNormal.IsZero()) continue;
    worst = std::max(worst, FoldDegrees(sign * normals[patchTriangle], meshNormal));
  }
  return worst;
}

/// An edge between two vertices of the loop that the mesh already has would gain a third triangle:
/// the patch flips it, or else splits it at its middle, which becomes an interior point of the
/// patch. A patch triangle
/// that the mesh still has then would be a duplicate, and fails.
bool VKMPolyMesh_FillHole::AvoidsMeshEdges(const VKMRawCollint& loop) {
  const int n = loop.Size();
  const auto isLoopEdge = [n](int a, int b) { return (a % n) + 1 == b || (b % n) + 1 == a; };
  const auto inMesh = [&](int a, int b) {
    return a <= n && b <= n && !isLoopEdge(a, b) &&
           !_mesh->GetBarTriangles(loop[a], loop[b]).empty();
  };

  std::vector<Corners> triangles = PatchTriangles(*_patch);
  vkm::IndexedMesh arrays = vkm::ToIndexedMesh(_patch->Store());
  bool isChanged = false;
  const auto position = [&](int vertex) { return arrays.points[vertex - 1]; };
  // The flip replaces the edge by the other diagonal of its quad, where that is no edge yet and
  // both new triangles face as the old ones did. Over a spike of the rim, it keeps the patch off
  // the spike's triangle.
  const auto FlipsAway = [&](std::vector<Corners>& all, std::size_t first, Corners& second, int a,
                             int b, int apex, int opposite) {
    const bool isEdge = std::ranges::any_of(all, [&](const Corners& corners) {
      return RunsAlong(corners, apex, opposite) || RunsAlong(corners, opposite, apex);
    });
    if (isEdge || inMesh(apex, opposite) ||
        (apex <= n && opposite <= n && isLoopEdge(apex, opposite))) {
      return false;
    }
    const VKMMathVector before =
        NormalOf(position(a), position(b), position(apex)).Normalized() +
        NormalOf(position(b), position(a), position(opposite)).Normalized();
    const Corners one{apex, a, opposite};
    const Corners other{opposite, b, apex};
    for (const Corners& corners : {one, other}) {
      if (!(Dot(NormalOf(position(corners[0]), position(corners[1]), position(corners[2])),
                before) > 0)) {
        return false;
      }
    }
    all[first] = one;
    second = other;
    isChanged = true;
    return true;
  };
  for (std::size_t first = 0; first < triangles.size(); ++first) {
    for (int side = 0; side < 3; ++side) {
      const int a = triangles[first][side];
      const int b = triangles[first][(side + 1) % 3];
      if (!inMesh(a, b)) continue;
      const auto second = std::ranges::find_if(
          triangles, [&](const Corners& corners) { return RunsAlong(corners, b, a); });
      if (second == triangles.end()) return false;
      const int apex = triangles[first][(side + 2) % 3];
      const int opposite = (*second)[(std::ranges::find(*second, a) - second->begin() + 1) % 3];
      if (FlipsAway(triangles, first, *second, a, b, apex, opposite)) {
        side = -1;
        continue;
      }
      const VKMMathPoint middle = Midpoint(arrays.points[a - 1], arrays.points[b - 1]);
      arrays.points.push_back(middle);
      const int split = static_cast<int>(arrays.points.size());
      AppendCoordinates(_flatPositions, middle);
      AppendCoordinates(_liftedPositions, middle);
      _liftedVertices.Append(split);
      triangles[first] = {a, split, apex};
      *second = {b, split, opposite};
      triangles.push_back({split, b, apex});
      triangles.push_back({split, a, opposite});
      isChanged = true;
      side = -1;  // the triangle's other sides may need a split too
    }
  }
  for (const auto& [a, b, c] : triangles) {
    if (a > n || b > n || c > n) continue;
    for (const int triangle : _mesh->GetBarTriangles(loop[a], loop[b])) {
      const vkm::TriangleCorners corners = _mesh->GetTriangleVertices(triangle);
      if (std::ranges::find(corners, loop[c]) != corners.end()) return false;
    }
  }
  if (isChanged) {
    arrays.triangles.clear();
    for (const auto& [a, b, c] : triangles) arrays.triangles.push_back({a - 1, b - 1, c - 1});
    _patch = vkm::MakePolyMesh(arrays);
  }
  return true;
}

HRESULT VKMPolyMesh_FillHole::Fail(int error) {
  _error = error;
  FinTraitementTrou();
  return E_FAIL;
}

VKMPolyMesh_FillHole::Boundary VKMPolyMesh_FillHole::PreTraitementProj(const VKMRawCollint& loop) {
  Boundary boundary;
  for (const int vertex : loop) boundary.points.push_back(_mesh->GetVertexPosition(vertex));
  for (const int vertex : loop) {
    VKMMathVector normal;
    if (FAILED(VKMPolyGeoUtil(*_mesh).GetVertexNormal(vertex, normal))) {
      _error = kNoNormal;
      break;
    }
    boundary.normals.push_back(normal);
  }
  return boundary;
}

/// Gives every point the normal of its loop vertex, which is zero where the mesh has none. The
/// patch's first vertices are the loop's points in its order; a rim point that is not at its loop
/// vertex's place is reported.
void VKMPolyMesh_FillHole::GatherLoopNormals(const VKMRawCollint& loop, Boundary& boundary) {
  boundary.normals.clear();
  for (int rank = 1; rank <= loop.Size(); ++rank) {
    if (_patch->GetVertexPosition(rank) != boundary.points[rank - 1]) _error = kVertexNotFound;
    VKMPolyGeoUtil(*_mesh).GetVertexNormal(loop[rank], boundary.normals.emplace_back());
  }
}

/// Replaces the patch by one that is meshed in the flattening of `support`.
HRESULT VKMPolyMesh_FillHole::RunPass(const VKMIPolyMesh& support, const Boundary& boundary,
                                      double targetStep) {
  std::optional<FlatBoundary> contour = ParamFirstRing(support, boundary.points);
  if (!contour) return Fail(kNoFlattening);
  InStandardPlace(contour->points);
  _boundaryParameters.RemoveAll();
  for (const VKMMathPoint2D& point : contour->points)
    _boundaryParameters.Append({point.x, point.y});

  const UnitContour unit = OnUnitScale(contour->points);

  const std::optional<ContourCap> cap =
      Mailler_Sub_Trou(unit.points, boundary.points, boundary.normals, _settings.curving);
  if (!cap) return Fail(kNoContourMesh);

  // The step is reported in the mesh's lengths.
  const double step = _settings.insertion ? RefinementStep(contour->points, targetStep) : 0.0;
  const bool inserts =
      _settings.insertion && static_cast<unsigned char>(_settings.insertionOption) == 0;
  vkm::IndexedMesh patch;
  if (const int error = Mesh_Reffine_Contour2D(unit.points, inserts, unit.Length(step), patch)) {
    return Fail(error);
  }

  const auto interior =
      Remonter3D(*cap, std::span(patch.points).subspan(boundary.points.size()), _settings.curving);
  if (!interior) return Fail(kNoLift);
  FinTraitementTrou();
  patch.points = boundary.points;
  for (const LiftedPoint& point : *interior) {
    patch.points.push_back(point.lifted);
    AppendCoordinates(_flatPositions, point.onFlatTriangle);
    AppendCoordinates(_liftedPositions, point.lifted);
    _liftedVertices.Append(static_cast<int>(patch.points.size()));
  }
  _patch = vkm::MakePolyMesh(patch);
  return S_OK;
}

HRESULT VKMPolyMesh_FillHole::PartialFillHole(VKMIPolyMesh& ring, const VKMRawCollint& border,
                                              const VKMRawCollint& chain) {
  const float tangentRatio = _settings.curving ? kBridgeTangentRatio : 0.0F;
  const std::optional<VKMRawCollint> hole = CloseChain(ring, border, chain, tangentRatio, _scale);
  if (!hole) return E_FAIL;
  VKMPolyMesh_FillHole inner(&ring, _scale);
  inner._settings = _settings;
  const HRESULT status = inner.FillHole(*hole);
  _patch = inner._patch;
  return status;
}
