/*
 * Re-parametrises a p-curve by the arc length of a guide and returns the result as a plain trace.
 * Each guide parameter is turned into a covered length, scaled to the p-curve's length and turned
 * back into a parameter there. A single line is tried first; failing that, each smooth arc of the
 * guide is interpolated by cubics, which are halved until they fit.
 */
#include "platform/modeler/building/internal/MatchedTrace.h"

#include <algorithm>

#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/math/VKMTolerance.h"

namespace vkm {
namespace {

class TraceMatcher {
public:
  TraceMatcher(const VKMPCurve& curve, const VKMCrvLimits& limits, const ParametricCurve& guide,
               const VKMCrvLimits& guideLimits, bool opposite)
      : _curve(curve),
        _length(curve, limits),
        _start(opposite ? limits.GetHigh() : limits.GetLow()),
        _end(opposite ? limits.GetLow() : limits.GetHigh()),
        _guideLength(guide, guideLimits),
        _range(guideLimits),
        _arcs(SplitAt(guideLimits, guide.GetBreaks(guideLimits))) {
    const double guideTotal = _guideLength.Total();
    // The sign makes lengths count backwards from the high limit when the curves run against each
    // other. With lengths 6 and 3 the ratio is 2, so 1.5 covered on the guide means 3 on the
    // p-curve. A guide without length keeps the ratio 0, which avoids a division by zero.
    if (guideTotal > 0) _lengthRatio = (opposite ? -1 : 1) * _length.Total() / guideTotal;
  }

  PlainCurve Run() {
    const LinearCurve line =
        LinearCurve::Through(Exact(_range.GetLow()), Exact(_range.GetHigh()), _range);
    const auto fitsLine = [&](const VKMCrvLimits& arc) { return Fits(line, arc); };
    if (std::ranges::all_of(_arcs, fitsLine)) return line;

    _knots = {_range.GetLow()};
    _poles = {Exact(_range.GetLow())};
    for (const VKMCrvLimits& arc : _arcs) AddCubics(arc, 0);
    return Spline(_knots, _poles);
  }

private:
  static constexpr int kDegree = 3;

  /// Cubics that share their end poles.
  static NurbsCurveData Spline(const std::vector<double>& knots,
                               const std::vector<VKMMathPoint>& poles) {
    // Two cubics have three knots with multiplicities 4, 3 and 4. Their sum, 11, is the 7 poles
    // plus the degree plus one, as a spline needs.
    std::vector<int> multiplicities(knots.size(), kDegree);
    multiplicities.front() = multiplicities.back() = kDegree + 1;
    return {VKMKnotVector(kDegree, false, knots, multiplicities), poles};
  }

  VKMMathPoint Exact(double t) const {
    const double covered = _guideLength.Between(_range.GetLow(), t);
    // The far end is taken directly, so rounding in the length computation cannot shift it.
    const double own =
        t == _range.GetHigh() ? _end : _length.ParameterAt(_start, _lengthRatio * covered);
    return ToTracePoint(_curve.EvalSurParam(own));
  }

  bool Fits(const ParametricCurve& trace, const VKMCrvLimits& arc) const {
    constexpr double kPartOfResolution = 1e-3;
    const double tolerance = kPartOfResolution * _curve.GetTolerance().GetResolution();
    const VKMSurface& surface = *_curve.GetSurface();
    return std::ranges::all_of(std::array{0.15, 0.5, 0.85}, [&](double fraction) {
      const double t = arc.At(fraction);
      // Compared on the surface, because a distance between surface parameters is not a length.
      return surface.EvalPoint(ToSurParam(trace.EvalPoint(t)))
                 .DistanceTo(surface.EvalPoint(ToSurParam(Exact(t)))) <= tolerance;
    });
  }

  /// Interpolates at the thirds of the arc, which needs no derivative where the speed vanishes.
  void AddCubics(const VKMCrvLimits& arc, int depth) {
    constexpr int kMaxDepth = 14;
    // The arc starts at the last pole stored, so arcs must be added from low to high without gaps.
    const VKMMathPoint start = _poles.back();
    const VKMMathVector first = Exact(arc.At(1.0 / 3)) - start;
    const VKMMathVector second = Exact(arc.At(2.0 / 3)) - start;
    const VKMMathPoint end = Exact(arc.GetHigh());
    // These inner poles make the cubic pass through the curve at both thirds. For an even,
    // straight run with offsets 1, 2 and 3 they come out at offsets 1 and 2.
    const std::vector<VKMMathPoint> poles{
        start, start + (18 * first - 9 * second + 2 * (end - start)) / 6,
        start + (18 * second - 9 * first - 5 * (end - start)) / 6, end};
    const double middle = arc.At(0.5);
    // At the depth limit, or when no number lies strictly between the ends, the cubic is accepted
    // without a check, which ends the recursion.
    const bool canSplit = depth < kMaxDepth && arc.GetLow() < middle && middle < arc.GetHigh();
    if (canSplit && !Fits(Spline({arc.GetLow(), arc.GetHigh()}, poles), arc)) {
      AddCubics({arc.GetLow(), middle}, depth + 1);
      AddCubics({middle, arc.GetHigh()}, depth + 1);
      return;
    }
    _knots.push_back(arc.GetHigh());
    _poles.insert(_poles.end(), poles.begin() + 1, poles.end());
  }

  const VKMPCurve& _curve;
  CurveLength _length;
  double _start;
  double _end;
  CurveLength _guideLength;
  VKMCrvLimits _range;
  std::vector<VKMCrvLimits> _arcs;
  double _lengthRatio = 0;
  std::vector<double> _knots;
  std::vector<VKMMathPoint> _poles;
};

}  // namespace

PlainCurve MatchedTrace(const VKMPCurve& curve, const VKMCrvLimits& limits,
                        const ParametricCurve& guide, const VKMCrvLimits& guideLimits,
                        bool opposite) {
  return TraceMatcher(curve, limits, guide, guideLimits, opposite).Run();
}

}  // namespace vkm
