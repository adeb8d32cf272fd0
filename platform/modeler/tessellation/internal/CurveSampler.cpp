/*
 * Picks the parameters of a polyline along a curve. The range is split at its corners, and each
 * smooth stretch is first halved until no segment is overloaded, which also records how the load
 * grows along it. That record then serves to place fewer, evenly loaded points, which are accepted
 * only if every segment passes the same load test. The stretches are strung together in rising
 * order.
 */
#include "platform/modeler/tessellation/internal/CurveSampler.h"

#include <cmath>

#include "platform/base/VKMError.h"
#include "platform/math/Simplex.h"

namespace vkm {
namespace {

/// Samples a stretch without corners.
class SmoothSampler {
public:
  // The sampler keeps references, so the arguments must outlive it.
  SmoothSampler(const ParametricCurve& curve, const Fineness& fineness, const SegmentLoad& faceLoad)
      : _curve(curve), _fineness(fineness), _faceLoad(faceLoad) {}

  /// Halving finds how the load is spread, but gives up to twice the segments that are needed.
  /// Sharing the load out evenly then gives about the fewest.
  std::vector<double> Run(const VKMCrvLimits& range) {
    constexpr int kGrowthDivisor = 32;
    _halved = {range.GetLow()};
    _loadUpTo = {0};
    Halve(range, 0);
    const int halvedCount = static_cast<int>(_halved.size()) - 1;
    const int fewest = static_cast<int>(std::ceil(_loadUpTo.back() / Fineness::kFullLoad));
    // The count starts at what the total load calls for and grows by 1 below 32, and by 3 at 64,
    // so long polylines take few trials. If none fits below the halved count, the halved
    // parameters stand.
    for (int count = std::max(2, fewest); count < halvedCount;
         count += 1 + count / kGrowthDivisor) {
      if (std::vector<double> params = SharedOut(count); Fits(params)) return params;
    }
    return _halved;
  }

private:
  // The load tells about how many segments are needed in place of this one. The deviation falls
  // with the square of the length, hence the root: 4 times the sag gives a load of 2. The
  // strictest limit decides.
  double Load(const VKMCrvLimits& segment) const {
    constexpr int kProbesPerArc = 8;
    // The probes hit the top of a circular arc, but may miss that of another by a few percent.
    const double sag = (_curve.GetConstantSpeed() ? 1.0 : 0.95) * _fineness.sag;
    CurveJet previous = _curve.Eval(segment.GetLow());
    const Simplex chord(previous.point, _curve.EvalPoint(segment.GetHigh()));
    double deviation = 0, length = 0, turn = 0;
    for (const VKMCrvLimits& arc : SplitAt(segment, _curve.GetBreaks(segment))) {
      for (int probe = 1; probe <= kProbesPerArc; ++probe) {
        const CurveJet jet =
            _curve.Eval(std::min(arc.At(double(probe) / kProbesPerArc), JustBelow(arc)));
        deviation = std::max(deviation, NearestPoint(chord, jet.point).point.DistanceTo(jet.point));
        length += previous.point.DistanceTo(jet.point);
        if (!IsAtRest(previous, arc) && !IsAtRest(jet, arc))
          turn += previous.first.GetAngleTo(jet.first);
        previous = jet;
      }
    }
    const double load = std::max({std::sqrt(deviation / sag), turn / _fineness.angle,
                                  chord.corners[0].DistanceTo(chord.corners[1]) / _fineness.step,
                                  _faceLoad ? _faceLoad(segment) : 0.0});
    // However sharp the bend, a segment no longer than the resolution gets a load of at most 1,
    // which brings the refinement to an end.
    return std::min(load, length / _fineness.resolution);
  }

  /// Where a curve comes to rest, the direction of its derivative is only rounding.
  bool IsAtRest(const CurveJet& jet, const VKMCrvLimits& arc) const {
    return jet.first.Norm() * arc.GetSpan() < kAngularEpsilon * _fineness.resolution;
  }

  // The lower half is finished before the upper one, so `_halved` comes out rising.
  void Halve(const VKMCrvLimits& segment, int depth) {
    constexpr int kMaxDepth = 48;
    const double load = Load(segment);
    // A huge load raises the error at once, before any of the halving it would cause.
    if (std::max<double>(load, _halved.size()) > Fineness::kMaxPoints)
      VKMError::Throw(VKMError("The tessellation of a curve needs too many points"));
    if (load > Fineness::kFullLoad && depth < kMaxDepth) {
      Halve({segment.GetLow(), segment.At(0.5)}, depth + 1);
      Halve({segment.At(0.5), segment.GetHigh()}, depth + 1);
      return;
    }
    _halved.push_back(segment.GetHigh());
    // The test also turns a load that is not a number into 0, so the sums never fall.
    _loadUpTo.push_back(_loadUpTo.back() + (load > 0 ? load : 0));
  }

  // Inverts the summed load, taken as linear between the halved parameters. With parameters 0, 1,
  // 2, sums 0, 3, 4 and a count of 2, the target is 2, two thirds into the first segment, which
  // gives 0.667.
  std::vector<double> SharedOut(int count) const {
    std::vector<double> params{_halved.front()};
    std::size_t next = 1;
    for (int rank = 1; rank < count; ++rank) {
      const double load = _loadUpTo.back() * rank / count;
      while (_loadUpTo[next] < load) ++next;
      const double share = _loadUpTo[next] - _loadUpTo[next - 1];
      const double fraction = share > 0 ? (load - _loadUpTo[next - 1]) / share : 1;
      params.push_back(std::lerp(_halved[next - 1], _halved[next], fraction));
    }
    params.push_back(_halved.back());
    return params;
  }

  bool Fits(const std::vector<double>& params) const {
    const auto misfits = [&](double low, double high) {
      // The negation makes a misfit of equal parameters and of a load that is not a number.
      return !(low < high && Load({low, high}) <= Fineness::kFullLoad);
    };
    return std::ranges::adjacent_find(params, misfits) == params.end();
  }

  const ParametricCurve& _curve;
  const Fineness& _fineness;
  const SegmentLoad& _faceLoad;
  std::vector<double> _halved;
  // Parallel to `_halved`: the load from the start of the stretch up to that parameter.
  std::vector<double> _loadUpTo;
};

}  // namespace

std::vector<double> SampleCurve(const ParametricCurve& curve, const VKMCrvLimits& range,
                                const Fineness& fineness, const SegmentLoad& faceLoad) {
  if (!range.IsFinite()) VKMError::Throw(VKMError("The limits of a curve are not finite"));

  // A corner that only rounding parts from an end is that end.
  std::vector<double> corners = curve.GetCorners(range);
  std::erase_if(corners, [&](double corner) {
    return std::min(corner - range.GetLow(), range.GetHigh() - corner) <
           kNumericalEpsilon * range.GetSpan();
  });

  SmoothSampler sampler(curve, fineness, faceLoad);
  std::vector<double> params{range.GetLow()};
  for (const VKMCrvLimits& stretch : SplitAt(range, corners)) {
    const std::vector<double> more = sampler.Run(stretch);
    // The first parameter of a stretch is the last of the one before, and is skipped to keep the
    // list strictly rising.
    params.insert(params.end(), more.begin() + 1, more.end());
  }
  return params;
}

}  // namespace vkm
