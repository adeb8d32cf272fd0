#include "platform/modeler/filling/FaceHealing.h"

#include <algorithm>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"

namespace vkm {
namespace {

/// In resolutions: the sag of the polylines, and the length up to which a stretch is a point.
constexpr double kSag = 1;
constexpr double kPointLength = 2;

/// A place on a loop: the index of a piece, plus the share of its parameters that lies behind.
using Place = double;

/// The two places at which a loop passes one point, the earlier first.
using Crossing = std::array<Place, 2>;

/// A loop of a face as one closed curve in the parameter plane.
class LoopPath {
public:
  LoopPath(const FaceRegion& region, const FaceRegion::Loop& pieces)
      : _surface(region.GetSurface()),
        _pieces(pieces),
        _pointLength(kPointLength * _surface.GetTolerance().GetResolution()) {}

  std::vector<Crossing> FindCrossings() const {
    std::vector<Chord> chords = Chords();
    std::ranges::stable_sort(chords, {}, &Chord::Left);
    std::vector<Crossing> crossings;
    for (auto first = chords.begin(); first != chords.end(); ++first) {
      for (auto second = first + 1; second != chords.end() && second->Left() <= first->Right();
           ++second) {
        const std::optional<Crossing> found = CrossingOf(*first, *second);
        if (!found) continue;
        const auto isSame = [&](const Crossing& known) {
          return AreOne(known[0], (*found)[0]) && AreOne(known[1], (*found)[1]);
        };
        if (std::ranges::none_of(crossings, isSame)) crossings.push_back(*found);
      }
    }
    return crossings;
  }

  /// A stretch within one piece.
  struct Stretch {
    int piece;
    double from, to;  ///< Shares of the piece.
  };

  /// Changing over to the other strand at every crossing leaves simple loops.
  std::vector<std::vector<Stretch>> SplitAt(const std::vector<Crossing>& crossings) const {
    std::vector<Crossing> cuts;  // where one arrives, and where one goes on
    for (const auto& [early, late] : crossings)
      cuts.insert(cuts.end(), {{early, late}, {late, early}});
    std::ranges::sort(cuts);

    std::vector<std::vector<Stretch>> loops;
    std::vector<bool> isLeft(cuts.size());
    for (size_t first = 0; first < cuts.size(); ++first) {
      std::vector<Stretch> loop;
      for (size_t cut = first; !isLeft[cut];) {
        isLeft[cut] = true;
        const bool wraps = cut + 1 == cuts.size();
        const auto [arrival, onward] = cuts[wraps ? 0 : cut + 1];
        AppendStretches(cuts[cut][0], wraps ? arrival + Count() : arrival, loop);
        cut = std::ranges::lower_bound(cuts, Crossing{onward, arrival}) - cuts.begin();
      }
      if (!loop.empty()) loops.push_back(std::move(loop));
    }
    return loops;
  }

  /// New edges along a simple loop, counter-clockwise.
  std::vector<LoopEdge> BuildEdges(std::vector<Stretch> loop) const {
    if (IsClockwise(loop)) {
      std::ranges::reverse(loop);
      for (Stretch& stretch : loop) std::swap(stretch.from, stretch.to);
    }
    std::erase_if(loop, [&](const Stretch& stretch) { return !_pieces[stretch.piece].curve; });
    std::vector<VKMVertex*> vertices;
    for (size_t i = 0; i < loop.size(); ++i)
      vertices.push_back(BuildVertex(*_surface.GetFactory()));

    std::vector<LoopEdge> edges;
    for (size_t i = 0; i < loop.size(); ++i) {
      const double from = ParamOf(loop[i].piece, loop[i].from),
                   to = ParamOf(loop[i].piece, loop[i].to);
      VKMVertex *start = vertices[i], *end = vertices[(i + 1) % loop.size()];
      if (to < from) std::swap(start, end);
      VKMPCurve* curve = _pieces[loop[i].piece].curve;
      edges.push_back(
          {BuildEdge(*curve, {from, to}, start, end), to < from ? kReversed : kForward, curve});
    }
    return edges;
  }

private:
  static constexpr int kStretchSteps = 32;

  struct Chord {
    Stretch stretch;
    VKMMathPoint2D start, end;

    double Left() const { return std::min(start.x, end.x); }
    double Right() const { return std::max(start.x, end.x); }
  };

  int Count() const { return static_cast<int>(_pieces.size()); }

  double ParamOf(int piece, double share) const {
    return std::lerp(_pieces[piece].params.front(), _pieces[piece].params.back(), share);
  }
  VKMMathPoint2D PointOf(int piece, double share) const {
    return _pieces[piece].Eval(ParamOf(piece, share));
  }
  VKMMathVector2D VelocityOf(int piece, double share) const {
    return (ParamOf(piece, 1) - ParamOf(piece, 0)) *
           _pieces[piece].EvalDeriv(ParamOf(piece, share));
  }
  VKMMathPoint ImageOf(int piece, double share) const {
    return _surface.EvalPoint(ToSurParam(PointOf(piece, share)));
  }

  std::vector<Chord> Chords() const {
    std::vector<Chord> chords;
    for (int index = 0; index < Count(); ++index) {
      const BorderPiece& piece = _pieces[index];
      const auto shareOf = [&](size_t i) {
        return (piece.params[i] - piece.params.front()) /
               (piece.params.back() - piece.params.front());
      };
      for (size_t i = 1; i < piece.points.size(); ++i)
        chords.push_back(
            {{index, shareOf(i - 1), shareOf(i)}, piece.points[i - 1], piece.points[i]});
    }
    return chords;
  }

  bool IsPoint(const Stretch& stretch) const {
    const VKMMathPoint start = ImageOf(stretch.piece, stretch.from);
    for (int step = kStretchSteps; step > 0; --step) {
      const double share = std::lerp(stretch.from, stretch.to, double(step) / kStretchSteps);
      if (start.DistanceTo(ImageOf(stretch.piece, share)) > _pointLength) return false;
    }
    return true;
  }

  /// Those that are points are left out. `to` may lie in the next round.
  void AppendStretches(Place from, Place to, std::vector<Stretch>& stretches) const {
    for (int piece = static_cast<int>(from); piece < to; ++piece) {
      const Stretch stretch{piece % Count(), std::max(from - piece, 0.0),
                            std::min(to - piece, 1.0)};
      if (!IsPoint(stretch)) stretches.push_back(stretch);
    }
  }

  /// Whether nothing of the loop lies between two places, one way round or the other.
  bool AreOne(Place a, Place b) const {
    std::vector<Stretch> between, around;
    AppendStretches(std::min(a, b), std::max(a, b), between);
    if (between.empty()) return true;
    AppendStretches(std::max(a, b), std::min(a, b) + Count(), around);
    return around.empty();
  }

  /// Where the exact curves cross, if their chords do.
  std::optional<Crossing> CrossingOf(const Chord& a, const Chord& b) const {
    constexpr int kNewtonSteps = 12;
    constexpr double kSlack = 1e-9;
    if (a.start == b.end || a.end == b.start) return std::nullopt;
    const VKMMathVector2D alongA = a.end - a.start, alongB = b.end - b.start;
    const double turn = Cross(alongA, alongB);
    if (std::abs(turn) <= kNumericalEpsilon * alongA.Norm() * alongB.Norm()) return std::nullopt;
    const double onA = Cross(b.start - a.start, alongB) / turn;
    const double onB = Cross(b.start - a.start, alongA) / turn;
    if (std::min(onA, onB) < -kSlack || std::max(onA, onB) > 1 + kSlack) return std::nullopt;

    const int pieceA = a.stretch.piece, pieceB = b.stretch.piece;
    double shareA = std::lerp(a.stretch.from, a.stretch.to, onA);
    double shareB = std::lerp(b.stretch.from, b.stretch.to, onB);
    for (int step = 0; step < kNewtonSteps; ++step) {
      const VKMMathVector2D gap = PointOf(pieceB, shareB) - PointOf(pieceA, shareA);
      const VKMMathVector2D speedA = VelocityOf(pieceA, shareA),
                            speedB = VelocityOf(pieceB, shareB);
      const double determinant = Cross(speedA, speedB);
      if (determinant == 0) break;
      shareA = std::clamp(shareA + Cross(gap, speedB) / determinant, 0.0, 1.0);
      shareB = std::clamp(shareB + Cross(gap, speedA) / determinant, 0.0, 1.0);
    }
    const Place placeA = pieceA + shareA, placeB = pieceB + shareB;
    const double miss = ImageOf(pieceA, shareA).DistanceTo(ImageOf(pieceB, shareB));
    if (!(miss <= _pointLength) || AreOne(placeA, placeB)) return std::nullopt;
    return Crossing{std::min(placeA, placeB), std::max(placeA, placeB)};
  }

  bool IsClockwise(const std::vector<Stretch>& loop) const {
    const VKMMathPoint2D origin = PointOf(loop.front().piece, loop.front().from);
    VKMMathVector2D previous;
    double area = 0;
    for (const Stretch& stretch : loop) {
      for (int step = 1; step <= kStretchSteps; ++step) {
        const double share = std::lerp(stretch.from, stretch.to, double(step) / kStretchSteps);
        const VKMMathVector2D next = PointOf(stretch.piece, share) - origin;
        area += Cross(std::exchange(previous, next), next);
      }
    }
    return area < 0;
  }

  const VKMSurface& _surface;
  const FaceRegion::Loop& _pieces;
  double _pointLength;
};

FaceRegion FineRegion(const VKMFace& face) {
  return FaceRegion(face, kSag * face.GetTolerance().GetResolution());
}

bool CrossesItself(const VKMFace* face) {
  if (!face->GetSurface()) return false;
  const FaceRegion region = FineRegion(*face);
  return std::ranges::any_of(region.GetLoops(), [&](const FaceRegion::Loop& loop) {
    return !LoopPath(region, loop).FindCrossings().empty();
  });
}

/// The face on an outer loop, with those holes of the original that lie inside it.
VKMFace* BuildPart(VKMSurface& surface, const FaceRegion& original, std::vector<LoopEdge> outer) {
  VKMFace* part = BuildFace(surface, {outer});
  std::vector<std::vector<LoopEdge>> loops{std::move(outer)};
  for (const FaceRegion::Loop& hole : std::span(original.GetLoops()).subspan(1)) {
    if (!FaceRegion(*part).Contains(ToSurParam(hole.front().points.front()))) continue;
    loops.emplace_back();
    for (const BorderPiece& piece : hole)
      if (piece.edge) loops.back().push_back({piece.edge, piece.orientation, piece.curve});
  }
  if (loops.size() == 1) return part;
  VKMFace* pierced = BuildFace(surface, loops);
  surface.GetFactory()->Remove(part, VKMRemoval::WithDependencies);
  return pierced;
}

std::vector<VKMFace*> SimpleFacesOf(VKMFace* face) {
  if (!face->GetSurface()) return {face};
  const FaceRegion region = FineRegion(*face);
  const LoopPath path(region, region.GetLoops().front());
  const std::vector<Crossing> crossings = path.FindCrossings();
  if (crossings.empty()) return {face};
  std::vector<VKMFace*> faces;
  for (const auto& loop : path.SplitAt(crossings))
    faces.push_back(BuildPart(*face->GetSurface(), region, path.BuildEdges(loop)));
  return faces;
}

}  // namespace
}  // namespace vkm

int VKMIPGMFaceBoundaryIntersectionChecker::Run() {
  _hasIntersection = std::ranges::any_of(_body->GetAllFaces(), vkm::CrossesItself);
  return 0;
}

VKMBody* VKMIPGMFaceHealerOperator::Build() {
  std::vector<vkm::Oriented<VKMFace>> parts;
  for (const auto& [face, sense] : _body->GetOrientedFaces())
    for (VKMFace* part : vkm::SimpleFacesOf(face)) parts.push_back({part, sense});
  if (parts.empty()) return nullptr;
  VKMBody* body = GetFactory()->CreateBody();
  for (const auto& part : parts) vkm::AddShell(*body, {part});
  return body;
}

VKMIPGMFaceBoundaryIntersectionChecker* VKMPGMCreateFaceBoundaryIntersectionChecker(
    VKMGeoFactory* factory, VKMTopData* data, const VKMBody* body) {
  if (!factory || !body) return nullptr;
  return new VKMIPGMFaceBoundaryIntersectionChecker(*factory, data, *body);
}

VKMIPGMFaceHealerOperator* VKMPGMCreateFaceHealerOperator(VKMGeoFactory* factory, VKMTopData* data,
                                                          const VKMBody* body) {
  return factory && body ? new VKMIPGMFaceHealerOperator(*factory, data, *body) : nullptr;
}
