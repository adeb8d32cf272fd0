/*
 * Meshes a body on one shared list of points. Edges are indexed first, then each face gets its
 * region and gauge and registers with the edges on its border, and only then are the edges
 * sampled, under the load of those faces. Faces are meshed in rounds: each traces its border from
 * the current polylines and either gets triangles or names segments to halve, which makes the
 * faces along that edge pending again. The results are copied out at the end. Faces meet without
 * gaps because they take their border points from the edges by index.
 */
#include "platform/modeler/tessellation/internal/BodyMesher.h"

#include <deque>
#include <set>
#include <unordered_map>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/tessellation/internal/CurveSampler.h"
#include "platform/modeler/tessellation/internal/FaceMesher.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/VKMMeshSurface.h"

namespace vkm {
namespace {

/// A segment of an edge's polyline: the edge, and the rank of its end with the lower parameter.
using EdgeSegment = std::pair<int, int>;

/// A face's border, and where its segments come from.
struct TracedBorder : FaceBorder {
  // Entry i of `segments` and `pieces` belongs to the chord from `nodes[i]` to `nodes[next[i]]`,
  // so an index of a chord serves for all of these lists.
  std::vector<EdgeSegment> segments;
  std::vector<const BorderPiece*> pieces;
  /// A pole needs a ring of points between itself and the rest of the border.
  std::vector<EdgeSegment> segmentsWithoutRing;
};

// A face that fails its preparation stays in the list with `isPending` false. The rounds pass it
// over, and it still reaches the mesh, in its place in the body's order.
struct FaceWork {
  Oriented<VKMFace> face;
  std::optional<FaceRegion> region;
  std::optional<SurfaceGauge> gauge;
  std::optional<FaceTriangles> result;
  bool isPending = false;
};

/// Samples each edge once for all its faces, then meshes the faces. A face that finds its border
/// too coarse has segments halved, and the faces along them are meshed again.
class BodyMesher {
public:
  BodyMesher(const VKMBody& body, const VKMTessSettings& settings)
      : _body(body),
        _fineness(settings, body.GetTolerance().GetResolution()),
        _standIns(body.GetFactory()) {}

  BodyMesh Run() {
    for (VKMEdge* edge : _body.GetAllEdges()) {
      if (edge->GetCurve()) IndexOf(edge);
    }
    _ownEdgeCount = static_cast<int>(_mesh.edges.size());
    // All faces come before the first sampling, which needs their gauges, their uses of the edges
    // and the joined vertices.
    for (const auto& face : _body.GetOrientedFaces()) PrepareFace(face);
    for (int edge = 0; edge < std::ssize(_mesh.edges); ++edge) SampleEdge(edge);
    MeshFaces();
    for (const FaceWork& work : _faces) AddFace(work);
    _mesh.edges.resize(_ownEdgeCount);
    return std::move(_mesh);
  }

private:
  // A face whose border runs along an edge twice, as at a seam, has two uses of it, one for each
  // piece.
  struct EdgeUse {
    int face;
    const BorderPiece* piece;
  };

  // Each new edge also gets its list of uses, which keeps `_uses` parallel to `_mesh.edges`.
  int IndexOf(VKMEdge* edge) {
    const auto [place, isNew] = _edgeIndices.emplace(edge, static_cast<int>(_mesh.edges.size()));
    if (isNew) {
      _mesh.edges.push_back({edge, {}, {}});
      _uses.emplace_back();
    }
    return place->second;
  }

  int AddPoint(const BodyMesh::Point& point) {
    _mesh.points.push_back(point);
    return static_cast<int>(_mesh.points.size()) - 1;
  }

  void PrepareFace(const Oriented<VKMFace>& face) {
    FaceWork& work = _faces.emplace_back();
    work.face = face;
    VKMSurface* surface = face.cell->GetSurface();
    if (!surface) return;
    try {
      const VKMFace* bounded = face.cell;
      // A face without loops covers its whole surface, so a patch face built on the surface's
      // limits lends it a border. The edges of that patch are indexed after the body's own.
      if (bounded->GetNbLoops() == 0)
        bounded = _standIns.Add(BuildPatchFace(*surface, surface->GetLimits()));
      if (!bounded) return;
      work.region.emplace(*bounded);
      work.gauge.emplace(*work.region, _fineness.ForFaces());
    } catch (const VKMError&) {
      return;  // the face stays without triangles
    }
    // This comes before the uses are recorded, so a face that cannot be meshed does not refine the
    // edges of its neighbours.
    if (!std::ranges::all_of(work.region->GetLoops(), [&](auto& loop) { return Join(loop); }))
      return;

    work.isPending = true;
    for (const auto& loop : work.region->GetLoops()) {
      for (const BorderPiece& piece : loop) {
        if (!piece.edge) continue;
        const int edge = IndexOf(piece.edge);
        _uses[edge].push_back({static_cast<int>(_faces.size()) - 1, &piece});
      }
    }
  }

  // Follows the links to the vertex that stands for the whole group: after A to B and B to C, A
  // gives C. The chain ends because `Join` links only two different vertices that have no link
  // yet.
  VKMVertex* Joined(VKMVertex* vertex) const {
    for (auto to = _joinedTo.find(vertex); to != _joinedTo.end(); to = _joinedTo.find(vertex))
      vertex = to->second;
    return vertex;
  }

  /// Edges of a loop may meet at two coincident vertices, which then get one point. False when
  /// the loop has a gap.
  bool Join(const FaceRegion::Loop& loop) {
    constexpr double kGapInResolutions = 100;
    std::vector<OrientedEdge> edges;
    for (const BorderPiece& piece : loop) {
      if (piece.edge) edges.push_back({piece.edge, piece.orientation});
    }
    for (std::size_t i = 0; i < edges.size(); ++i) {
      VKMVertex* exit = Joined(ExitOf(edges[i]));
      // The remainder pairs the last edge with the first, so the closing of the loop is tested
      // too. A single edge is tested against itself.
      VKMVertex* entry = Joined(EntryOf(edges[(i + 1) % edges.size()]));
      if (!exit || !entry) return false;
      if (exit == entry) continue;
      if (exit->GetPosition().DistanceTo(entry->GetPosition()) >
          kGapInResolutions * _fineness.resolution)
        return false;
      _joinedTo[exit] = entry;
    }
    // A loop of nothing but poles has no edge to take points from, and counts as a gap.
    return !edges.empty();
  }

  /// A stand-in does not outlive the run, so no point names its cells.
  int PointInside(VKMEdge* edge, double param, bool isOwn) {
    return AddPoint({edge->EvalPoint(param), nullptr, isOwn ? edge : nullptr, param});
  }

  // Edges that end at the same vertex, or at joined ones, get the same point index here. This is
  // why sampling has to wait until all loops are joined.
  int PointAtEnd(VKMEdge* edge, short side, bool isOwn) {
    VKMVertex* vertex = Joined(edge->GetVertex(side));
    if (!vertex) return PointInside(edge, edge->GetParam(side), isOwn);
    const auto [place, isNew] = _vertexPoints.emplace(vertex, 0);
    if (isNew) place->second = AddPoint({vertex->GetPosition(), isOwn ? vertex : nullptr});
    return place->second;
  }

  void SampleEdge(int index) {
    const bool isOwn = index < _ownEdgeCount;
    auto& [edge, params, points] = _mesh.edges[index];
    // The face that needs the finest border decides, since all faces along the edge share its
    // points.
    const auto faceLoad = [&](const VKMCrvLimits& segment) {
      double load = 0;
      for (const auto& [face, piece] : _uses[index]) {
        load = std::max(load, _faces[face].gauge->Load(piece->Eval(segment.GetLow()),
                                                       piece->Eval(segment.GetHigh())));
      }
      return load;
    };
    params = SampleCurve(*edge->GetCurve(), edge->GetLimits(),
                         _uses[index].empty() ? _fineness : _fineness.ForFaces(), faceLoad);

    // The points follow the rising parameters, not the edge's direction. An edge that runs from 5
    // down to 2 has its end vertex at parameter 2, so that vertex gives the first point.
    const bool rises = edge->GetStartParam() <= edge->GetEndParam();
    points.push_back(PointAtEnd(edge, rises ? VKMEdge::kStart : VKMEdge::kEnd, isOwn));
    for (std::size_t i = 1; i + 1 < params.size(); ++i)
      points.push_back(PointInside(edge, params[i], isOwn));
    points.push_back(PointAtEnd(edge, rises ? VKMEdge::kEnd : VKMEdge::kStart, isOwn));
    for (std::size_t i = 1; i < points.size(); ++i) ReserveChord(points[i - 1], points[i]);
  }

  // The lower index comes first in the key, so the chord between points 7 and 3 is found as (3, 7)
  // from either side. The owner -1 is no face's index, which marks the chord as part of an edge.
  void ReserveChord(int from, int to) { _chords[std::minmax(from, to)] = -1; }

  // Appends one closed ring of nodes. Each piece gives all its points but the last, which the
  // following piece gives as its first.
  void TraceLoop(const FaceRegion::Loop& loop, TracedBorder& border) const {
    const int first = static_cast<int>(border.nodes.size());
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const BorderPiece& piece = loop[i];
      if (!piece.edge) continue;
      const BorderPiece& before = loop[(i + loop.size() - 1) % loop.size()];
      const BorderPiece& after = loop[(i + 1) % loop.size()];
      const int index = _edgeIndices.at(piece.edge);
      const auto& [edge, params, points] = _mesh.edges[index];
      const int count = static_cast<int>(params.size()) - 1;
      if (count == 1 && points[0] == points[1]) continue;  // it has no length

      const bool rises = piece.params.front() <= piece.params.back();
      for (int step = 0; step < count; ++step) {
        // On a falling piece with 3 segments the nodes take ranks 3, 2, 1 and the segments 2, 1,
        // 0, because a segment is named by its end with the lower parameter.
        const int rank = rises ? step : count - step;
        FaceNode node{piece.Eval(params[rank]), _mesh.points[points[rank]].position, points[rank],
                      std::nullopt};
        // A piece without an edge is a pole: a line in the parameter plane, but one point in
        // space. It gets no node of its own; the next node sits at the middle of the line and
        // carries its extent.
        if (step == 0 && !before.edge) {
          node.uv = Midpoint(before.points.front(), before.points.back());
          node.pole = before.points.back() - before.points.front();
        }
        border.nodes.push_back(node);
        border.next.push_back(static_cast<int>(border.nodes.size()));
        border.segments.emplace_back(index, rises ? rank : rank - 1);
        border.pieces.push_back(&piece);
        // Each pole beside the piece takes up one segment, and one more has to remain. Between two
        // poles, 2 segments are still too few and 3 are enough.
        if (count <= !before.edge + !after.edge)
          border.segmentsWithoutRing.push_back(border.segments.back());
      }
    }
    // The last node pointed one past the end and now closes the ring. A loop that added nothing
    // must not touch the ring before it.
    if (std::ssize(border.nodes) > first) border.next.back() = first;
  }

  VKMCrvLimits RangeOf(const EdgeSegment& segment) const {
    const auto& params = _mesh.edges[segment.first].params;
    return {params[segment.second], params[segment.second + 1]};
  }

  /// How far, in space, a piece bulges from its chord in the parameter plane.
  static double Bulge(const BorderPiece& piece, const VKMCrvLimits& range,
                      const SurfaceGauge& gauge) {
    const VKMMathPoint2D start = piece.Eval(range.GetLow());
    const VKMMathVector2D along = (piece.Eval(range.GetHigh()) - start).Normalized();
    double bulge = 0;
    for (const double fraction : {0.25, 0.5, 0.75}) {
      const VKMMathPoint2D uv = piece.Eval(range.At(fraction));
      // The foot is the nearest point on the chord's line. Both are lifted to the surface, as a
      // distance in the parameter plane says nothing about the size in space.
      const VKMMathPoint2D foot = start + Dot(uv - start, along) * along;
      bulge = std::max(bulge, gauge.Lift(uv).DistanceTo(gauge.Lift(foot)));
    }
    return bulge;
  }

  /// Chords cross or pass a hole when the border is coarser than the face is narrow. Halving those
  /// that bulge most, and those at poles, brings the polygon closer to the true region.
  std::vector<EdgeSegment> SegmentsToUntangle(const TracedBorder& border,
                                              const SurfaceGauge& gauge) const {
    constexpr double kLeastBulge = 0.1;  // in resolutions
    std::vector<double> bulges;
    double threshold = kLeastBulge * _fineness.resolution;
    for (std::size_t i = 0; i < border.nodes.size(); ++i) {
      bulges.push_back(Bulge(*border.pieces[i], RangeOf(border.segments[i]), gauge));
      // Half the largest bulge is the bar: of bulges 8, 5 and 3 the first two are halved. Where
      // all are below the least bulge, only chords at poles are left to halve.
      threshold = std::max(threshold, bulges.back() / 2);
    }
    std::vector<EdgeSegment> segments;
    for (std::size_t i = 0; i < border.nodes.size(); ++i) {
      const FaceNode &from = border.nodes[i], &to = border.nodes[border.next[i]];
      const bool cutsPole =
          (from.pole || to.pole) && from.position.DistanceTo(to.position) > _fineness.resolution;
      if (cutsPole || bulges[i] > threshold) segments.push_back(border.segments[i]);
    }
    return segments;
  }

  /// Gives the face a result, or answers the segments to halve first; neither when it is hopeless.
  std::vector<EdgeSegment> TryFace(int index) {
    FaceWork& work = _faces[index];
    TracedBorder border;
    for (const auto& loop : work.region->GetLoops()) TraceLoop(loop, border);
    if (!border.segmentsWithoutRing.empty()) return border.segmentsWithoutRing;

    std::optional<FaceTriangles> result;
    try {
      result = MeshFace(border, *work.gauge, _fineness, index, _chords);
    } catch (const VKMError&) {
      // No segments and no result: the face is tried again only if a neighbour has a shared edge
      // halved.
      return {};
    }
    if (!result) return SegmentsToUntangle(border, *work.gauge);

    std::vector<EdgeSegment> segments;
    for (const int segment : result->coarseSegments) segments.push_back(border.segments[segment]);
    // A result on a border that is about to change is dropped, as its nodes would not match the
    // new polyline.
    if (segments.empty()) work.result = std::move(result);
    return segments;
  }

  void Halve(const EdgeSegment& segment) {
    const auto [index, rank] = segment;
    auto& [edge, params, points] = _mesh.edges[index];
    const double param = RangeOf(segment).At(0.5);
    const int point = PointInside(edge, param, index < _ownEdgeCount);
    // Both reservations read the ends of the segment by rank, so they must come before the
    // insertions, which shift the ranks.
    ReserveChord(points[rank], point);
    ReserveChord(points[rank + 1], point);
    params.insert(params.begin() + rank + 1, param);
    points.insert(points.begin() + rank + 1, point);
    // This includes the face that asked for the halving.
    for (const EdgeUse& use : _uses[index]) _faces[use.face].isPending = true;
  }

  void MeshFaces() {
    constexpr int kMaxRounds = 40;
    for (int round = 1; round <= kMaxRounds; ++round) {
      // Falling, so that halving one segment leaves the ranks of those still to come.
      std::set<EdgeSegment, std::greater<>> coarse;
      for (int face = 0; face < std::ssize(_faces); ++face) {
        if (!std::exchange(_faces[face].isPending, false)) continue;
        _faces[face].result.reset();
        // Two faces may ask for the same segment; the set keeps it once, so it is halved once.
        for (const EdgeSegment& segment : TryFace(face)) coarse.insert(segment);
      }
      // The last round returns before halving. Otherwise the edges would have points that the
      // finished faces lack.
      if (coarse.empty() || round == kMaxRounds) return;
      for (const EdgeSegment& segment : coarse) Halve(segment);
    }
  }

  void AddFace(const FaceWork& work) {
    auto& face =
        _mesh.faces.emplace_back(BodyMesh::Face{work.face.cell, work.face.orientation, {}, {}, {}});
    if (const auto* polyhedral = dynamic_cast<const VKMMeshSurface*>(face.face->GetGeometry())) {
      // A polyhedral face brings its own points and triangles, which are taken over as they are.
      for (const VKMMathPoint& position : polyhedral->GetMesh().points)
        face.points.push_back(AddPoint({position}));
      face.uv.resize(face.points.size());
      face.triangles = polyhedral->GetMesh().triangles;
    }
    if (!work.result) return;

    std::vector<int> ranks;
    std::unordered_map<int, int> borderRanks;
    for (const FaceNode& node : work.result->nodes) {
      const int next = static_cast<int>(face.points.size());
      // Nodes that share a point of the body, like the two sides of a seam, fall together into one
      // rank, and the first one's `uv` is kept. Nodes with a negative point lie inside the face
      // and get new points.
      ranks.push_back(node.point < 0 ? next : borderRanks.emplace(node.point, next).first->second);
      if (ranks.back() != next) continue;
      face.points.push_back(node.point < 0 ? AddPoint({node.position}) : node.point);
      face.uv.push_back(node.uv);
    }
    for (const auto& [a, b, c] : work.result->triangles) {
      // Merging can flatten a triangle. If nodes 0 and 5 name the same point, triangle (0, 5, 3)
      // has two equal ranks and is left out.
      if (ranks[a] != ranks[b] && ranks[b] != ranks[c] && ranks[c] != ranks[a])
        face.triangles.push_back({ranks[a], ranks[b], ranks[c]});
    }
  }

  const VKMBody& _body;
  Fineness _fineness;
  ScopedGeometries _standIns;  // for faces without loops
  BodyMesh _mesh;
  std::deque<FaceWork> _faces;  // `_uses` points into it
  std::vector<std::vector<EdgeUse>> _uses;
  int _ownEdgeCount = 0;  // the edges of stand-ins follow
  std::unordered_map<const VKMEdge*, int> _edgeIndices;
  // The keys are the vertices that `Joined` answers, so a group has one entry.
  std::unordered_map<const VKMVertex*, int> _vertexPoints;
  std::unordered_map<const VKMVertex*, VKMVertex*> _joinedTo;
  ChordOwners _chords;
};

}  // namespace

// A mesher serves for one run, which moves its mesh out.
BodyMesh MeshBody(const VKMBody& body, const VKMTessSettings& settings) {
  return BodyMesher(body, settings).Run();
}

}  // namespace vkm
