#include "platform/meshops/remeshing/VKMPGMSmgMesh2TriQuad.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "platform/math/BoxTree.h"
#include "platform/math/DisjointSets.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/cgal/IsotropicRemeshing.h"
#include "platform/meshops/internal/MeshExchange.h"
#include "platform/meshops/remeshing/RemeshingFaults.h"
#include "platform/poly/OwnOrder.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

/// The triangles of the pieces that have an area to project on, on the points that they use, and
/// the piece of each, from 0.
struct OrientedPieces {
  IndexedMesh surface;
  std::vector<int> pieceOf;
};

/// Every piece wound consistently, a closed one facing out of the matter that it bounds and an open
/// one like its lowest triangle. A surface that cannot be oriented, as a Moebius band cannot, keeps
/// the store's winding.
OrientedPieces OrientedSurface(const TriangleStore& store) {
  std::vector<VKMMathPoint> points;
  for (int vertex = 0; vertex <= store.Vertices().MaxVertexNumber(); ++vertex) {
    points.push_back(store.Vertices().VertexPosition(vertex));
  }
  const std::optional<std::vector<int>> turns = OutwardTurns(store);
  const auto oriented = [&](int triangle) {
    if (!turns) return store.OrientedCorners(triangle);
    const TriangleCorners corners = store.Corners(triangle);
    return std::ranges::binary_search(*turns, triangle) ? Reversed(corners) : corners;
  };
  const auto isFlat = [&](int triangle) {
    const auto [a, b, c] = store.CornerPositions(triangle);
    return Simplex(a, b, c).IsFinite() && store.TriangleNormal(triangle).IsZero();
  };
  std::vector<TriangleCorners> triangles;
  std::vector<int> pieceOf;
  int pieces = 0;
  for (const std::vector<int>& piece : store.ConnectedPieces()) {
    if (std::ranges::all_of(piece, isFlat)) continue;
    for (const int triangle : piece) {
      triangles.push_back(oriented(triangle));
      pieceOf.push_back(pieces);
    }
    ++pieces;
  }
  return {OnUsedPoints(points, std::move(triangles)), std::move(pieceOf)};
}

/// The surface as it is remeshed: its triangles in the order of their places in its own frame,
/// each from its least corner, on points numbered as they first appear, and each piece wound like
/// the first of its triangles, whose corners then come in the order of their places. Nothing of it
/// depends on the order of the faces, their first corners, the numbers of the points or the stored
/// winding. The points stay where they are: in its own frame a flat part would lie along the axes.
struct OwnSurface {
  IndexedMesh surface;
  /// For each triangle: its piece is wound against the oriented input.
  std::vector<bool> isTurned;
};

/// Nothing when a place is not finite.
std::optional<OwnSurface> InOwnOrder(const OrientedPieces& oriented) {
  const OwnFrame frame = FindOwnFrame(oriented.surface.points);
  OwnSurface own;
  std::vector<VKMMathPoint> places;
  places.reserve(oriented.surface.points.size());
  for (const VKMMathPoint& point : oriented.surface.points) {
    places.push_back(frame.fromWorld * point);
    if (!places.back().IsFinite()) return std::nullopt;
  }
  enum class Winding { Unknown, AsOriented, Turned };
  std::vector<Winding> windingOf(oriented.pieceOf.empty() ? 0 : oriented.pieceOf.back() + 1);
  std::vector<TriangleCorners> triangles;
  triangles.reserve(oriented.surface.triangles.size());
  for (const PlacedTriangle& placed : OrderByPlace(places, oriented.surface.triangles)) {
    const TriangleCorners& stored = oriented.surface.triangles[placed.index];
    const int first = std::max(CornerOf(stored, placed.corners[0]), 0);  // always found
    TriangleCorners corners = {stored[first], stored[NextCorner(first)],
                               stored[NextCorner(NextCorner(first))]};
    Winding& winding = windingOf[oriented.pieceOf[placed.index]];
    if (winding == Winding::Unknown) {
      winding = corners[1] == placed.corners[1] ? Winding::AsOriented : Winding::Turned;
    }
    if (winding == Winding::Turned) std::swap(corners[1], corners[2]);
    triangles.push_back(corners);
    own.isTurned.push_back(winding == Winding::Turned);
  }
  const std::vector<int> numberOf = NumbersByFirstUse(triangles, static_cast<int>(places.size()));
  own.surface.points.resize(places.size());
  for (int point = 0; point < std::ssize(places); ++point) {
    own.surface.points[numberOf[point]] = oriented.surface.points[point];
  }
  for (TriangleCorners& corners : triangles) {
    for (int& corner : corners) corner = numberOf[corner];
  }
  own.surface.triangles = std::move(triangles);
  return own;
}

/// The triangles of each piece that edges join, each piece in the order of its first triangle. Once
/// pinched points are split, that is each piece that points join.
std::vector<std::vector<int>> EdgeJoinedPieces(const IndexedMesh& surface) {
  DisjointSets joined(static_cast<int>(surface.points.size()));
  for (const auto& [a, b, c] : surface.triangles) {
    joined.Join(a, b);
    joined.Join(b, c);
  }
  std::map<int, int> pieceOfRoot;
  std::vector<std::vector<int>> pieces;
  for (int triangle = 0; triangle < std::ssize(surface.triangles); ++triangle) {
    const auto [entry, isNew] =
        pieceOfRoot.try_emplace(joined.Lowest(surface.triangles[triangle][0]), std::ssize(pieces));
    if (isNew) pieces.emplace_back();
    pieces[entry->second].push_back(triangle);
  }
  return pieces;
}

/// A piece whose remeshing changes its shape or its volume or loses most of its area, as a tube
/// not three edges round may, is remeshed again at half the edge length, up to this many times in
/// all.
constexpr int kShapeRounds = 3;

/// Some triangles of a surface on the points that they use, and the features of the surface that
/// lie on them.
struct Piece {
  IndexedMesh mesh;
  RemeshingFeatures features;
};

Piece PieceOf(const IndexedMesh& surface, std::span<const int> triangles,
              const RemeshingFeatures& features) {
  Piece piece;
  std::map<int, int> localOf;
  for (const int triangle : triangles) {
    std::array<int, 3> corners = surface.triangles[triangle];
    for (int& corner : corners) {
      const auto [entry, isNew] = localOf.try_emplace(corner, std::ssize(piece.mesh.points));
      if (isNew) piece.mesh.points.push_back(surface.points[corner]);
      corner = entry->second;
    }
    piece.mesh.triangles.push_back(corners);
  }
  for (const auto& [from, to] : features.edges) {
    const auto first = localOf.find(from);
    const auto second = localOf.find(to);
    if (first != localOf.end() && second != localOf.end()) {
      piece.features.edges.push_back({first->second, second->second});
    }
  }
  for (const int corner : features.corners) {
    if (const auto local = localOf.find(corner); local != localOf.end()) {
      piece.features.corners.push_back(local->second);
    }
  }
  return piece;
}

void TurnOver(IndexedMesh& mesh) {
  for (std::array<int, 3>& triangle : mesh.triangles) std::swap(triangle[1], triangle[2]);
}

/// A point where a border passes twice, as between two holes of a scan that touch, joins fans
/// that share no edge there. Each fan after the first gets a copy of the point, which makes the
/// surface a manifold; the copies are kept in place and welded again after the remeshing.
/// Answers the points that were copied.
std::vector<int> SplitPinchedPoints(IndexedMesh& surface) {
  std::vector<std::vector<std::pair<int, int>>> cornersAt(surface.points.size());
  for (int triangle = 0; triangle < std::ssize(surface.triangles); ++triangle) {
    for (int corner = 0; corner < 3; ++corner) {
      cornersAt[surface.triangles[triangle][corner]].emplace_back(triangle, corner);
    }
  }
  std::vector<int> pinched;
  for (int point = 0; point < std::ssize(cornersAt); ++point) {
    const std::vector<std::pair<int, int>>& corners = cornersAt[point];
    // Two triangles at the point are in one fan when they share the edge to a neighbour.
    DisjointSets fans(static_cast<int>(corners.size()));
    const auto root = [&](int index) { return fans.Lowest(index); };
    std::map<int, int> byNeighbour;
    for (int index = 0; index < std::ssize(corners); ++index) {
      const auto& [triangle, corner] = corners[index];
      for (const int neighbour : {surface.triangles[triangle][NextCorner(corner)],
                                  surface.triangles[triangle][NextCorner(NextCorner(corner))]}) {
        const auto [entry, isNew] = byNeighbour.try_emplace(neighbour, index);
        if (!isNew) fans.Join(index, entry->second);
      }
    }
    std::map<int, int> copyOf;
    for (int index = 0; index < std::ssize(corners); ++index) {
      const int fan = root(index);
      if (fan == root(0)) continue;
      auto [entry, isNew] = copyOf.try_emplace(fan, static_cast<int>(surface.points.size()));
      if (isNew) surface.points.push_back(surface.points[point]);
      surface.triangles[corners[index].first][corners[index].second] = entry->second;
    }
    if (!copyOf.empty()) pinched.push_back(point);
  }
  return pinched;
}

/// Points of the result at the place of a pinched point of the input become one again.
IndexedMesh WithPinchedPointsWelded(IndexedMesh result, std::span<const VKMMathPoint> places) {
  if (places.empty()) return result;
  std::vector<int> weldedTo(result.points.size());
  std::iota(weldedTo.begin(), weldedTo.end(), 0);
  for (const VKMMathPoint& place : places) {
    int first = -1;
    for (int point = 0; point < std::ssize(result.points); ++point) {
      if (result.points[point] != place) continue;
      if (first < 0) first = point;
      weldedTo[point] = first;
    }
  }
  for (std::array<int, 3>& triangle : result.triangles) {
    for (int& corner : triangle) corner = weldedTo[corner];
  }
  return OnUsedPoints(result.points, std::move(result.triangles));
}

/// Sharp edges that meet at their ends form lines; a line, branches included, shorter than this
/// many edge lengths is the noise of a scan rather than a feature, and would only pin slivers.
constexpr double kShortestSharpLine = 3.0;

/// Drops the sharp edges of every line whose total length is under `shortest`.
void DropShortLines(const IndexedMesh& surface, std::vector<std::array<int, 2>>& sharp,
                    double shortest) {
  DisjointSets lines(static_cast<int>(surface.points.size()));
  const auto root = [&](int point) { return lines.Lowest(point); };
  for (const auto& [from, to] : sharp) lines.Join(from, to);
  std::map<int, double> lengthOf;
  for (const auto& [from, to] : sharp) {
    lengthOf[root(from)] += (surface.points[to] - surface.points[from]).Norm();
  }
  std::erase_if(sharp, [&](const auto& edge) { return lengthOf[root(edge[0])] < shortest; });
}

/// Sharp lines that run side by side closer than this share of the edge length cannot all stay
/// lines of edges that long: a triangle joining them has a corner under about 5.7 degrees.
constexpr double kCloseLineShare = 0.1;
/// Two edges run side by side where their directions differ by less than this, either way: lines
/// that meet at a corner of a part at a wider angle, as the edges of a thin plate do, all stay.
constexpr double kSideBySideDegrees = 60.0;

/// Drops the sharp edges that lie closer than `width` to a border or to a sharp line that bends
/// more, or as much and is longer, running side by side with them, so that of lines running side by
/// side the one that bends most stays, and the remeshing rounds or sharpens the rest at its own
/// scale. A line is a chain of sharp edges between points where it ends or branches, and it bends
/// by the mean, along its length, of its edges' bends. `bendOf` holds each sharp edge's bend in
/// degrees.
void DropCrowdedLines(const IndexedMesh& surface, std::span<const std::array<int, 2>> borders,
                      std::vector<std::array<int, 2>>& sharp,
                      const std::map<std::array<int, 2>, double>& bendOf, double width) {
  std::map<int, std::vector<int>> edgesAt;
  for (int edge = 0; edge < std::ssize(sharp); ++edge) {
    for (const int end : sharp[edge]) edgesAt[end].push_back(edge);
  }
  const auto isThrough = [&](int point) { return edgesAt[point].size() == 2; };
  const auto length = [&](const std::array<int, 2>& edge) {
    return (surface.points[edge[1]] - surface.points[edge[0]]).Norm();
  };
  // Chains grow from each unvisited edge both ways through points where exactly two edges meet.
  std::vector<int> chainOf(sharp.size(), -1);
  std::vector<double> chainBend;
  std::vector<double> chainLengths;
  for (int first = 0; first < std::ssize(sharp); ++first) {
    if (chainOf[first] >= 0) continue;
    const int chain = static_cast<int>(chainBend.size());
    double bendTimesLength = 0;
    double chainLength = 0;
    std::vector<int> todo{first};
    chainOf[first] = chain;
    while (!todo.empty()) {
      const int edge = todo.back();
      todo.pop_back();
      bendTimesLength += bendOf.at(sharp[edge]) * length(sharp[edge]);
      chainLength += length(sharp[edge]);
      for (const int end : sharp[edge]) {
        if (!isThrough(end)) continue;
        for (const int next : edgesAt[end]) {
          if (chainOf[next] < 0) {
            chainOf[next] = chain;
            todo.push_back(next);
          }
        }
      }
    }
    chainBend.push_back(chainLength > 0 ? bendTimesLength / chainLength : 0);
    chainLengths.push_back(chainLength);
  }
  // Borders come first in the tree, as chains that outrank every line.
  std::vector<BoxTree::Element> segments;
  std::vector<std::array<int, 2>> ends;
  for (const auto& [from, to] : borders) {
    segments.push_back({static_cast<int>(segments.size()), {from, to, to}, 2});
    ends.push_back({from, to});
  }
  const int borderCount = static_cast<int>(segments.size());
  for (const auto& [from, to] : sharp) {
    segments.push_back({static_cast<int>(segments.size()), {from, to, to}, 2});
    ends.push_back({from, to});
  }
  const BoxTree lines(surface.points, segments);
  // Of two lines that bend alike, the longer stays, and only lines alike in both go by number.
  const auto outranks = [&](int other, int chain) {
    if (other < 0) return true;
    if (chainBend[other] != chainBend[chain]) return chainBend[other] > chainBend[chain];
    if (chainLengths[other] != chainLengths[chain])
      return chainLengths[other] > chainLengths[chain];
    return other < chain;
  };
  std::vector<bool> isCrowded(sharp.size(), false);
  for (int edge = 0; edge < std::ssize(sharp); ++edge) {
    const auto& [from, to] = sharp[edge];
    const int chain = chainOf[edge];
    const VKMMathVector along = surface.points[to] - surface.points[from];
    const auto isStronger = [&](int number) {
      const auto& [a, b] = ends[number];
      if (a == from || a == to || b == from || b == to) return false;
      const int other = number < borderCount ? -1 : chainOf[number - borderCount];
      if (other == chain || !outranks(other, chain)) return false;
      const double angle = along.AngleTo(surface.points[b] - surface.points[a]);
      return angle < kSideBySideDegrees || angle > 180 - kSideBySideDegrees;
    };
    const VKMMathPoint middle =
        surface.points[from] + (surface.points[to] - surface.points[from]) / 2;
    isCrowded[edge] = lines.Nearest(middle, width, isStronger).has_value();
  }
  std::vector<std::array<int, 2>> kept;
  for (int edge = 0; edge < std::ssize(sharp); ++edge) {
    if (!isCrowded[edge]) kept.push_back(sharp[edge]);
  }
  sharp = std::move(kept);
}

/// A border has a corner where it turns by more than this, or by more than the sharp angle where
/// that is smaller, so that a caller who asks for finer lines gets finer corners on borders too.
/// A border turns whatever angle is chosen for sharp edges between triangles: a corner left free
/// is cut off by the first short-edge collapse beside it. The operator's callers draw lines at
/// 20 degrees, so a border is held as they hold a sharp line.
constexpr double kBorderCornerDegrees = 20.0;

RemeshingFeatures FindFeatures(const IndexedMesh& surface, double sharpDegrees, double edgeLength) {
  const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(surface);
  const TriangleStore& store = mesh->Store();
  RemeshingFeatures features;
  std::vector<std::array<int, 2>> sharp;
  std::map<std::array<int, 2>, double> bendOf;
  for (const int triangle : store.Triangles()) {
    const std::array<int, 3> neighbours = store.Neighbours(triangle);
    for (int side = 0; side < 3; ++side) {
      const int other = neighbours[side];
      const double bend = other > triangle
                              ? store.TriangleNormal(triangle).AngleTo(store.TriangleNormal(other))
                              : 0.0;
      if (other != 0 && !(bend > sharpDegrees)) continue;
      const int from = surface.triangles[triangle - 1][side];
      const int to = surface.triangles[triangle - 1][NextCorner(side)];
      (other == 0 ? features.edges : sharp).push_back({from, to});
      if (other != 0) bendOf[{from, to}] = bend;
    }
  }
  // Short lines go first, so that noise crowds out no line, and again after, with what crowding
  // leaves of a line too short.
  DropShortLines(surface, sharp, kShortestSharpLine * edgeLength);
  DropCrowdedLines(surface, features.edges, sharp, bendOf, kCloseLineShare * edgeLength);
  DropShortLines(surface, sharp, kShortestSharpLine * edgeLength);
  const std::size_t borderCount = features.edges.size();
  features.edges.insert(features.edges.end(), sharp.begin(), sharp.end());
  struct Branches {
    std::vector<VKMMathVector> ways;
    int borderWays = 0;
  };
  std::map<int, Branches> branches;
  for (std::size_t edge = 0; edge < features.edges.size(); ++edge) {
    const auto& [from, to] = features.edges[edge];
    const int isBorder = edge < borderCount ? 1 : 0;
    branches[from].ways.push_back(surface.points[to] - surface.points[from]);
    branches[to].ways.push_back(surface.points[from] - surface.points[to]);
    branches[from].borderWays += isBorder;
    branches[to].borderWays += isBorder;
  }
  const double borderDegrees = std::min(sharpDegrees, kBorderCornerDegrees);
  for (const auto& [point, at] : branches) {
    const double cornerDegrees = at.borderWays == 2 ? borderDegrees : sharpDegrees;
    if (at.ways.size() != 2 || at.ways[0].AngleTo(-at.ways[1]) > cornerDegrees) {
      features.corners.push_back(point);
    }
  }
  return features;
}

/// Splitting a chord of a curved feature line leaves the new point beside that line.
IndexedMesh WithFeaturesRestored(RemeshedSurface remeshed, const IndexedMesh& surface,
                                 const RemeshingFeatures& features) {
  std::vector<BoxTree::Element> segments;
  for (const auto& [from, to] : features.edges) {
    segments.push_back({static_cast<int>(segments.size()), {from, to, to}, 2});
  }
  const BoxTree lines(surface.points, segments);
  std::vector<VKMMathPoint> points = ToPoints(remeshed.points);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!remeshed.isOnFeature[i]) continue;
    if (const auto hit = lines.Nearest(points[i])) points[i] = hit->point;
  }
  return OnUsedPoints(points, std::move(remeshed.triangles));
}

}  // namespace
}  // namespace vkm

void VKMPGMSmgMesh2TriQuad::SetSizes(double longest, double shortest, double, bool) {
  _edgeLength = shortest > 0 ? std::sqrt(longest * shortest) : 0.0;
  _density = 0;
}

void VKMPGMSmgMesh2TriQuad::SetDensity(int density, int) {
  _edgeLength = 0.0;
  _density = density;
}

HRESULT VKMPGMSmgMesh2TriQuad::Run() {
  using namespace vkm;
  _result = nullptr;
  _faults = {};
  if (!_input) return E_INVALIDARG;
  const OrientedPieces oriented = OrientedSurface(_input->Store());
  // A corner that is not finite makes every length infeasible.
  if (oriented.surface.triangles.empty() ||
      !std::ranges::all_of(oriented.surface.points, &VKMMathPoint::IsFinite)) {
    return E_INVALIDARG;
  }
  std::optional<OwnSurface> own = InOwnOrder(oriented);
  if (!own) return E_INVALIDARG;
  IndexedMesh& surface = own->surface;
  const int unsplitCount = static_cast<int>(surface.points.size());
  const std::vector<int> pinched = SplitPinchedPoints(surface);
  const double edgeLength =
      _density > 0 ? DiagonalAlongPrincipalAxes(surface.points) / _density : _edgeLength;
  if (!IsFeasibleEdgeLength(surface, edgeLength)) return E_INVALIDARG;

  // Features are found on the whole surface: a line beside a border of another piece, as along a
  // seam between the zones of a part, is crowded out as beside one of its own.
  RemeshingFeatures features = FindFeatures(surface, _sharpAngle, edgeLength);
  // A pinched point and its copies stay where they are, so that they can be welded again.
  std::vector<VKMMathPoint> pinchedPlaces;
  for (const int point : pinched) {
    features.corners.push_back(point);
    pinchedPlaces.push_back(surface.points[point]);
  }
  for (int copy = unsplitCount; copy < std::ssize(surface.points); ++copy) {
    features.corners.push_back(copy);
  }

  // Each piece is remeshed on its own and its points go back onto it alone: on a part whose walls
  // are closer than an edge, the nearest point of the input may lie on the other wall.
  IndexedMesh result;
  RemeshingFaults faults;
  for (const std::vector<int>& triangles : EdgeJoinedPieces(surface)) {
    Piece piece = PieceOf(surface, triangles, features);
    const bool isTurned = own->isTurned[triangles.front()];
    // The part is checked as it is handed back, against its piece as oriented.
    IndexedMesh wound = piece.mesh;
    if (isTurned) TurnOver(wound);
    IndexedMesh part;
    RemeshingFaults partFaults;
    bool isEmpty = true;
    for (int round = 0; round < kShapeRounds; ++round) {
      const double length = std::ldexp(edgeLength, -round);
      if (round > 0 && !IsFeasibleEdgeLength(piece.mesh, length)) break;
      auto remeshed = RemeshIsotropically(ToCoordinates(piece.mesh.points), piece.mesh.triangles,
                                          piece.features, length);
      std::optional<IndexedMesh> attempt;
      if (remeshed) {
        attempt = WithFeaturesRestored(std::move(*remeshed), piece.mesh, piece.features);
      }
      if (attempt && !std::ranges::all_of(attempt->points, &VKMMathPoint::IsFinite)) {
        attempt.reset();
      }
      // A finer round that fails leaves the result of the one before, faults and all; a piece
      // that vanishes is remeshed finer, as one that changes its shape.
      if (!attempt) {
        if (round == 0) return E_FAIL;
        break;
      }
      part = std::move(*attempt);
      isEmpty = part.triangles.empty();
      if (isEmpty) continue;
      if (isTurned) TurnOver(part);
      partFaults = FindRemeshingFaults(part, wound, length);
      if (partFaults.changedShape == 0 && partFaults.wrongVolume == 0 && partFaults.lostArea == 0) {
        break;
      }
    }
    if (isEmpty) return E_FAIL;
    faults += partFaults;
    const int offset = static_cast<int>(result.points.size());
    result.points.insert(result.points.end(), part.points.begin(), part.points.end());
    for (std::array<int, 3> corners : part.triangles) {
      for (int& corner : corners) corner += offset;
      result.triangles.push_back(corners);
    }
  }
  result = WithPinchedPointsWelded(std::move(result), pinchedPlaces);
  const bool isSound = faults.Count() == 0;
  _faults = faults;
  _result = MakePolyMesh(result);
  return isSound ? S_OK : S_FALSE;
}

VKMRef<VKMPGMSmgMesh2TriQuad> VKMPGMSmgCreateMesh2TriQuad(VKMSoftwareConfiguration*,
                                                          const VKMTolerance&,
                                                          const VKMIPolyMesh* input, int) {
  return vkm::MakeRef<VKMPGMSmgMesh2TriQuad>(input);
}
