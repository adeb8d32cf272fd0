// Faces from loops of edges, and over a box of parameters.

#include <algorithm>
#include <unordered_map>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/CurveProjection.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"
#include "platform/topology/internal/LoopUnrolling.h"

namespace vkm {
namespace {

/// Finds the p-curves of a face's loops. Those that it makes and the face does not keep go with it.
class LoopTracer {
public:
  explicit LoopTracer(VKMSurface& surface) : _surface(surface), _made(surface.GetFactory()) {}

  /// The outer loop comes first.
  FaceRegion::Loop Trace(const std::vector<LoopEdge>& edges) {
    // An edge used twice in one loop is a seam, so the uses are counted before the first piece is
    // made.
    std::unordered_map<const VKMEdge*, int> useCounts;
    for (const LoopEdge& use : edges) {
      if (!use.edge || !use.edge->GetCurve()) VKMError::Throw(VKMError("A loop lacks an edge"));
      ++useCounts[use.edge];
    }
    const auto isSeam = [&](const LoopEdge& use) { return useCounts[use.edge] > 1; };

    // The side of a seam follows from the piece before it, so the walk starts elsewhere.
    const std::size_t first = std::ranges::find_if_not(edges, isSeam) - edges.begin();
    FaceRegion::Loop loop(edges.size());
    std::optional<VKMSurParam> reached;
    for (std::size_t step = 0; step < edges.size(); ++step) {
      // If all uses are seams, as on a whole torus, `first` equals the size and the remainder
      // starts the walk at 0. Pieces are stored at their input index, so the order of the loop
      // does not depend on where the walk begins.
      const std::size_t i = (first + step) % edges.size();
      const LoopEdge& use = edges[i];
      VKMPCurve& curve = CurveOf(use, isSeam(use), reached);
      loop[i] =
          PieceAlong(*use.edge, use.orientation < 0 ? kReversed : kForward, curve, isSeam(use));
      // The end in the loop's direction is where the next piece starts, which is what CurveOf
      // needs to pick the side of a seam.
      reached = ToSurParam(loop[i].points.back());
    }
    UnrollLoop(loop, _surface);

    // A first loop whose leading edge brings its own p-curve stays in the period in which it was
    // given. Otherwise it is moved towards the surface's limits, and later loops towards the box
    // of the first.
    if (_outerBox || !edges.front().curve) {
      ShiftLoopInto(loop, _surface, _outerBox.value_or(_surface.GetLimits()));
    }
    if (!_outerBox) _outerBox = ParamBoxOf(loop);
    return loop;
  }

  VKMPCurve* ShiftedCurve(const BorderPiece& piece) {
    // An unshifted curve is used as it is. A shifted one is replaced by a translated copy over the
    // same limits, so the edge parameters keep their meaning.
    if (piece.shift.IsZero()) return piece.curve;
    const PlainCurve trace = Translated(piece.curve->GetTrace(), {piece.shift.x, piece.shift.y, 0});
    return _surface.GetFactory()->CreatePCurve(&_surface, trace, piece.curve->GetLimits());
  }

private:
  VKMPCurve& CurveOf(const LoopEdge& use, bool isSeam, const std::optional<VKMSurParam>& reached) {
    // A curve given by the caller wins, then one that the edge curve already has on this surface,
    // and only then is one projected.
    if (use.curve) return *use.curve;
    const VKMEdgeCurve& edgeCurve = *use.edge->GetCurve();
    // No period leads from one side of the seam to the other on a surface that is merely closed.
    const bool sideMatters = isSeam && _surface.GetPeriod(0) <= 0 && _surface.GetPeriod(1) <= 0;
    // The lookup is not told which side is wanted, so where that matters its result is passed over
    // and the curve is projected from the point reached.
    VKMPCurve* gathered = edgeCurve.GetCurveOn(&_surface);
    if (gathered && !sideMatters) return *gathered;

    ProjectionSettings settings;
    settings.maxDistance = kOnSurfaceResolutions * _surface.GetTolerance().GetResolution();
    if (sideMatters) settings.startNear = reached;
    VKMPCurve* curve = CreateProjectedPCurve(edgeCurve, use.edge->GetLimits(), _surface, settings);
    if (!curve) VKMError::Throw(VKMError("An edge of the face does not lie on its surface"));
    return *_made.Add(curve, VKMRemoval::Alone);
  }

  VKMSurface& _surface;
  ScopedGeometries _made;
  std::optional<VKMSurLimits> _outerBox;
};

/// Builds the edges round a box of parameters. A side is named by the direction in which it runs
/// and by its place, 0 or 1, across the box.
class PatchBorder {
public:
  PatchBorder(VKMSurface& surface, const VKMSurLimits& limits)
      : _surface(surface), _factory(*surface.GetFactory()), _limits(limits) {}

  // The middle lines are tested rather than the sides, because a side may be a pole, as on a
  // sphere, while the patch still has an area.
  bool HasExtent() const { return !IsPole(0, kMiddle) && !IsPole(1, kMiddle); }

  std::vector<LoopEdge> BuildLoop() {
    const auto [bottom, top] = BuildSides(0);
    const auto [left, right] = BuildSides(1);
    // Bottom and right run forward, top and left backward, which goes round the box
    // counterclockwise and keeps the face on the left. A pole adds no edges: a whole sphere with
    // poles at both ends of v gives just its seam edge, used forward and then reversed.
    std::vector<LoopEdge> loop = bottom;
    loop.insert(loop.end(), right.begin(), right.end());
    for (const Side* side : {&top, &left}) {
      for (auto use = side->rbegin(); use != side->rend(); ++use) {
        loop.push_back({use->edge, kReversed, use->curve});
      }
    }
    return loop;
  }

private:
  using Side = std::vector<LoopEdge>;

  static constexpr double kMiddle = 0.5;
  static constexpr int kSamples = 7;

  // Direction 0 runs along u at a fixed fraction of v; direction 1 swaps the two.
  VKMSurParam ParamAt(int direction, double along, double across) const {
    return direction == 0 ? _limits.At(along, across) : _limits.At(across, along);
  }

  bool Coincide(const VKMSurParam& a, const VKMSurParam& b) const {
    return _surface.EvalPoint(a).DistanceTo(_surface.EvalPoint(b)) <= _factory.GetResolution();
  }

  template <class Test>
  static bool HoldsAllAlong(Test test) {
    // Tests the eight fractions 0, 1/7 and so on up to 1, and stops at the first that fails.
    for (int i = 0; i <= kSamples; ++i) {
      if (!test(double(i) / kSamples)) return false;
    }
    return true;
  }

  bool IsPole(int direction, double across) const {
    return HoldsAllAlong([&](double along) {
      return Coincide(ParamAt(direction, 0, across), ParamAt(direction, along, across));
    });
  }

  bool IsSeam(int direction) const {
    return HoldsAllAlong([&](double along) {
      return Coincide(ParamAt(direction, along, 0), ParamAt(direction, along, 1));
    });
  }

  // Corners that coincide in space get one vertex. That is what connects neighbouring sides and
  // what makes a closed side show as `start == last` in BuildSide.
  VKMVertex* CornerAt(const VKMSurParam& param) {
    for (const auto& [at, vertex] : _corners) {
      if (Coincide(at, param)) return vertex;
    }
    return _corners.emplace_back(param, BuildVertex(_factory)).second;
  }

  VKMPCurve* CreateCurve(int direction, double across) const {
    return _factory.CreatePCurve(&_surface, ParamAt(direction, 0, across),
                                 ParamAt(direction, 1, across), _limits[direction]);
  }

  Side BuildSide(int direction, double across, VKMPCurve* curve, VKMEdgeCurve& edgeCurve) {
    constexpr int kEdgesOfClosedSide = 4;
    VKMVertex* start = CornerAt(ParamAt(direction, 0, across));
    VKMVertex* const last = CornerAt(ParamAt(direction, 1, across));
    // A closed side is cut into four, so that none of its edges starts and ends at the same
    // vertex. A range from 0 to 8 gives edges over 0 to 2, 2 to 4, 4 to 6 and 6 to 8.
    const int count = start == last ? kEdgesOfClosedSide : 1;
    const VKMCrvLimits& range = _limits[direction];
    Side side;
    for (int i = 1; i <= count; ++i) {
      const VKMCrvLimits part(range.At(double(i - 1) / count), range.At(double(i) / count));
      // Only the last part is given its end vertex. The vertices in between are read back from the
      // edge and passed on as the start of the next one.
      VKMEdge* edge = BuildEdge(edgeCurve, part, start, i == count ? last : nullptr);
      side.push_back({edge, kForward, curve});
      start = edge->GetEndVertex();
    }
    return side;
  }

  /// The two sides that run in one direction, each in that direction.
  std::array<Side, 2> BuildSides(int direction) {
    std::array<Side, 2> sides;
    // Sides that meet along their whole length share one set of edges on a curve with both
    // p-curves. The copies in `sides[1]` hold the same edge pointers and differ only in their
    // p-curve, so LoopTracer counts two uses and sees a seam. If the sides are poles, the loop
    // below leaves both empty.
    if (IsSeam(direction) && !IsPole(direction, 0)) {
      VKMPCurve* low = CreateCurve(direction, 0);
      VKMPCurve* high = CreateCurve(direction, 1);
      const std::array<VKMCurve*, 2> both{low, high};
      sides[0] = sides[1] = BuildSide(direction, 0, low, *_factory.CreateSimCurve(both));
      for (LoopEdge& use : sides[1]) use.curve = high;
      return sides;
    }
    for (const int across : {0, 1}) {
      if (IsPole(direction, across)) continue;
      VKMPCurve* curve = CreateCurve(direction, across);
      sides[across] = BuildSide(direction, across, curve, *_factory.CreateSimCurve(curve));
    }
    return sides;
  }

  VKMSurface& _surface;
  VKMGeoFactory& _factory;
  VKMSurLimits _limits;
  std::vector<std::pair<VKMSurParam, VKMVertex*>> _corners;
};

}  // namespace

VKMFace* BuildFace(VKMSurface& surface, const std::vector<std::vector<LoopEdge>>& loops) {
  // The tracer has to outlive the calls of SetGeometryOnFace below, since curves that it made and
  // nobody uses go when it does.
  LoopTracer tracer(surface);
  // All loops are traced before the face is created, so an error raised while tracing leaves no
  // half-built face in the factory.
  std::vector<FaceRegion::Loop> traced;
  for (const std::vector<LoopEdge>& edges : loops) {
    if (!edges.empty()) traced.push_back(tracer.Trace(edges));
  }

  VKMGeoFactory& factory = *surface.GetFactory();
  VKMFace* face = factory.Adopt(new VKMFace);
  face->SetSurface(&surface);
  for (const FaceRegion::Loop& pieces : traced) {
    VKMLoop* loop = factory.Adopt(new VKMLoop);
    for (const BorderPiece& piece : pieces) {
      // Poles have no edge and exist only in the parameter plane, so the topological loop goes
      // without them.
      if (!piece.edge) continue;
      loop->AddEdge(piece.edge, piece.orientation);
      const bool isSeam = piece.kind == BorderPiece::Kind::Seam;
      // A seam has two p-curves on the same face, told apart by the orientation of the use. Other
      // edges have one that serves either way.
      piece.edge->SetGeometryOnFace(face, tracer.ShiftedCurve(piece),
                                    isSeam ? piece.orientation : kUnknownOrientation);
    }
    face->AddLoop(loop);
  }
  return face;
}

void FitSurfaceLimits(const VKMFace& face) {
  // It is the surface that changes, so whatever else shares it sees the new limits too. The face
  // must have a surface.
  const VKMSurLimits box = face.GetParamBox();
  face.GetSurface()->SetLimits(box);
}

VKMFace* BuildPatchFace(VKMSurface& surface, const VKMSurLimits& limits) {
  PatchBorder border(surface, limits);
  // Finite limits are checked first, so that the surface is not evaluated at unbounded parameters.
  // Null means that there is no patch to build.
  if (!limits.IsFinite() || !border.HasExtent()) return nullptr;
  // The border supplies a p-curve with each use, so nothing is projected and the loop stays in the
  // period of `limits`.
  return BuildFace(surface, {border.BuildLoop()});
}

}  // namespace vkm
