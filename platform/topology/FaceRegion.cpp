/*
 * Turns the loops of a face into closed plane curves in the parameters of its surface, and answers
 * questions about the region inside. The constructor does the costly work in a fixed order: make
 * pieces from edges, unroll them over periods, take the box from the first loop and shift later
 * loops towards it, then sample the pieces and join their points into polylines. The point queries
 * read only the polylines and the box, by crossing them with lines of constant v. The exact curves
 * stay in the pieces for evaluation.
 */
#include "platform/topology/FaceRegion.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/topology/Topology.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"
#include "platform/topology/internal/LoopUnrolling.h"

namespace vkm {
namespace {

using Polyline = std::vector<VKMMathPoint2D>;

FaceRegion::Loop LoopOfLimits(const VKMSurLimits& limits) {
  // The corners go counterclockwise, so the region lies on the left of each side. The sides have
  // no curve, and their parameters are fractions from 0 to 1.
  const VKMSurParam corners[] = {limits.At(0, 0), limits.At(1, 0), limits.At(1, 1),
                                 limits.At(0, 1)};
  FaceRegion::Loop loop(std::size(corners));
  for (std::size_t side = 0; side < loop.size(); ++side) {
    loop[side].kind = BorderPiece::Kind::Limit;
    loop[side].points = {ToPlanePoint(corners[side]),
                         ToPlanePoint(corners[(side + 1) % loop.size()])};
    loop[side].params = {0, 1};
  }
  return loop;
}

FaceRegion::Loop LoopOfEdges(const VKMLoop& edges, const VKMFace& face) {
  std::unordered_map<const VKMEdge*, int> useCounts;
  const std::vector<OrientedEdge> uses = edges.GetEdges();
  for (const OrientedEdge& use : uses) ++useCounts[use.cell];

  FaceRegion::Loop loop;
  for (const auto& [edge, orientation] : uses) {
    VKMPCurve* curve = edge->GetGeometryOnFace(&face, orientation);
    // A p-curve found here is stored on the edge, so later lookups can use it. Building a region
    // can therefore alter an edge although the face is const.
    if (!curve) {
      curve = VKMPGMTopologicalBasic::GetGeometryOn(nullptr, edge, &face);
      edge->SetGeometryOnFace(&face, curve);
    }
    if (!curve) VKMError::Throw(VKMError("An edge of the face does not lie on its surface"));
    loop.push_back(PieceAlong(*edge, orientation, *curve, useCounts[edge] > 1));
  }
  UnrollLoop(loop, *face.GetSurface());
  return loop;
}

/// Fills the polyline of a piece between its two ends.
class PieceSampler {
public:
  PieceSampler(BorderPiece& piece, const VKMSurface& surface, double sag)
      : _piece(piece), _surface(surface), _sag(sag) {}

  void Run() {
    // A chord can meet its arc in the middle by chance, but hardly on a quarter of one.
    constexpr int kFirstCuts = 4;
    // Straight pieces, among them poles and limits, keep just their two ends.
    if (!_piece.curve || std::holds_alternative<LinearCurve>(_piece.curve->GetTrace())) return;

    // The direction must be read before `params` is overwritten. Sampling goes by rising
    // parameter, and a falling piece is turned round at the end.
    const bool falls = _piece.params.back() < _piece.params.front();
    const VKMCrvLimits range(_piece.params.front(), _piece.params.back());
    _piece.params = {range.GetLow()};
    _piece.points = {_piece.Eval(range.GetLow())};
    const ParametricCurve& trace = AsParametric(_piece.curve->GetTrace());
    // Splitting at the breaks puts a polyline point on each of them, so no chord cuts across a
    // kink.
    for (const VKMCrvLimits& arc : SplitAt(range, trace.GetBreaks(range))) {
      for (int cut = 1; cut <= kFirstCuts; ++cut) AdvanceTo(arc.At(double(cut) / kFirstCuts), 0);
    }
    if (falls) {
      std::ranges::reverse(_piece.params);
      std::ranges::reverse(_piece.points);
    }
  }

private:
  // Expects the start of the chord as the last stored point. The first half must be finished
  // before the second, because it stores the middle from which the second goes on. The depth limit
  // allows at most 4096 chords for one first cut.
  void AdvanceTo(double param, int depth) {
    constexpr int kMaxDepth = 12;
    const VKMMathPoint2D point = _piece.Eval(param);
    const double middle = (_piece.params.back() + param) / 2;
    if (depth < kMaxDepth && Strays(_piece.Eval(middle), Midpoint(_piece.points.back(), point))) {
      AdvanceTo(middle, depth + 1);
      AdvanceTo(param, depth + 1);
      return;
    }
    _piece.params.push_back(param);
    _piece.points.push_back(point);
  }

  // Both points are compared on the surface, as the sag is a length in space and not in
  // parameters.
  bool Strays(const VKMMathPoint2D& a, const VKMMathPoint2D& b) const {
    return _surface.EvalPoint(ToSurParam(a)).DistanceTo(_surface.EvalPoint(ToSurParam(b))) > _sag;
  }

  BorderPiece& _piece;
  const VKMSurface& _surface;
  double _sag;
};

double DefaultSag(const VKMSurface& surface, const VKMSurLimits& box) {
  constexpr double kPartOfSize = 1e-3;
  VKMMathBox extent;
  // The quarter shows the width of a closed direction. On a unit circle, 0 and 0.5 alone give a
  // box of 2 by 0; with 0.25 it is 2 by 1.
  for (const double u : {0.0, 0.25, 0.5, 1.0}) {
    for (const double v : {0.0, 0.25, 0.5, 1.0}) extent.AddInside(surface.EvalPoint(box.At(u, v)));
  }
  return kPartOfSize * extent.GetDiagonal().Norm();
}

Polyline PolylineOf(const FaceRegion::Loop& loop) {
  Polyline polyline;
  for (const BorderPiece& piece : loop) {
    // The last point of a piece is the first of the next and is left out, so four sides of two
    // points each give four points.
    polyline.insert(polyline.end(), piece.points.begin(), piece.points.end() - 1);
  }
  return polyline;
}

template <class Visitor>
void ForEachSegment(const std::vector<Polyline>& polylines, Visitor visit) {
  for (const Polyline& polyline : polylines) {
    // `previous` starts at the last point, so the closing segment is visited first. An empty
    // polyline never enters the loop.
    for (std::size_t i = 0, previous = polyline.size() - 1; i < polyline.size(); previous = i++) {
      visit(polyline[previous], polyline[i]);
    }
  }
}

/// The values of u at which the polylines cross a line of constant v, unsorted.
std::vector<double> CrossingsAt(const std::vector<Polyline>& polylines, double v) {
  std::vector<double> crossings;
  ForEachSegment(polylines, [&](const VKMMathPoint2D& a, const VKMMathPoint2D& b) {
    // A point exactly on the line counts as below it. For v = 1, segments from 0 to 1 and from 1
    // to 2 give one crossing, not two. Level segments give none, so the divisor is never zero.
    if ((a.y > v) != (b.y > v)) crossings.push_back(std::lerp(a.x, b.x, (v - a.y) / (b.y - a.y)));
  });
  return crossings;
}

/// The distance from a point to the polylines, with the box taken as a unit square.
double Clearance(const std::vector<Polyline>& polylines, const VKMMathPoint2D& point,
                 const VKMSurLimits& box) {
  const auto offsetOf = [&](const VKMMathPoint2D& other) {
    return VKMMathVector2D((other.x - point.x) / box[0].GetSpan(),
                           (other.y - point.y) / box[1].GetSpan());
  };
  double clearance = VKMMathInfinite;
  ForEachSegment(polylines, [&](const VKMMathPoint2D& a, const VKMMathPoint2D& b) {
    const VKMMathVector2D start = offsetOf(a);
    const VKMMathVector2D along = offsetOf(b) - start;
    const double square = along.SquareNorm();
    // The clamp keeps the nearest point on the segment. A segment of no length is measured as a
    // point.
    const double fraction = square > 0 ? std::clamp(-Dot(start, along) / square, 0.0, 1.0) : 0;
    clearance = std::min(clearance, (start + fraction * along).Norm());
  });
  return clearance;
}

}  // namespace

VKMMathPoint2D BorderPiece::Eval(double param) const {
  if (!curve) return points.front() + param * (points.back() - points.front());
  const VKMMathPoint point = AsParametric(curve->GetTrace()).EvalPoint(param);
  return VKMMathPoint2D(point.x, point.y) + shift;
}

VKMMathVector2D BorderPiece::EvalDeriv(double param) const {
  if (!curve) return points.back() - points.front();
  const VKMMathVector derivative = AsParametric(curve->GetTrace()).EvalFirstDeriv(param);
  // The shift is constant and drops out of the derivative.
  return {derivative.x, derivative.y};
}

FaceRegion::FaceRegion(const VKMFace& face, double sag) : _surface(face.GetSurface()) {
  if (!_surface) VKMError::Throw(VKMError("The face has no surface"));
  for (int rank = 1; rank <= face.GetNbLoops(); ++rank) {
    Loop loop = LoopOfEdges(*face.GetLoop(rank), face);
    // Loops without edges are passed over, so the first one that has edges sets the box.
    if (loop.empty()) continue;
    if (_loops.empty()) {
      _box = ParamBoxOf(loop);
    } else {
      ShiftLoopInto(loop, *_surface, _box);
    }
    _loops.push_back(std::move(loop));
  }
  if (_loops.empty()) {
    _box = _surface->GetLimits();
    _loops.push_back(LoopOfLimits(_box));
  }

  // Written this way, the test also replaces a sag that is not a number.
  if (!(sag > 0)) sag = DefaultSag(*_surface, _box);
  for (Loop& loop : _loops) {
    // Sampling comes after the shifts, because the sampled points include them.
    for (BorderPiece& piece : loop) PieceSampler(piece, *_surface, sag).Run();
    _polylines.push_back(PolylineOf(loop));
  }
}

bool FaceRegion::Contains(const VKMSurParam& param) const {
  const VKMSurParam at = _surface->WrapInto(param, _box);
  const auto isBeyond = [&](double u) { return u > at.GetU(); };
  // An odd number of crossings towards higher u means inside, whichever way the loops run. With a
  // border from 0 to 10 and a hole from 4 to 6, u = 2 has three crossings ahead and u = 5 has two.
  return std::ranges::count_if(CrossingsAt(_polylines, at.GetV()), isBeyond) % 2 == 1;
}

VKMSurParam FaceRegion::GetInnerParam() const {
  constexpr int kBands = 16;
  // The middle of the box is the answer if no line finds a stretch with some clearance.
  VKMSurParam best = _box.At(0.5, 0.5);
  double bestClearance = 0;
  // Lines are tried from the middle outwards, so that a tie goes to the most central one.
  for (int i = 1; i < kBands; ++i) {
    // The fractions run 8/16, 9/16, 7/16, 10/16 and so on to 1/16.
    const double v = _box.GetRangeV().At(0.5 + (i % 2 == 0 ? 1.0 : -1.0) * (i / 2) / kBands);
    std::vector<double> crossings = CrossingsAt(_polylines, v);
    std::ranges::sort(crossings);
    // Sorted crossings come in pairs that enter and leave the region, so the middle of a pair lies
    // inside.
    for (std::size_t entry = 0; entry + 1 < crossings.size(); entry += 2) {
      if (crossings[entry] == crossings[entry + 1]) continue;
      const VKMMathPoint2D candidate((crossings[entry] + crossings[entry + 1]) / 2, v);
      const double clearance = Clearance(_polylines, candidate, _box);
      if (clearance <= bestClearance) continue;
      best = ToSurParam(candidate);
      bestClearance = clearance;
    }
  }
  return best;
}

}  // namespace vkm
