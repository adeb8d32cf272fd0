/*
 * Rewrites the first operand in place into its boolean with the second. Run checks the operands,
 * Combine evens out their winding, and CombineOriented finds the triangles that meet, has Corefine
 * split them, and lets each Operand link the parts into pieces that end at the cuts. Judge gives a
 * piece one side of the other mesh, and ResultWriter keeps or adds the pieces on the wanted side.
 * Both Operands index one list of points and read their stores live, so the judging has to end
 * before the first write.
 */
#include "platform/meshops/boolean/VKMPolyBooleanOper.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "platform/math/BoxTree.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/boolean/VKMPolyMeshPartitionOper.h"
#include "platform/meshops/cgal/Corefinement.h"
#include "platform/meshops/internal/EdgeChains.h"
#include "platform/meshops/internal/TriangleContact.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

using Part = Corefinement::Part;
using Neighbours = std::array<int, 3>;

constexpr int kNone = -1;
/// A part without a cut may still touch the other surface in points, so several are tried.
constexpr std::size_t kSideSamples = 8;

/// The neighbours at each triangle number, if the mesh is a consistently wound manifold.
std::optional<std::vector<Neighbours>> ManifoldNeighbours(const TriangleStore& store) {
  const std::vector<int> triangles = store.Triangles();
  if (triangles.empty() || !HasFiniteTriangles(store)) return std::nullopt;

  std::vector<Neighbours> neighbours(store.MaxTriangleNumber() + 1);
  // Counts the triangle corners at each vertex; the walk further down takes one off for each
  // triangle of a single fan.
  std::vector<int> valence(store.Vertices().MaxVertexNumber() + 1);
  std::vector<int> fanStart(valence.size());
  for (const int triangle : triangles) {
    const TriangleCorners corners = store.Corners(triangle);
    if (RepeatsVertex(corners)) return std::nullopt;
    neighbours[triangle] = store.Neighbours(triangle);
    for (int side = 0; side < 3; ++side) {
      const int from = corners[side];
      const int across = neighbours[triangle][side];
      ++valence[from];
      // The walk leaves a triangle by the side that ends at the vertex, so a fan with a border has
      // to start at the triangle whose side from the vertex is open. A closed fan may start
      // anywhere.
      if (across == 0 || fanStart[from] == 0) fanStart[from] = triangle;
      if (across == 0) continue;
      const TriangleCorners other = store.Corners(across);
      // Consistent neighbours run along their common edge in opposite directions. For 1, 2, 3 and
      // 2, 1, 4 the side from 1 to 2 passes, as 2 comes before 1 in the other triangle; 1, 2, 4
      // would have 4 there and is refused.
      if (other[PreviousCorner(CornerOf(other, from))] != corners[NextCorner(side)]) {
        return std::nullopt;
      }
    }
  }
  // A non-manifold edge breaks the fans of its ends, so this finds those too.
  for (int vertex = 1; vertex < static_cast<int>(valence.size()); ++vertex) {
    // Six triangles around an inner vertex bring its count from 6 to 0. Where two separate fans of
    // three meet in one vertex, the walk sees one of them and 3 are left, so the mesh is refused.
    // An unused vertex starts at 0 with no fan and passes.
    for (int triangle = fanStart[vertex]; triangle != 0;) {
      --valence[vertex];
      triangle = neighbours[triangle][PreviousCorner(CornerOf(store.Corners(triangle), vertex))];
      if (triangle == fanStart[vertex]) break;
    }
    if (valence[vertex] != 0) return std::nullopt;
  }
  return neighbours;
}

/// The triangles that turn when a mesh whose winding is inconsistent, but that can be oriented, is
/// given its outward orientation. None for a consistent mesh, whose winding is the caller's.
std::optional<std::vector<int>> TurnsToOrient(const TriangleStore& store) {
  if (!store.IsOriented()) return std::nullopt;
  const std::vector<int> triangles = store.Triangles();
  // Combine tells the two results apart: an empty list means that there is nothing to turn, no
  // list at all makes the boolean fail.
  if (std::ranges::all_of(triangles,
                          [&](int triangle) { return store.OrientationFlag(triangle); })) {
    return std::vector<int>();
  }
  return OutwardTurns(store);
}

// Reversing the same triangles a second time undoes the first, which is how Combine restores the
// first mesh.
void Turn(TriangleStore& store, std::span<const int> triangles) {
  const FrozenWinding frozen(store);
  for (const int triangle : triangles) store.ReverseTriangle(triangle);
}

/// One mesh of the boolean. Its *facets* are its untouched triangles, under their numbers, then the
/// parts of the touched ones. Corners are indices into the points of both operands.
class Operand {
public:
  // The neighbours have an entry for each number from 0 to the store's highest, so their count is
  // the number of the first part: with triangles up to 10, triangle 4 is facet 4 and part 0 is
  // facet 11.
  Operand(const TriangleStore& store, std::vector<Neighbours> neighbours, int pointOffset)
      : _store(store),
        _pointOffset(pointOffset),
        _firstPart(static_cast<int>(neighbours.size())),
        _neighbours(std::move(neighbours)),
        _isTouched(_firstPart) {}

  const TriangleStore& Store() const { return _store; }
  int FacetCount() const { return static_cast<int>(_neighbours.size()); }
  bool IsFacet(int facet) const {
    return facet >= _firstPart || (_store.IsValid(facet) && !_isTouched[facet]);
  }
  /// The triangle from which a facet comes.
  int Parent(int facet) const {
    // The parent of a part is a position in the list of touched triangles, as TouchedTriangles
    // hands them to Corefine, and not a triangle number. The order of that list must not change in
    // between.
    return facet < _firstPart ? facet : _touched[_parts[facet - _firstPart].parent];
  }
  TriangleCorners Corners(int facet) const {
    if (facet >= _firstPart) return _parts[facet - _firstPart].corners;
    const auto [a, b, c] = _store.Corners(facet);
    return {a + _pointOffset, b + _pointOffset, c + _pointOffset};
  }
  // Has an answer only once Judge has run.
  SurfaceSide Side(int facet) const { return _sides[facet]; }
  bool IsCut() const {
    return std::ranges::any_of(_parts,
                               [](const Part& part) { return std::ranges::max(part.isCut); });
  }

  // A triangle can meet several others, but must be listed once, or it would be refined twice.
  void Touch(int triangle) {
    if (!_isTouched[triangle]) _touched.push_back(triangle);
    _isTouched[triangle] = true;
  }
  std::vector<TriangleCorners> TouchedTriangles() const {
    std::vector<TriangleCorners> triangles;
    for (const int triangle : _touched) triangles.push_back(Corners(triangle));
    return triangles;
  }

  /// Puts the parts in place of the touched triangles. Fails when an untouched triangle, which then
  /// has no area, lies on an edge that was split or cut.
  bool Refine(std::vector<Part> parts) {
    _parts = std::move(parts);
    _neighbours.resize(_firstPart + _parts.size());
    std::unordered_map<std::uint64_t, std::array<int, 2>> openSides;
    const auto link = [&](int facet, int side) {
      const TriangleCorners corners = Corners(facet);
      // The first facet at an edge leaves its side here; the second finds it and both are linked.
      // The key has no direction because neighbours run along the edge in opposite ways.
      const auto [entry, isNew] = openSides.try_emplace(
          UndirectedKey(corners[side], corners[NextCorner(side)]), std::array{facet, side});
      if (isNew) return false;
      const auto [other, otherSide] = entry->second;
      _neighbours[facet][side] = other;
      _neighbours[other][otherSide] = facet;
      return true;
    };
    for (int facet = _firstPart; facet < FacetCount(); ++facet) {
      for (int side = 0; side < 3; ++side) {
        // A cut side keeps neighbour 0, so that the flood in Judge stops at the intersection.
        if (!_parts[facet - _firstPart].isCut[side]) link(facet, side);
      }
    }
    for (const int triangle : _touched) {
      for (const int across : _neighbours[triangle]) {
        if (across == 0 || _isTouched[across]) continue;
        // The untouched neighbour still names the touched triangle on this side, and linking puts
        // a part there instead, so the flood never enters a replaced triangle. The sides of the
        // parts have to be entered before this, or no partner would be found.
        const int side = CornerOf(_neighbours[across], triangle);
        if (!link(across, side)) return false;
      }
    }
    return true;
  }

  /// Gives every facet the side of its piece. Fails when a piece has two sides, or none.
  bool Judge(const TriangleStore& other, std::span<const std::array<double, 3>> points) {
    _sides.assign(FacetCount(), SurfaceSide::Unknown);
    std::vector<bool> isReached(FacetCount());
    for (int seed = 1; seed < FacetCount(); ++seed) {
      if (!IsFacet(seed) || isReached[seed]) continue;
      std::vector<int> piece{seed};
      isReached[seed] = true;
      for (std::size_t next = 0; next < piece.size(); ++next) {
        for (const int across : _neighbours[piece[next]]) {
          if (across == 0 || isReached[across]) continue;
          isReached[across] = true;
          piece.push_back(across);
        }
      }
      // Contradicting cuts give no value, which does not equal Unknown, so such a piece fails
      // below. Only a piece whose cuts say nothing is judged by distance.
      std::optional<SurfaceSide> side = SideAtCuts(piece);
      if (side == SurfaceSide::Unknown) side = SideOfNearest(piece, other, points);
      if (!side) return false;
      for (const int facet : piece) _sides[facet] = *side;
    }
    return true;
  }

private:
  // Unknown when no part of the piece knows a side, nothing when two known sides differ.
  std::optional<SurfaceSide> SideAtCuts(std::span<const int> piece) const {
    SurfaceSide found = SurfaceSide::Unknown;
    for (const int facet : piece) {
      if (facet < _firstPart) continue;
      for (const SurfaceSide side : _parts[facet - _firstPart].sides) {
        if (side == SurfaceSide::Unknown) continue;
        if (found != SurfaceSide::Unknown && found != side) return std::nullopt;
        found = side;
      }
    }
    return found;
  }

  /// At a few centroids of the piece.
  std::optional<SurfaceSide> SideOfNearest(std::span<const int> piece, const TriangleStore& other,
                                           std::span<const std::array<double, 3>> points) const {
    std::vector<VKMMathPoint> samples;
    // The step spreads at most eight samples over the piece: 100 facets give a step of 13 and the
    // samples 0, 13, up to 91; five facets are all sampled.
    for (std::size_t i = 0; i < piece.size(); i += 1 + piece.size() / kSideSamples) {
      const auto [a, b, c] = Corners(piece[i]);
      const VKMMathPoint middle = Lerp(VKMMathPoint(points[a]), VKMMathPoint(points[b]), 0.5);
      samples.push_back(Lerp(middle, VKMMathPoint(points[c]), 1.0 / 3));
    }
    const int side = SideOfSurface(other, samples);
    // Samples that all lie on the other surface tell no side, and a guess could keep the wrong
    // piece.
    if (side == 0) return std::nullopt;
    return side > 0 ? SurfaceSide::Front : SurfaceSide::Behind;
  }

  const TriangleStore& _store;
  int _pointOffset;
  int _firstPart;
  std::vector<Neighbours> _neighbours;  // none across a cut
  std::vector<bool> _isTouched;
  std::vector<int> _touched;
  std::vector<Part> _parts;
  std::vector<SurfaceSide> _sides;
};

/// Only the triangles that reach the other mesh go through exact constructions.
void MarkTouched(const VKMIPolyMesh& firstMesh, const VKMIPolyMesh& secondMesh, Operand& first,
                 Operand& second) {
  for (const auto& pair : VKMPolyMeshPartitionOper().FindPairs(firstMesh, secondMesh)) {
    const MeshTriangle one(first.Store(), pair[0]);
    const MeshTriangle other(second.Store(), pair[1]);
    // Triangles without area are never touched, so they stay whole; Refine fails if one borders an
    // edge that was split.
    if (!one.HasArea() || !other.HasArea()) continue;
    const TriangleContact contact = Intersect(one, other);
    if (contact.count == 0 && !contact.isCoplanar) continue;
    first.Touch(pair[0]);
    second.Touch(pair[1]);
  }
}

/// Rewrites the first mesh, whose vertex numbers are the first indices of the points.
class ResultWriter {
public:
  ResultWriter(VKMIPolyMesh& mesh, std::span<const std::array<double, 3>> points)
      : _mesh(mesh), _points(points), _vertexOfPoint(points.size(), kNone) {
    // The first mesh's vertices keep their numbers. Other points have no vertex until a kept facet
    // uses them, so points of dropped pieces add none.
    std::iota(_vertexOfPoint.begin(), _vertexOfPoint.begin() + mesh.GetMaxVertexNumber() + 1, 0);
  }

  /// The first part that stays takes over the number of its triangle.
  void KeepOfFirst(const Operand& first, SurfaceSide side) {
    TriangleStore& store = _mesh.Store();
    std::vector<bool> isKept(store.MaxTriangleNumber() + 1);
    for (int facet = 1; facet < first.FacetCount(); ++facet) {
      if (first.Side(facet) != side && first.Side(facet) != SurfaceSide::Along) continue;
      const int parent = first.Parent(facet);
      // If triangle 5 was split into facets 11, 12 and 13 and the last two stay, 12 overwrites
      // triangle 5 and 13 is added. An untouched facet is its own parent and needs no write.
      if (isKept[parent]) {
        store.AddTriangle(Vertices(first.Corners(facet)));
      } else if (parent != facet) {
        store.SetTriangle(parent, Vertices(first.Corners(facet)));
      }
      isKept[parent] = true;
    }
    // Runs to the highest number from before the additions. Triangles with no facet left go only
    // now, after the parts have taken over the numbers they need.
    for (int triangle = 1; triangle < static_cast<int>(isKept.size()); ++triangle) {
      if (!isKept[triangle]) store.RemoveTriangle(triangle);
    }
  }

  void AddOfSecond(const Operand& second, SurfaceSide side) {
    TriangleStore& store = _mesh.Store();
    int added = 0;
    for (int facet = 1; facet < second.FacetCount(); ++facet) added += second.Side(facet) == side;
    store.Reserve(store.MaxTriangleNumber() + added);
    for (int facet = 1; facet < second.FacetCount(); ++facet) {
      // Facets marked Along are left out here, since KeepOfFirst has kept those of the first mesh;
      // taking both would double the surface there.
      if (second.Side(facet) == side) store.AddTriangle(Vertices(second.Corners(facet)));
    }
  }

private:
  TriangleCorners Vertices(TriangleCorners corners) {
    for (int& corner : corners) {
      // Remembering the vertex makes facets that share a point share its vertex, also between the
      // two operands.
      int& vertex = _vertexOfPoint[corner];
      if (vertex == kNone) vertex = _mesh.AddVertex(VKMMathPoint(_points[corner]));
      corner = vertex;
    }
    return corners;
  }

  VKMIPolyMesh& _mesh;
  std::span<const std::array<double, 3>> _points;
  std::vector<int> _vertexOfPoint;
};

// Every failure returns before the writer starts, so the first mesh is then as it was on entry.
HRESULT CombineOriented(VKMIPolyMesh& firstMesh, const VKMIPolyMesh& secondMesh,
                        SurfaceSide keptSide, bool addsSecond) {
  auto firstNeighbours = ManifoldNeighbours(firstMesh.Store());
  auto secondNeighbours = ManifoldNeighbours(secondMesh.Store());
  if (!firstNeighbours || !secondNeighbours) return E_FAIL;
  Operand first(firstMesh.Store(), std::move(*firstNeighbours), 0);
  Operand second(secondMesh.Store(), std::move(*secondNeighbours), firstMesh.GetMaxVertexNumber());
  MarkTouched(firstMesh, secondMesh, first, second);

  // Point 0 is a filler, as vertices count from 1. If the first mesh goes up to vertex 8, vertex 1
  // of the second is point 9, which matches the offset given to its Operand.
  std::vector<std::array<double, 3>> points(1);
  for (const VKMIPolyMesh* mesh : {&std::as_const(firstMesh), &secondMesh}) {
    for (int vertex = 1; vertex <= mesh->GetMaxVertexNumber(); ++vertex) {
      points.push_back(mesh->GetVertexPosition(vertex).ToArray());
    }
  }
  auto refined = Corefine(points, {first.TouchedTriangles(), second.TouchedTriangles()});
  if (!refined) return E_FAIL;
  points.insert(points.end(), refined->newPoints.begin(), refined->newPoints.end());
  if (!first.Refine(std::move(refined->parts[0]))) return E_FAIL;
  if (!second.Refine(std::move(refined->parts[1]))) return E_FAIL;

  // Without a cut the side comes from the nearest point alone, and an open surface does not divide
  // space into an inside and an outside.
  if (!first.IsCut() && !second.Store().IsClosed()) return E_FAIL;
  if (!first.Judge(second.Store(), points)) return E_FAIL;
  if (addsSecond && !second.Judge(first.Store(), points)) return E_FAIL;

  // The winding flags are found again when next asked for, not kept up at every write.
  ResultWriter writer(firstMesh, points);
  const FrozenWinding frozen(firstMesh.Store());
  writer.KeepOfFirst(first, keptSide);
  if (addsSecond) writer.AddOfSecond(second, keptSide);
  return S_OK;
}

/// Operands that are wound inconsistently but can be oriented are oriented first: the first in
/// place, and back again when the boolean fails, the second in a copy.
HRESULT Combine(VKMIPolyMesh& firstMesh, const VKMIPolyMesh& secondMesh, SurfaceSide keptSide,
                bool addsSecond) {
  const std::optional<std::vector<int>> firstTurns = TurnsToOrient(firstMesh.Store());
  const std::optional<std::vector<int>> secondTurns = TurnsToOrient(secondMesh.Store());
  if (!firstTurns || !secondTurns) return E_FAIL;
  VKMRef<VKMIPolyMesh> orientedSecond;
  if (!secondTurns->empty()) {
    orientedSecond = MakePolyMesh(ToIndexedMesh(secondMesh.Store()));
    // The turns are asked for again because triangle numbers belong to one store, and the copy is
    // a new one.
    Turn(orientedSecond->Store(), *TurnsToOrient(orientedSecond->Store()));
  }
  Turn(firstMesh.Store(), *firstTurns);
  const HRESULT status = CombineOriented(firstMesh, orientedSecond ? *orientedSecond : secondMesh,
                                         keptSide, addsSecond);
  // The numbers in the list still fit, because a failed CombineOriented has added and removed
  // nothing.
  if (FAILED(status)) Turn(firstMesh.Store(), *firstTurns);
  return status;
}

}  // namespace
}  // namespace vkm

HRESULT VKMPolyBooleanOper::Run() {
  // Both operands on one store would have the second change while the first is rewritten.
  if (!_first || !_second || &_first->Store() == &_second->Store()) return E_INVALIDARG;
  if (_operation < Default || _operation > Intersection) return E_INVALIDARG;
  // Intersection keeps what lies behind the other surface, the inside of a mesh that faces
  // outwards; the other operations keep what lies in front.
  const auto keptSide =
      _operation == Intersection ? vkm::SurfaceSide::Behind : vkm::SurfaceSide::Front;
  return vkm::Combine(*_first, *_second, keptSide, !_omitsSecond);
}

// Replaces operands set before, and these stay set for later runs; the operation is the one
// already chosen.
HRESULT VKMPolyBooleanOper::Run(const VKMPolyGriddedMeshAndBars& first,
                                const VKMPolyGriddedMeshAndBars& second, VKMPolyBooleanObserver*) {
  SetFirstOperand(first.GetMesh());
  SetSecondOperand(second.GetMesh());
  return Run();
}
