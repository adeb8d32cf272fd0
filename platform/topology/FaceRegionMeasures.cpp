// The integration rule and the box in space of a face's region.

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/internal/GaussRule.h"
#include "platform/geometry/measure/TightBox.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMEdge.h"

namespace vkm {
namespace {

/// By Green's theorem the integral of f over a region is that of F dv along its border, where F is
/// the integral of f along u from the low side of the box.
class GreenRule {
public:
  // Cuts both directions at the breaks of the surface and at three even fractions, so a range from
  // 0 to 8 is cut at least at 2, 4 and 6. Gauss points are then spread within spans that hold no
  // break. The cuts must be sorted, as AddRow goes through them in rising order.
  GreenRule(const VKMSurface& surface, const VKMSurLimits& box) : _box(box) {
    constexpr int kLeastSpans = 4;
    for (int direction = 0; direction < 2; ++direction) {
      std::vector<double>& cuts = _cuts[direction];
      cuts = surface.GetBreaks(direction, box[direction]);
      for (int i = 1; i < kLeastSpans; ++i) {
        cuts.push_back(box[direction].At(double(i) / kLeastSpans));
      }
      std::ranges::sort(cuts);
    }
  }

  void AddPiece(const BorderPiece& piece) {
    for (std::size_t i = 1; i < piece.points.size(); ++i) {
      const double from = piece.params[i - 1];
      const double to = piece.params[i];
      // The cuts are located on the chord, while the points of the rule are taken from the exact
      // curve between the matching parameters.
      for (const VKMCrvLimits& part :
           SplitAt({0, 1}, CutsAlong(piece.points[i - 1], piece.points[i]))) {
        AddStretch(piece, std::lerp(from, to, part.GetLow()), std::lerp(from, to, part.GetHigh()));
      }
    }
  }

  /// Closes what the accuracy of the p-curves leaves open between two pieces.
  void AddGap(const VKMMathPoint2D& from, const VKMMathPoint2D& to) {
    BorderPiece gap;
    gap.points = {from, to};
    gap.params = {0, 1};
    // Only the change in v counts in the border integral, so a gap that is level within rounding
    // is dropped. The piece has no curve and is evaluated as a straight line.
    if (std::abs(to.y - from.y) > kNumericalEpsilon * _box.GetRangeV().GetSpan()) AddPiece(gap);
  }

  // Moves the samples out, so it is to be called once, after the last piece.
  std::vector<FaceRegion::Sample> TakeSamples() { return std::move(_samples); }

private:
  /// The rising fractions at which a segment crosses the cuts.
  std::vector<double> CutsAlong(const VKMMathPoint2D& from, const VKMMathPoint2D& to) const {
    std::vector<double> fractions;
    for (int direction = 0; direction < 2; ++direction) {
      for (const double cut : _cuts[direction]) {
        // Only a real change of side counts. This leaves out segments that touch a cut or run
        // along it, and so keeps the divisor below from being zero. From 1 to 5, a cut at 2 gives
        // the fraction 0.25.
        if ((from[direction] - cut) * (to[direction] - cut) >= 0) continue;
        fractions.push_back((cut - from[direction]) / (to[direction] - from[direction]));
      }
    }
    std::ranges::sort(fractions);
    return fractions;
  }

  void AddStretch(const BorderPiece& piece, double from, double to) {
    for (const auto& [fraction, weight] : kGaussRule) {
      const double param = std::lerp(from, to, fraction);
      // This is the weighted dv of one border point. It is negative where the border descends,
      // also when the parameters fall, because `to - from` then turns the sign.
      const double rise = weight * (to - from) * piece.EvalDeriv(param).y;
      if (rise != 0) AddRow(piece.Eval(param), rise);
    }
  }

  // Lays samples from the low side of the box to the border point. Rising and falling borders
  // cancel outside the region: with the box from 0 to 10 and a clockwise hole from 4 to 6, a line
  // gets 10 + 4 - 6 = 8.
  void AddRow(const VKMMathPoint2D& end, double rise) {
    double low = _box.GetRangeU().GetLow();
    const auto advanceTo = [&](double high) {
      // A border point on the low side of the box, or on a cut, would give a span of no width,
      // which needs no samples.
      if (high == low) return;
      for (const auto& [fraction, weight] : kGaussRule) {
        _samples.push_back({{std::lerp(low, high, fraction), end.y}, rise * weight * (high - low)});
      }
      low = high;
    };
    for (const double cut : _cuts[0]) {
      if (cut < end.x) advanceTo(cut);
    }
    advanceTo(end.x);
  }

  VKMSurLimits _box;
  std::array<std::vector<double>, 2> _cuts;
  std::vector<FaceRegion::Sample> _samples;
};

/// Through every point of a ruled surface runs a straight line, so its extremes are on the border.
bool IsRuled(const VKMSurface& surface) {
  const AnalyticSurface* analytic = surface.GetAnalyticSurface();
  // Whatever is not a sphere or a torus passes as ruled here, so a new analytic kind that is
  // curved in all directions has to be added. A surface with no analytic form counts as not ruled
  // and is searched.
  return analytic && analytic->GetKind() != AnalyticSurface::Kind::Sphere &&
         analytic->GetKind() != AnalyticSurface::Kind::Torus;
}

/// Finds the points inside a region at which a coordinate is extreme.
class InnerExtremes {
public:
  explicit InnerExtremes(const FaceRegion& region) : _region(region) {
    constexpr int kLeastCells = 16;
    constexpr int kCellsPerPatch = 3;
    const VKMSurLimits& box = region.GetParamBox();
    for (int direction = 0; direction < 2; ++direction) {
      // Nine breaks make ten patches and so 30 cells; up to four breaks the least number of 16
      // holds.
      const int patches = 1 + region.GetSurface().GetBreaks(direction, box[direction]).size();
      _cells[direction] = std::max(kLeastCells, kCellsPerPatch * patches);
    }
    for (int i = 0; i < _cells[0]; ++i) {
      for (int j = 0; j < _cells[1]; ++j) {
        const VKMSurParam param = box.At((i + 0.5) / _cells[0], (j + 0.5) / _cells[1]);
        // Nodes sit at cell centres and are stored with j running fastest, the order on which
        // nodeAt relies.
        _nodes.push_back({param, region.GetSurface().EvalPoint(param), region.Contains(param)});
      }
    }
  }

  void AddTo(VKMMathBox& box) const {
    for (int axis = 0; axis < 3; ++axis) {
      // Climbing along both signs of an axis finds its highest and its lowest point.
      for (const double sign : {-1.0, 1.0}) {
        const VKMMathVector up = sign * VKMMathVector::Axis(axis);
        for (const Node* peak : HighestPeaks(up)) box.AddInside(Climb(*peak, up));
      }
    }
  }

private:
  struct Node {
    VKMSurParam param;
    VKMMathPoint point;
    bool inside;
  };

  std::vector<const Node*> HighestPeaks(const VKMMathVector& up) const {
    constexpr std::size_t kMostPeaks = 8;
    const auto isAbove = [&](const Node* a, const Node* b) {
      return Dot(a->point.AsVector(), up) > Dot(b->point.AsVector(), up);
    };
    const auto nodeAt = [&](int i, int j) {
      // Beyond the grid the index is clamped, so a node at the rim is its own neighbour, and it
      // cannot be above itself.
      return &_nodes[std::clamp(i, 0, _cells[0] - 1) * _cells[1] + std::clamp(j, 0, _cells[1] - 1)];
    };
    std::vector<const Node*> peaks;
    for (int i = 0; i < _cells[0]; ++i) {
      for (int j = 0; j < _cells[1]; ++j) {
        const Node* node = nodeAt(i, j);
        // A higher node outside the region does not hide this one, since the climb could not go
        // there. Nodes of equal height do not hide each other either, so a plateau yields many
        // peaks.
        const auto hides = [&](const Node* other) { return other->inside && isAbove(other, node); };
        const std::array around{nodeAt(i - 1, j), nodeAt(i + 1, j), nodeAt(i, j - 1),
                                nodeAt(i, j + 1)};
        if (node->inside && std::ranges::none_of(around, hides)) peaks.push_back(node);
      }
    }
    // Only the eight highest are climbed. The stable sort leaves ties in grid order.
    std::ranges::stable_sort(peaks, isAbove);
    peaks.resize(std::min(peaks.size(), kMostPeaks));
    return peaks;
  }

  /// A compass search that stays inside the region.
  VKMMathPoint Climb(Node top, const VKMMathVector& up) const {
    constexpr int kMostRounds = 200;
    constexpr double kFinestStep = 1e-6;  // In cells; the height errs by its square.
    double step = 0.5;
    // The step is halved only after a round in which none of the four moves helped. From 0.5 it
    // takes 19 halvings to pass the finest step; the limit on rounds ends a climb that keeps
    // moving.
    for (int round = 0; round < kMostRounds && step > kFinestStep; ++round) {
      bool moved = false;
      for (int direction = 0; direction < 2; ++direction) {
        for (const double way : {-step, step}) {
          VKMSurParam param = top.param;
          param[direction] += way * _region.GetParamBox()[direction].GetSpan() / _cells[direction];
          const VKMMathPoint point = _region.GetSurface().EvalPoint(param);
          // The height is compared first, because the test for being inside goes through all the
          // polylines.
          if (Dot(point - top.point, up) <= 0 || !_region.Contains(param)) continue;
          top = {param, point, true};
          moved = true;
        }
      }
      if (!moved) step /= 2;
    }
    return top.point;
  }

  const FaceRegion& _region;
  std::array<int, 2> _cells;
  std::vector<Node> _nodes;
};

}  // namespace

std::vector<FaceRegion::Sample> FaceRegion::GetIntegrationRule() const {
  GreenRule rule(*_surface, _box);
  for (const Loop& loop : _loops) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      rule.AddPiece(loop[i]);
      // The remainder leads from the last piece back to the first, as the integral needs a closed
      // border.
      rule.AddGap(loop[i].points.back(), loop[(i + 1) % loop.size()].points.front());
    }
  }
  return rule.TakeSamples();
}

VKMMathBox FaceRegion::GetBoundingBox() const {
  // The constructor leaves at least one loop with at least one piece, so both calls of `front` are
  // valid. A region made from limits has no edges to take boxes from and fills its whole parameter
  // box.
  if (_loops.front().front().kind == BorderPiece::Kind::Limit) return TightBox(*_surface, _box);
  VKMMathBox box;
  for (const Loop& loop : _loops) {
    for (const BorderPiece& piece : loop) {
      if (piece.edge) box.AddInside(piece.edge->GetBoundingBox());
    }
  }
  // The edges bound the border only. A dome bulges beyond its rim, so surfaces that are not ruled
  // are searched inside as well.
  if (!IsRuled(*_surface)) InnerExtremes(*this).AddTo(box);
  return box;
}

}  // namespace vkm
