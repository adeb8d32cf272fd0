#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathVector.h"
#include "platform/poly/MeshElements.h"
#include "platform/poly/VertexSource.h"

namespace vkm {

class BoxTree;

/// A run of free edges. A closed one does not repeat its first vertex.
struct MeshBorder {
  std::vector<int> vertices;
  bool closed = false;
};

/// A point of a mesh and the smallest element that holds it.
struct MeshLocation {
  enum class Kind { Vertex = 0, Edge = 1, Triangle = 2 };  // callers exchange these values

  Kind kind = Kind::Triangle;
  VKMMathPoint point;
  double distance = 0.0;            ///< From the point that was asked about.
  int triangle = 0;                 ///< Set for every kind; the lowest number on a tie.
  MeshEdge vertices{};              ///< The vertex and 0, or the ends of the edge; else zeros.
  std::array<double, 3> weights{};  ///< Of the triangle's corners, in stored order.
};

/// The triangles of a mesh: the one store behind cloud meshes and polyhedral meshes.
///
/// Triangles count from 1, and only `Compact` renumbers them. A *valid* triangle is one not
/// removed; an *active* one is valid and has three active corners. A query on a removed or unknown
/// number answers false, zeros or an empty list, and a write there is ignored; nothing raises.
///
/// Duplicate, degenerate and non-manifold triangles are all accepted. One that repeats a vertex is
/// listed around its vertices but lies on no edge: it has no neighbours and is nobody's neighbour.
///
/// Adjacency, orientation and the box tree are built at the first query that needs them, so even
/// const calls must come from one thread at a time. From then on an edit costs its neighbourhood:
/// the adjacency of a removal takes constant expected time whatever the valences of its corners,
/// and that of a new triangle up to twice the smaller valence of the ends of each of its edges.
class VKM_EXPORT TriangleStore {
public:
  enum class Scope { Valid, Active };

  /// Keeps a reference to `vertices`, which neither constructor nor destructor calls.
  explicit TriangleStore(VertexSource& vertices);
  ~TriangleStore();
  TriangleStore(const TriangleStore&) = delete;
  TriangleStore& operator=(const TriangleStore&) = delete;

  VertexSource& Vertices() { return _vertices; }
  const VertexSource& Vertices() const { return _vertices; }

  // Triangles

  /// Highest triangle number, removed triangles included.
  int MaxTriangleNumber() const { return static_cast<int>(_corners.size()) - 1; }
  int ValidTriangleCount() const { return _validCount; }
  /// Takes a pass over the mesh.
  int ActiveTriangleCount() const;
  bool IsValid(int triangle) const {
    return triangle >= 1 && triangle <= MaxTriangleNumber() && _corners[triangle][0] != 0;
  }
  bool IsActive(int triangle) const;
  /// In increasing order.
  std::vector<int> Triangles(Scope scope = Scope::Valid) const;
  /// In stored order.
  TriangleCorners Corners(int triangle) const { return _corners[IsValid(triangle) ? triangle : 0]; }
  /// In stored order.
  std::array<VKMMathPoint, 3> CornerPositions(int triangle) const;

  // Edits

  /// Makes room for `count` triangles in all.
  void Reserve(int count);
  /// Answers the next triangle number, or 0 when a corner is no valid vertex.
  int AddTriangle(const TriangleCorners& corners);
  /// Rewrites a valid triangle on valid vertices.
  bool SetTriangle(int triangle, const TriangleCorners& corners);
  /// Turns (a, b, c) into (a, c, b).
  bool ReverseTriangle(int triangle);
  /// Turns the mesh over: writes each triangle in the reverse of the order that it is read in, so
  /// that a mesh of one winding has every triangle reversed, and each piece of mixed winding that
  /// can be oriented comes out wound one way, against its former reading. Takes a pass.
  void ReverseAll();
  /// Leaves the corners in place, used or not.
  bool RemoveTriangle(int triangle);
  void RemoveTrianglesAround(int vertex);
  /// Removes the triangles around the vertex, then erases it from the vertex source.
  bool RemoveVertex(int vertex);
  /// Replaces the edge by the other diagonal of its two triangles, which keep their numbers and
  /// winding. Refused unless the edge has exactly two triangles and that diagonal is a new edge.
  bool FlipEdge(int vertexA, int vertexB);
  /// Drops all triangles; numbering starts again at 1.
  void Clear();
  /// Closes the holes among the triangles, keeping their order. When the owner renumbers its
  /// vertices too, `newVertexNumbers[old]` is the new number of each (entry 0 is unused).
  /// Answers the same kind of table for the triangles, with 0 for the removed ones.
  std::vector<int> Compact(std::span<const int> newVertexNumbers = {});

  /// Notices from the vertex source, after the move. Both are free while there is no box tree and
  /// the winding is common; on a mixed winding a move costs the valence of the vertex, and a move
  /// of all of them has the pieces found again at the next query.
  void VertexMoved(int vertex);
  void AllVerticesMoved();

  // Adjacency, which ignores winding and activity

  /// The triangle across each side: 0 on a border and on an edge of three or more triangles.
  std::array<int, 3> Neighbours(int triangle) const;
  /// The triangle across the side of `triangle` that joins two vertices, given in either order.
  int NeighbourAcross(int triangle, int vertexA, int vertexB) const;
  /// In increasing order, each once.
  std::vector<int> TrianglesAround(int vertex) const;
  /// All triangles on an edge, in increasing order.
  std::vector<int> TrianglesOfEdge(int vertexA, int vertexB) const;
  /// The vertices that share a triangle with `vertex`, in increasing order.
  std::vector<int> NeighbourVertices(int vertex) const;
  /// Whether a valid triangle has the vertex as a corner.
  bool IsVertexUsed(int vertex) const;
  /// Each edge once, lower vertex first, in the order in which the triangles bring them.
  std::vector<MeshEdge> Edges() const;
  /// The edges with three or more triangles of the scope, listed like `Edges`.
  std::vector<MeshEdge> NonManifoldEdges(Scope scope = Scope::Valid) const;
  /// There is a valid triangle, and none lacks a neighbour.
  bool IsClosed() const;
  /// The sets of triangles that neighbours connect, each in increasing order, ordered by their
  /// lowest triangle. Pieces that share only a vertex or a non-manifold edge are apart.
  std::vector<std::vector<int>> ConnectedPieces(Scope scope = Scope::Valid) const;
  /// The edges with exactly one valid triangle, chained **along** the oriented order of their
  /// triangles. Borders that touch at a vertex are told apart by following the fan of triangles;
  /// a chain that ends at a non-manifold edge is open. Order and start points depend only on the
  /// triangles and their numbers.
  std::vector<MeshBorder> FreeBorders() const;

  // Orientation

  /// True when the oriented order is the stored order (0, 1, 2), false when it is (0, 2, 1).
  /// Neighbours in a connected piece agree, and each piece is read as a whole, by this rule:
  /// - a piece stored with one winding is read as stored, inwards too (`OrientOutwards` turns it);
  /// - a piece of mixed winding that is closed (each side of its triangles has a neighbour; a side
  ///   on an edge of three or more triangles has none) bounds its volume with outward normals, so
  ///   that `ComputePolygonAreaVolume` finds it negative. A volume V too small to tell,
  ///   |V| <= 1e-9 l A + 16 eps sum(r_t A_t), is left to the next rule: A is the piece's area, l
  ///   the edge of an equilateral triangle of its mean triangle area, eps the double rounding unit,
  ///   A_t the area of a triangle t and r_t the largest coordinate of its corners, in absolute
  ///   value, about the origin or about the fixed point below (how far rounding may move them in
  ///   any copy of the mesh). Nested pieces are not told apart here: a cavity is read facing out
  ///   of itself, into the matter;
  /// - otherwise the triangles whose stored order holds the larger total area keep it. Areas F and
  ///   B within 16 eps (A + sum(r_t P_t)) of each other, P_t the perimeter of t (what moving each
  ///   corner by that rounding can change), are a tie, where the lowest triangle keeps its order.
  /// A triangle whose area or volume is not finite, as at a corner of NaN, is left out of the
  /// sums, and its piece is read as an open one. Outside a tie and a volume too small to tell, the
  /// reading of a mixed piece thus depends on the mesh as it is, and not on the edits that made
  /// it, on the order or the winding of its triangles or on its pose. A piece keeps its area, its
  /// volume about a fixed point near the mesh, the sums of r_t A_t and r_t P_t and its free sides
  /// as sums over its triangles, with 25 bytes for each triangle of a mesh of mixed winding (and
  /// about 2 more for the sums of its clusters, and 5 for each vertex for its classes of borders,
  /// below): an edit, a move of a vertex (for each of its triangles) and the split of a piece
  /// update them at the cost of the edit, so the rule itself costs constant time an edit. Constant
  /// time on a consistently wound mesh. The first edit that breaks a common winding makes the next
  /// query take a pass over the mesh, to find its pieces; they are kept from then on. A local edit
  /// keeps the flags unless it joins two pieces or leaves neighbours that cannot agree, after which
  /// the next query also takes a pass. An edit that may cut a piece first joins the neighbours of a
  /// removed triangle beside each corner whose edges all had two triangles, as they meet round it,
  /// at the cost of a count kept by vertex. A removal whose outline met the borders only in
  /// stretches on pairwise different loops leaves its piece whole: the vertices fall into classes
  /// that free sides join and that only merge, so that stretches of different classes lie on
  /// different loops, at about a constant an edit. Unless that joins them all, it walks from each
  /// of its neighbours in turn around the corners of its triangle, and on along the edge of any
  /// hole that breaks a fan there: where the neighbours meet so, within 8,192 steps each, the edit
  /// costs the shortest of these walks, about the way along the hole to the nearest bridge across
  /// it. Otherwise, after up to 8,192 steps of each walk, or as soon as the walks from one side
  /// have all gone round the edge of a hole alone, it looks for the parts from each side at once,
  /// keeping the sides at an even pace, so that it ends about the size of the smaller part: the
  /// pass groups each piece into clusters of 64 triangles and those into groups of up to 32
  /// clusters, and the look costs a step for each triangle that edits have touched, and for each
  /// untouched cluster or group elsewhere. The clusters and groups hold the piece and the sums of
  /// their triangles, so a part that came away changes piece at the same cost. A triangle put onto
  /// an edge of two triangles parts them, and their piece is looked over so at once, whatever the
  /// walks show of the triangle's former piece. A tie, which falls back to the lowest triangle of a
  /// piece, costs a look for it where edits took away the one before: along the numbers, or over
  /// the piece where that is shorter.
  bool OrientationFlag(int triangle) const;
  TriangleCorners OrientedCorners(int triangle) const;
  /// The oriented orders of all neighbours agree, as they cannot on a Moebius band.
  bool IsOriented() const;
  /// Between these two calls the flags stay as they are, and new triangles have theirs set. The
  /// calls do not nest; `FrozenWinding` pairs them on every way out.
  void BeginEdit();
  void EndEdit();
  /// Whether the flags are at hand, found since the last edit that had them found again or held
  /// within an edit, so that a query costs no pass over the mesh.
  bool IsOrientationKnown() const;

  // Normals: unit, following the oriented order, and zero where there is none

  /// Zero for a triangle without area.
  VKMMathVector TriangleNormal(int triangle) const;
  /// The mean of the normals of the edge's triangles.
  VKMMathVector EdgeNormal(int vertexA, int vertexB) const;
  /// The angle-weighted mean of the normals of the triangles around the vertex.
  VKMMathVector VertexNormal(int vertex) const;

  // Search

  /// The nearest point of the active triangles, no further than `maxDistance` unless that is 0.
  std::optional<MeshLocation> NearestLocation(const VKMMathPoint& point,
                                              double maxDistance = 0.0) const;
  /// The box tree of the valid triangles, active or not, under their numbers. Ask for it again
  /// after an edit.
  const BoxTree& Tree() const;

private:
  struct Caches;

  bool AreValidVertices(const TriangleCorners& corners) const;
  bool IsInScope(int triangle, Scope scope) const;
  void Write(int triangle, const TriangleCorners& corners);
  void UpdateTree(int triangle);

  VertexSource& _vertices;
  std::vector<TriangleCorners> _corners;  // zeros in entry 0 and for removed triangles
  int _validCount = 0;
  std::unique_ptr<Caches> _caches;
};

/// Keeps the winding flags of a store as they are while it is written, and has them found again
/// when next asked for, on every way out: a store left frozen would answer stale flags for good.
class FrozenWinding {
public:
  explicit FrozenWinding(TriangleStore& store) : _store(store) { _store.BeginEdit(); }
  ~FrozenWinding() { _store.EndEdit(); }
  FrozenWinding(const FrozenWinding&) = delete;
  FrozenWinding& operator=(const FrozenWinding&) = delete;

private:
  TriangleStore& _store;
};

}  // namespace vkm
