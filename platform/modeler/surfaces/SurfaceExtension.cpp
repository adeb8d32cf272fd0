#include "platform/modeler/surfaces/SurfaceExtension.h"

#include <algorithm>

#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/plain/AnalyticSurface.h"

namespace {

using vkm::NurbsSurfaceData;

constexpr double kPercent = 100;
/// How much of a border weight one new arc may use up.
constexpr double kMaxWeightLoss = 0.5;
/// A limit within this share of the range beyond the knots is reached already.
constexpr double kNegligibleShare = 1e-9;

struct Side {
  int direction;
  bool isHigh;
};

struct WeightedPole {
  VKMMathPoint point;
  double weight;
};

/// The rows of poles that run towards a side, each ending on it.
using Strips = std::vector<std::vector<WeightedPole>>;

std::size_t PoleIndex(Side side, int length, int stripCount, int strip, int rank) {
  const int along = side.isHigh ? rank : length - 1 - rank;
  return side.direction == 0 ? along * stripCount + strip : strip * length + along;
}

Strips StripsTowards(const NurbsSurfaceData& shape, Side side) {
  const int length = shape.GetPoleCount(side.direction);
  const int count = shape.GetPoleCount(1 - side.direction);
  Strips strips(count);
  for (int strip = 0; strip < count; ++strip) {
    for (int rank = 0; rank < length; ++rank) {
      const std::size_t at = PoleIndex(side, length, count, strip, rank);
      strips[strip].push_back(
          {shape.GetPoles()[at], shape.IsRational() ? shape.GetWeights()[at] : 1.0});
    }
  }
  return strips;
}

NurbsSurfaceData FromStrips(const Strips& strips, Side side, const VKMKnotVector& along,
                            const VKMKnotVector& across) {
  const int length = along.GetNumberOfControlPoints();
  const int count = across.GetNumberOfControlPoints();
  std::vector<VKMMathPoint> poles(static_cast<std::size_t>(length) * count);
  std::vector<double> weights(poles.size());
  for (int strip = 0; strip < count; ++strip) {
    for (int rank = 0; rank < length; ++rank) {
      const std::size_t at = PoleIndex(side, length, count, strip, rank);
      poles[at] = strips[strip][rank].point;
      weights[at] = strips[strip][rank].weight;
    }
  }
  return {side.direction == 0 ? along : across, side.direction == 0 ? across : along,
          std::move(poles), std::move(weights)};
}

/// The longest next arc, over the length of the last, that keeps all weights well above zero.
double SafeArcRatio(const Strips& strips) {
  double ratio = VKMMathInfinite;
  for (const auto& strip : strips) {
    const double fall = strip[strip.size() - 2].weight - strip.back().weight;
    if (fall > 0) ratio = std::min(ratio, kMaxWeightLoss * strip.back().weight / fall);
  }
  return ratio;
}

/// Adds a straight arc, `ratio` times as long in parameter as the last. Its first new pole keeps
/// the homogeneous derivative continuous; the others have that pole's weight, so that any further
/// arc is safe.
void AppendArc(std::vector<WeightedPole>& strip, int degree, double ratio) {
  const WeightedPole inner = strip[strip.size() - 2];
  const WeightedPole border = strip.back();
  const double weight = border.weight + ratio * (border.weight - inner.weight);
  const VKMMathVector pull = ratio * inner.weight * (border.point - inner.point);
  for (int i = 0; i < degree; ++i)
    strip.push_back({border.point + pull / weight + i * pull / border.weight, weight});
}

/// Continues the surface up to the parameter `limit`. The end patch's own polynomial is not used:
/// a few arc lengths out, it magnifies the noise of a fitted surface without bound.
NurbsSurfaceData Extended(NurbsSurfaceData shape, Side side, double limit) {
  if (shape.IsRational() && shape.GetKnotVector(side.direction).GetDegree() == 1)
    shape = shape.WithDegree(side.direction, 2);
  const VKMKnotVector& old = shape.GetKnotVector(side.direction);
  const int degree = old.GetDegree();
  std::vector<double> knots = old.GetKnots();
  std::vector<int> multiplicities = old.GetMultiplicities();
  const auto turnIfLow = [&] {
    if (side.isHigh) return;
    std::ranges::reverse(knots);
    std::ranges::reverse(multiplicities);
  };

  Strips strips = StripsTowards(shape, side);
  turnIfLow();
  while (knots.back() != limit) {
    const double lastArc = knots.back() - knots[knots.size() - 2];
    const double wanted = (limit - knots.back()) / lastArc;
    // Halving keeps the arc that remains from being a sliver.
    const double safe = SafeArcRatio(strips);
    const double ratio = wanted <= safe ? wanted : std::min(safe, wanted / 2);
    for (auto& strip : strips) AppendArc(strip, degree, ratio);
    knots.push_back(ratio == wanted ? limit : knots.back() + ratio * lastArc);
    multiplicities.back() = degree;
    multiplicities.push_back(degree + 1);
  }
  turnIfLow();
  return FromStrips(strips, side, {degree, false, std::move(knots), std::move(multiplicities)},
                    shape.GetKnotVector(1 - side.direction));
}

/// `limits` with one side moved outwards, as far as the surface can go. A NURBS is extended to it.
VKMSurLimits MoveSide(VKMSurface& surface, VKMSurLimits limits, Side side, double amount) {
  VKMCrvLimits& range = limits[side.direction];
  const double period = surface.GetPeriod(side.direction);
  if (period > 0) amount = std::min(amount, std::max(period - range.GetSpan(), 0.0));
  const double border = side.isHigh ? range.GetHigh() : range.GetLow();
  double limit = side.isHigh ? border + amount : border - amount;

  if (period == 0 && amount > 0) {
    if (const vkm::AnalyticSurface* shape = surface.GetAnalyticSurface()) {
      const double reach = shape->GetNaturalLimits(VKMMathInfinite)[side.direction].Clamp(limit);
      limit = VKMCrvLimits(border, limit).Clamp(reach);
    } else if (auto* nurbs = dynamic_cast<VKMNurbsSurface*>(&surface)) {
      const VKMCrvLimits knots = nurbs->GetShape().GetRange()[side.direction];
      if (std::abs(limit - knots.Clamp(limit)) > kNegligibleShare * knots.GetSpan())
        nurbs->SetShape(Extended(nurbs->GetShape(), side, limit));
    }
  }
  range = {limit, side.isHigh ? range.GetLow() : range.GetHigh()};
  return limits;
}

Side NearestSide(const VKMSurLimits& limits, const VKMSurParam& at) {
  const auto offCentre = [&](int direction) {
    return (at[direction] - limits[direction].At(0.5)) / limits[direction].GetSpan();
  };
  const int direction = std::abs(offCentre(1)) > std::abs(offCentre(0)) ? 1 : 0;
  return {direction, offCentre(direction) > 0};
}

bool IsBounded(double amount) { return std::abs(amount) < VKMMathInfinite; }

}  // namespace

int VKMExtrapolation::Run() {
  const double amounts[] = {_extension.x, _extension.y};
  if (!std::ranges::all_of(amounts, [](double amount) { return amount >= 0 && IsBounded(amount); }))
    return 1;

  const VKMSurLimits current = _surface.GetLimits();
  VKMSurLimits widest = _surface.GetMaxLimits();
  for (const int direction : {0, 1}) {
    for (const bool isHigh : {false, true})
      widest = MoveSide(_surface, widest, {direction, isHigh}, amounts[direction]);
  }
  // An analytic surface takes its maximum limits from the widest that it has been given.
  _surface.SetLimits(widest);
  _surface.SetLimits(current);
  return 0;
}

int VKMSurParametricExtend::Run() {
  if (!_onSide.IsFinite() || !IsBounded(_percent) || _percent <= -kPercent) return 1;
  const VKMSurLimits current = _surface.GetLimits();
  const Side side = NearestSide(current, _onSide);
  const double amount = current[side.direction].GetSpan() * _percent / kPercent;
  _surface.SetLimits(MoveSide(_surface, current, side, amount));
  return 0;
}
