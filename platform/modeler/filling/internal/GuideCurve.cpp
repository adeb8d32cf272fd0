/*
 * Turns edges into NURBS guides with surface normals along them, links the guides into one closed
 * loop, and measures how far a made edge strays from its guide. ChainIntoLoop works on copies:
 * pairing the ends fixes the order and direction of the curves, then each corner is closed by
 * shifts or a bridge. The shifts are stored beside the curve and take effect in Target, while the
 * measurement reads the curve itself. The normals are kept by rising parameter, since NormalAt
 * finds its place among them by binary search.
 */
#include "platform/modeler/filling/internal/GuideCurve.h"

#include <algorithm>
#include <tuple>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/modeler/filling/VKMCContactDerivative.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/core/Peaks.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"

namespace vkm {
namespace {

/// The share of the tolerance, or of the resolution, that the copy of a curve may use up.
constexpr double kCopyShare = 0.02;

// Sets how densely both ways of taking normals sample. NormalAt interpolates between the samples.
constexpr int kNormalSteps = 256;

/// The ends of curve i are numbered 2i and 2i + 1.
VKMMathPoint EndPoint(const std::vector<GuideCurve>& curves, int end) {
  // End 5, for example, is curve 2 at the high end of its range, and end 4 is its low end.
  const GuideCurve& guide = curves[end / 2];
  return guide.curve.EvalPoint(guide.GetRange().At(end % 2));
}

/// For each end the one that it meets. The nearest pairs join first, and only the last one closes.
/// Ends that meet within the curves' tolerance count alike, and among them the end of a curve and
/// the start of the next one in the order given join first: where a loop passes a point twice, as
/// round two regions that touch at a corner, four ends meet there and only that order tells how.
std::vector<int> PairEnds(const std::vector<GuideCurve>& curves) {
  const int endCount = 2 * static_cast<int>(curves.size());
  std::vector<VKMMathPoint> points;
  std::vector<int> farEnd;  // of the chain that ends here
  for (int end = 0; end < endCount; ++end) {
    points.push_back(EndPoint(curves, end));
    // At first each curve is a chain of its own, so the far end of 4 is 5 and that of 5 is 4.
    farEnd.push_back(end ^ 1);
  }
  const auto isGivenJunction = [&](int a, int b) {
    // The order given wraps round: with three curves, end 5 is followed by end 0.
    const auto follows = [&](int exit, int entry) {
      return exit % 2 == 1 && entry == (exit + 1) % endCount;
    };
    return follows(a, b) || follows(b, a);
  };
  std::vector<std::tuple<double, bool, int, int>> pairs;
  for (int a = 0; a < endCount; ++a) {
    for (int b = a + 1; b < endCount; ++b) {
      const double tolerance = std::max(curves[a / 2].tolerance, curves[b / 2].tolerance);
      double square = points[a].SquareDistanceTo(points[b]);
      // Distances within tolerance become equal, so that the flag that follows in the tuple
      // decides between them and not rounding noise.
      if (square <= tolerance * tolerance) square = 0;
      // False sorts before true, so given junctions come first among equal distances. The end
      // numbers settle what ties are left, which keeps the result repeatable.
      pairs.emplace_back(square, !isGivenJunction(a, b), a, b);
    }
  }
  std::ranges::sort(pairs);

  constexpr int kFree = -1;
  std::vector<int> partner(endCount, kFree);
  for (const auto& [distance, isOther, a, b] : pairs) {
    // Besides ends already taken, this passes over the two ends of one chain, as joining them
    // would close a loop before all the curves are in it.
    if (partner[a] != kFree || partner[b] != kFree || farEnd[a] == b) continue;
    partner[a] = b;
    partner[b] = a;
    // Only the outer ends of a chain need a current far end. Joining ends 1 and 2 of two single
    // curves makes 0 and 3 each other's far ends.
    const int farA = farEnd[a], farB = farEnd[b];
    farEnd[farA] = farB;
    farEnd[farB] = farA;
  }
  // Two ends are left, those of the one remaining chain, and they close the loop. A single curve
  // thus meets itself.
  for (int end = 0; end < endCount; ++end)
    if (partner[end] == kFree) partner[end] = farEnd[end];
  return partner;
}

/// Closes the corner between two curves, or answers the bridge that it needs.
std::optional<GuideCurve> Join(GuideCurve& before, GuideCurve& after) {
  const VKMMathPoint exit = before.curve.EvalPoint(before.GetRange().GetHigh());
  const VKMMathPoint entry = after.curve.EvalPoint(after.GetRange().GetLow());
  const VKMMathVector gap = entry - exit;
  const double tolerance = std::max(before.tolerance, after.tolerance);
  // With a tolerance of 0.01, gaps of up to 0.1 are corners. The small factor keeps rounding from
  // turning a gap right at the limit into a bridge.
  if (gap.Norm() > kCornerGapTolerances * tolerance * (1 + kAngularEpsilon)) {
    const NurbsCurveData line({1, false, 1, VKMCrvLimits(0, gap.Norm())}, {exit, entry});
    return GuideCurve{.curve = line, .tolerance = tolerance, .isImposed = false};
  }
  // The share of the gap that the earlier curve covers. A curve that is not imposed yields to one
  // that is; otherwise each goes halfway, so a gap of 0.04 shifts the ends by 0.02 towards each
  // other.
  const double share = before.isImposed == after.isImposed ? 0.5 : after.isImposed ? 1 : 0;
  before.endShift = share * gap;
  after.startShift = (share - 1) * gap;
  return std::nullopt;
}

}  // namespace

std::optional<GuideCurve> GuideCurve::FromEdge(VKMEdge* edge, double tolerance, double resolution) {
  // Written as a negated comparison so that a tolerance that is not a number is turned down too.
  if (!edge || !edge->GetCurve() || !(tolerance > 0) || !std::isfinite(tolerance)) return {};
  if (!HasExtent(edge->GetLimits()) || !(edge->CalcLength() > resolution)) return {};
  // The stricter of the two rules: a tolerance of 0.01 and a resolution of 0.001 leave the copy
  // 0.00002.
  const FitRequest request{kCopyShare * std::min(tolerance, resolution)};
  return GuideCurve{.curve = ToNurbs(*edge->GetCurve(), edge->GetLimits(), request).curve,
                    .source = edge,
                    .tolerance = tolerance};
}

// Needs a guide that has a source, which a bridge lacks. Samples are appended, so the list must
// start out empty to stay in rising order.
bool GuideCurve::TakeNormals(const VKMFace& support) {
  const VKMSurface* surface = support.GetSurface();
  if (!surface) return false;
  const VKMPCurve* onSupport = source->GetGeometryOnFace(&support);
  SurfaceDistance distance(*surface, surface->GetMaxLimits());
  std::optional<VKMSurParam> at;
  for (const double t : EvenKnots(GetRange(), kNormalSteps)) {
    if (onSupport) {
      // The p-curve is read at the parameter of the edge, so no search is needed.
      at = onSupport->EvalSurParam(t);
    } else {
      // Each foot is passed on to the next search, which starts near it; the first has none.
      const auto foot = distance.Nearest(curve.EvalPoint(t), at);
      if (!foot) return false;
      at = foot->parameter;
    }
    normals.push_back({t, surface->EvalNormal(*at)});
  }
  return true;
}

// The contact has a parameter range of its own, so each of its points is projected on the guide to
// learn which guide parameter its normal belongs to.
bool GuideCurve::TakeNormals(VKMCContactDerivative& contact) {
  double low = 0, high = 0;
  if (contact.Bounds(&low, &high) != 0 || !HasExtent({low, high})) return false;
  const CurveDistance distance(curve, GetRange());
  for (const double t : EvenKnots({low, high}, kNormalSteps)) {
    VKMMathPoint point;
    VKMMathVector u, v;
    if (contact.D1(t, &point, &u, &v) != 0) return false;
    // The product is zero where the two derivatives are parallel or vanish. Such a point has no
    // normal, and the whole contact is refused.
    const VKMMathVector normal = Cross(u, v);
    if (!point.IsFinite() || !normal.IsFinite() || normal.IsZero()) return false;
    normals.push_back({distance.To(point, GetRange().Clamp(t)).parameter, normal.Normalized()});
  }
  // A contact that runs against the guide yields falling parameters, which would break the search
  // in NormalAt.
  std::ranges::stable_sort(normals, {}, &Normal::t);
  return true;
}

VKMMathPoint GuideCurve::Target(double t) const {
  // The shifts fade quickly, so that most of the curve stays where it is.
  const double along = (t - GetRange().GetLow()) / GetRange().GetSpan();
  // At the low end the weights are 1 and 0, so the curve lands on its corner; halfway, both are
  // down to 0.0625.
  return curve.EvalPoint(t) + Square(Square(1 - along)) * startShift +
         Square(Square(along)) * endShift;
}

VKMMathVector GuideCurve::NormalAt(double t) const {
  if (normals.empty()) return {};
  // The first sample beyond t, so its parameter is strictly greater than that of the one before,
  // and the division below is never by zero even among duplicates.
  const auto after = std::ranges::upper_bound(normals, t, {}, &Normal::t);
  if (after == normals.begin()) return normals.front().direction;
  if (after == normals.end()) return normals.back().direction;
  const Normal& before = after[-1];
  const double share = (t - before.t) / (after->t - before.t);
  // Neighbouring normals may point to opposite sides. Without the flip they would cancel out in
  // the blend.
  const double sign = Dot(before.direction, after->direction) < 0 ? -1 : 1;
  return ((1 - share) * before.direction + sign * share * after->direction).Normalized();
}

void GuideCurve::Reverse() {
  const double sum = GetRange().GetLow() + GetRange().GetHigh();
  curve = curve.Reversed();
  std::ranges::reverse(normals);
  // Mirrors the parameters within the range: on 2 to 5, a sample at 3 moves to 4. As the list was
  // turned round first, they rise again.
  for (Normal& normal : normals) normal.t = sum - normal.t;
  std::swap(startShift, endShift);
}

std::vector<GuideCurve> ChainIntoLoop(const std::vector<GuideCurve>& curves) {
  const std::vector<int> partner = PairEnds(curves);
  std::vector<GuideCurve> chain;
  // A curve is entered at one end and left at the other, whose partner is the next entry. An odd
  // entry is a high end, so that copy is reversed; the numbering still refers to the curves as
  // given.
  for (int entry = 0; chain.size() < curves.size(); entry = partner[entry ^ 1]) {
    chain.push_back(curves[entry / 2]);
    if (entry % 2 == 1) chain.back().Reverse();
  }
  // Every corner is joined before any curve is moved out, because the last join also writes to the
  // first curve.
  std::vector<std::optional<GuideCurve>> bridges;
  for (size_t i = 0; i < chain.size(); ++i)
    bridges.push_back(Join(chain[i], chain[(i + 1) % chain.size()]));

  std::vector<GuideCurve> loop;
  for (size_t i = 0; i < chain.size(); ++i) {
    loop.push_back(std::move(chain[i]));
    if (bridges[i]) loop.push_back(std::move(*bridges[i]));
  }
  return loop;
}

// Lines have no direction, so an angle of 170 degrees counts as 10.
double AngleBetweenLines(const VKMMathVector& first, const VKMMathVector& second) {
  const double angle = first.GetAngleTo(second);
  return std::min(angle, VKMPI - angle);
}

GuideError MeasureAgainst(const GuideCurve& guide, const VKMPCurve& made) {
  constexpr int kStepsPerArc = 6, kMostSteps = 2000;
  const VKMSurface& surface = *made.GetSurface();
  const int arcs = guide.curve.GetKnotVector().GetNumberOfArcs() +
                   surface.GetKnotVector(0)->GetNumberOfArcs() +
                   surface.GetKnotVector(1)->GetNumberOfArcs();
  // Finer knots on the curve or the surface call for more samples, up to the cap: 400 arcs would
  // ask for over 2400 and get 2000.
  const int steps = std::min(
      kMostSteps, kStepsPerArc * arcs + StepsPerArc(surface.GetKnotVector(0)->GetDegree()));

  const VKMCrvLimits range = guide.GetRange();
  const CurveDistance distance(made, made.GetLimits());
  // The search starts at the same share of the made edge's range, which presumes that both run the
  // same way.
  const auto footAt = [&](double t) {
    const double along = (t - range.GetLow()) / range.GetSpan();
    return distance.To(guide.curve.EvalPoint(t), made.GetLimits().At(along));
  };
  GuideError error;
  error.distance = LargestValue([&](double t) { return footAt(t).distance; }, range, steps);
  // Feet alone would miss a made edge that runs on past the guide, so the ends are also compared
  // with each other.
  for (const double end : {0, 1}) {
    const VKMMathPoint corner = made.EvalPoint(made.GetLimits().At(end));
    error.distance =
        std::max(error.distance, corner.DistanceTo(guide.curve.EvalPoint(range.At(end))));
  }
  if (guide.normals.empty()) return error;
  // Compares the normals at the foot, where the made edge lies on its surface, and ignores their
  // sign.
  const auto angleAt = [&](double t) {
    const VKMSurParam at = made.EvalSurParam(footAt(t).parameter);
    return AngleBetweenLines(guide.NormalAt(t), surface.EvalNormal(at));
  };
  error.angle = LargestValue(angleAt, range, steps);
  return error;
}

}  // namespace vkm
