/*
 * Cuts a mesh along polylines and sorts the resulting pieces into two sides. The polylines are
 * gathered first, as points or as vertex numbers; `Run` turns them into vertex paths, lets one
 * `MeshCutter` cut along them all, and commits. The cut edges then act as walls for a flood that
 * finds the pieces, and as links for a colouring that gives pieces across a cut opposite sides
 * where it can. Separate meshes for the pieces are made only when `GetComponents` asks for them.
 */
#include "platform/meshops/trim/VKMPolyTrimOper.h"

#include <algorithm>
#include <unordered_set>

#include "platform/meshops/internal/EdgeChains.h"
#include "platform/meshops/internal/MeshCutter.h"
#include "platform/meshops/internal/TriangleContact.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

using Cuts = std::span<const MeshCutter::Cut>;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kNone = -1;

// Two views of one partition: `ofTriangle` gives the index of the list in `triangles` that holds a
// triangle, or `kNone` for a number not in the store.
struct Pieces {
  std::vector<std::vector<int>> triangles;  // by lowest triangle
  std::vector<int> ofTriangle;
};

Pieces FindPieces(const TriangleStore& store, Cuts cuts) {
  std::unordered_set<std::uint64_t> isCut;
  for (const auto& cut : cuts) isCut.insert(UndirectedKey(cut.edge[0], cut.edge[1]));

  Pieces pieces{{}, std::vector<int>(store.MaxTriangleNumber() + 1, kNone)};
  for (const int seed : store.Triangles()) {
    if (pieces.ofTriangle[seed] != kNone) continue;
    std::vector<int> piece;
    // Marks a triangle as it is queued, so that it enters one piece once. The piece's index is the
    // present size of the list, as the piece is added only when complete.
    const auto reach = [&](int triangle) {
      if (pieces.ofTriangle[triangle] != kNone) return;
      pieces.ofTriangle[triangle] = static_cast<int>(pieces.triangles.size());
      piece.push_back(triangle);
    };
    reach(seed);
    // `piece` is also the queue and grows during the loop, hence the index instead of iterators.
    for (std::size_t next = 0; next < piece.size(); ++next) {
      const TriangleCorners corners = store.Corners(piece[next]);
      const std::array<int, 3> neighbours = store.Neighbours(piece[next]);
      for (int side = 0; side < 3; ++side) {
        const int from = corners[side];
        const int to = corners[NextCorner(side)];
        if (isCut.contains(UndirectedKey(from, to))) continue;
        if (neighbours[side] != 0) {
          reach(neighbours[side]);
        } else {
          // A side without a neighbour is looked up by its edge, so that triangles the store lists
          // there, even more than two, still join the piece.
          std::ranges::for_each(store.TrianglesOfEdge(from, to), reach);
        }
      }
    }
    std::ranges::sort(piece);
    pieces.triangles.push_back(std::move(piece));
  }
  return pieces;
}

/// 0 on the left of the earliest cut that reaches a group of pieces, and where none does.
std::vector<int> ColourPieces(const TriangleStore& store, Cuts cuts, const Pieces& pieces) {
  std::vector<std::vector<int>> adjacent(pieces.triangles.size());
  std::vector<int> leftPieces;
  for (const auto& cut : cuts) {
    const auto [from, to] = cut.edge;
    const std::vector<int> banks = store.TrianglesOfEdge(from, to);
    for (const int triangle : banks) {
      const int piece = pieces.ofTriangle[triangle];
      const TriangleCorners corners = store.OrientedCorners(triangle);
      // A triangle lies left of a cut when its oriented corners run the same way: corners 5, 8, 2
      // are left of the cut from 5 to 8, but not of that from 8 to 5.
      const bool isLeft = corners[NextCorner(CornerOf(corners, from))] == to;
      // A cut with a single triangle beside it parts nothing, so it gives no starting piece.
      if (isLeft && banks.size() > 1) leftPieces.push_back(piece);
      for (const int other : banks) {
        // Both banks can belong to one piece, as where a cut ends inside it. The piece is then its
        // own neighbour, which the colouring passes over.
        if (other != triangle) adjacent[piece].push_back(pieces.ofTriangle[other]);
      }
    }
  }

  std::vector<int> colours(adjacent.size(), kNone);
  // Starting pieces come in the order of the cuts, so the earliest cut fixes the colours of its
  // whole group. The first colour a piece gets stays: of three pieces that all touch each other,
  // the first gets 0 and the other two 1.
  for (const int seed : leftPieces) {
    if (colours[seed] != kNone) continue;
    colours[seed] = 0;
    std::vector<int> group{seed};
    for (std::size_t next = 0; next < group.size(); ++next) {
      for (const int other : adjacent[group[next]]) {
        if (colours[other] != kNone) continue;
        colours[other] = 1 - colours[group[next]];
        group.push_back(other);
      }
    }
  }
  std::ranges::replace(colours, kNone, 0);
  return colours;
}

struct SidedPieces {
  std::vector<std::vector<int>> triangles;
  std::vector<int> sides;
};

/// Side 0 is the colour that is listed first.
SidedPieces PiecesByColoursInTurn(const TriangleStore& store, Cuts cuts) {
  Pieces pieces = FindPieces(store, cuts);
  const std::vector<int> colours = ColourPieces(store, cuts, pieces);
  std::array<std::vector<std::vector<int>>, 2> byColour;
  for (std::size_t piece = 0; piece < colours.size(); ++piece) {
    byColour[colours[piece]].push_back(std::move(pieces.triangles[piece]));
  }
  // The colour with more pieces goes first, so that the sides alternate until the other runs out.
  // Colours 0, 1, 1 for pieces A, B, C give the order B, A, C with sides 0, 1, 0; side 0 is then
  // not the left.
  if (byColour[1].size() > byColour[0].size()) std::swap(byColour[0], byColour[1]);

  SidedPieces ordered;
  for (std::size_t rank = 0; rank < byColour[0].size(); ++rank) {
    for (int side = 0; side < 2; ++side) {
      if (rank >= byColour[side].size()) continue;
      ordered.triangles.push_back(std::move(byColour[side][rank]));
      ordered.sides.push_back(side);
    }
  }
  return ordered;
}

/// A closed polyline, which repeats its first point, from its lowest point in x, then y and z.
/// Each cut changes the mesh that the next one walks, so that a loop cut from where the caller
/// starts it would give the pieces other triangles for each start.
std::vector<VKMMathPoint> FromLowestPoint(std::vector<VKMMathPoint> points) {
  if (points.size() < 3 || points.front() != points.back()) return points;
  // The repeated end must go before the turn, or it would stay in the middle as a double point: A
  // B C A with B lowest becomes B C A B.
  points.pop_back();
  std::ranges::rotate(points, std::min_element(points.begin(), points.end()));
  points.push_back(points.front());
  return points;
}

}  // namespace
}  // namespace vkm

using vkm::kDone;
using vkm::kFailed;

VKMRawCollint VKMPolyAttributeDomains::GetTrianglesFromDomain(int domain) const {
  VKMRawCollint triangles;
  if (domain < 1 || domain > GetNbDomains()) return triangles;
  for (const int triangle : _domains[domain - 1]) triangles.Append(triangle);
  return triangles;
}

// Only the resolution is taken from the tolerance, which need not outlive this call.
VKMPolyTrimOper::VKMPolyTrimOper(VKMIPolyMesh* mesh, const VKMTolerance* tolerance)
    : _mesh(mesh),
      _resolution((tolerance ? *tolerance : VKMGetDefaultTolerance()).GetResolution()) {}

int VKMPolyTrimOper::AddTrimPoints(const VKMMathSetOfPoints* sets, int count) {
  if (!sets || count < 0) return kFailed;
  const std::span added(sets, count);
  // All sets are checked before the first is added, so a failed call adds none.
  for (const VKMMathSetOfPoints& set : added) {
    if (!std::ranges::all_of(set, &VKMMathPoint::IsFinite)) return kFailed;
  }
  for (const VKMMathSetOfPoints& set : added) _polylines.push_back({set.GetPoints(), {}});
  return kDone;
}

int VKMPolyTrimOper::AddTrimPolyCurve(const VKMPolyMCurve& curve) {
  // Vertex numbers mean something only within one store, so the stores are compared, not the mesh
  // objects.
  if (!_mesh || !curve.GetMesh() || &curve.GetMesh()->Store() != &_mesh->Store()) return kFailed;
  _polylines.push_back({{}, curve.GetVertices()});
  return kDone;
}

int VKMPolyTrimOper::Run() {
  // Old results go first, so that a failed run leaves none. The polylines stay for a further run.
  _domains.Reset();
  _sides.clear();
  _components.clear();
  _componentArray.clear();
  if (!_mesh || _mesh->GetNbTriangles() == 0 || !vkm::HasFiniteTriangles(_mesh->Store())) {
    return kFailed;
  }
  // Written as a negation so that a resolution that is not a number fails too.
  if (_polylines.empty() || !(_resolution > 0)) return kFailed;

  vkm::MeshCutter cutter(*_mesh, _resolution, _cleansCurves);
  std::vector<std::vector<int>> paths;
  for (const Polyline& polyline : _polylines) {
    std::vector<int>& path = paths.emplace_back();
    for (const int vertex : polyline.vertices) path.push_back(cutter.CopyOf(vertex));
    for (const VKMMathPoint& point : vkm::FromLowestPoint(polyline.points)) {
      path.push_back(cutter.Insert(point));
    }
    // A 0 in a path stands for a vertex or point without a place in the cutter, and one is enough
    // to fail the run.
    if (std::ranges::count(path, 0) > 0) return kFailed;
  }
  if (!cutter.CutAlong(paths)) return kFailed;
  if (_checksManifold && cutter.CrossesNonManifoldEdge()) return kFailed;

  const std::vector<vkm::MeshCutter::Cut> cuts = cutter.Commit();
  // The pieces must be sought after the commit, in the store that holds the cut edges.
  vkm::SidedPieces pieces = vkm::PiecesByColoursInTurn(_mesh->Store(), cuts);
  _domains = vkm::MakeRef<VKMPolyAttributeDomains>(std::move(pieces.triangles));
  _sides = std::move(pieces.sides);
  return kDone;
}

int VKMPolyTrimOper::GetComponentSide(int component) const {
  // Components count from 0 here, whereas domains count from 1: component 0 is domain 1.
  return component >= 0 && component < std::ssize(_sides) ? _sides[component] : -1;
}

void VKMPolyTrimOper::GetComponents(int& count, VKMIPolyMesh**& meshes) {
  count = _domains ? _domains->GetNbDomains() : 0;
  // Starts after the meshes already made, so a repeated call makes no new ones. The array belongs
  // to the operator, and the next `Run` empties it.
  for (int domain = static_cast<int>(_components.size()) + 1; domain <= count; ++domain) {
    const VKMRawCollint triangles = _domains->GetTrianglesFromDomain(domain);
    _components.push_back(
        vkm::ExtractMesh(*_mesh, std::vector<int>(triangles.begin(), triangles.end())));
    _componentArray.push_back(_components.back());
  }
  meshes = count > 0 ? _componentArray.data() : nullptr;
}
