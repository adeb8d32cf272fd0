#include "platform/geometry/measure/SurfaceDistance.h"

#include "platform/geometry/internal/Require.h"
#include "platform/geometry/internal/SurfacePartition.h"
#include "platform/geometry/plain/AnalyticSurface.h"

namespace vkm {
namespace {

/// A first step this short, relative to the limits, keeps a refinement near its start.
constexpr double kFirstReach = 1.0 / 16;

/// A parameter line this short, relative to the other, has shrunk to a pole.
constexpr double kPoleRatio = 1e-7;
constexpr int kWaysFromPole = 8;

bool IsMeasurable(const VKMMathPoint& point) {
  return std::isfinite(point.AsVector().SquareNorm());
}

SurfaceFoot FootAt(const ParametricSurface& surface, const VKMSurParam& at,
                   const VKMMathPoint& point) {
  const VKMMathPoint foot = surface.EvalPoint(at);
  return {at, foot, foot.DistanceTo(point)};
}

/// The nearest point of the whole surface, where it has a closed form and lies within the limits.
std::optional<SurfaceFoot> ClosedForm(const ParametricSurface& surface, const VKMSurLimits& limits,
                                      const VKMMathPoint& point, const VKMSurParam& near) {
  const AnalyticSurface* analytic = surface.GetAnalyticSurface();
  if (!analytic || !analytic->IsSingleSheet(limits)) return std::nullopt;
  const VKMSurParam free = analytic->Project(point, near);
  if (analytic->GetKind() == AnalyticSurface::Kind::Plane)
    return FootAt(surface, limits.Clamp(free), point);

  VKMSurParam inside;
  for (const int d : {0, 1}) {
    // Rounding must not throw a foot on the seam over to its far side.
    const VKMCrvLimits wide(limits[d].GetLow() - kNumericalEpsilon,
                            limits[d].GetHigh() + kNumericalEpsilon);
    const double wrapped = wide.Wrap(free[d], surface.GetPeriod(d));
    if (!wide.Contains(wrapped)) return std::nullopt;
    inside[d] = limits[d].Clamp(wrapped);
  }
  return FootAt(surface, inside, point);
}

}  // namespace

SurfaceDistance::SurfaceDistance(const ParametricSurface& surface, const VKMSurLimits& limits)
    : _surface(&surface), _limits(limits) {
  Require(limits.IsFinite(), "The limits of a surface are not finite.");
}

std::optional<SurfaceFoot> SurfaceDistance::Refine(const VKMMathPoint& point,
                                                   const VKMSurParam& start) const {
  if (!IsMeasurable(point) || !start.IsFinite()) return std::nullopt;
  const VKMSurParam from = _limits.Clamp(_surface->WrapInto(start, _limits));
  if (const auto foot = ClosedForm(*_surface, _limits, point, from)) return foot;

  VKMSurLimits box = _limits;
  for (const int d : {0, 1}) {
    const double period = _surface->GetPeriod(d);
    if (period > 0 && box[d].GetSpan() >= period * (1 - kNumericalEpsilon))
      box[d] = {from[d] - period, from[d] + period};
  }
  SurfaceJet last;
  const auto objective = [&](const VKMSurParam& at) {
    last = _surface->Eval(at);
    return HalfSquareDistance(last, point);
  };
  Minimum best = Minimize(objective, box, from, kFirstReach);

  // At a pole, one parameter chooses the way down although it does not move the point.
  const double lengths[] = {last.du.Norm() * box[0].GetSpan(), last.dv.Norm() * box[1].GetSpan()};
  if (const int idle = lengths[1] < lengths[0]; lengths[idle] < kPoleRatio * lengths[1 - idle]) {
    VKMSurParam way = best.at;
    const double noise = HalfSquareDistance(last, point).noise;
    for (int i = 0; i < kWaysFromPole; ++i) {
      way[idle] = _limits[idle].At((i + 0.5) / kWaysFromPole);
      const Minimum found = Minimize(objective, box, way, kFirstReach);
      if (found.value < best.value - noise) best = found;
    }
  }
  if (!std::isfinite(best.value)) return std::nullopt;
  return FootAt(*_surface, _limits.Clamp(_surface->WrapInto(best.at, _limits)), point);
}

std::optional<SurfaceFoot> SurfaceDistance::Nearest(const VKMMathPoint& point,
                                                    const std::optional<VKMSurParam>& start) {
  if (!IsMeasurable(point)) return std::nullopt;
  const bool hasStart = start && start->IsFinite();
  const VKMSurParam near =
      hasStart ? _limits.Clamp(_surface->WrapInto(*start, _limits)) : _limits.At(0.5, 0.5);
  if (const auto foot = ClosedForm(*_surface, _limits, point, near)) return foot;

  if (!_partition) _partition = std::make_shared<SurfacePartition>(*_surface, _limits);
  const double rounding = RoundingIn(_partition->Boxes().Whole()) + RoundingAt(point);
  std::optional<SurfaceFoot> best = hasStart ? Refine(point, near) : std::nullopt;
  double bound = best ? best->distance - rounding : VKMdoubleMax;
  const auto visit = [&](int index) {
    const SurfaceCell& cell = _partition->Cells()[index];
    const VKMSurParam seed =
        cell.BestSample([&](const VKMMathPoint& sample) { return sample.SquareDistanceTo(point); });
    const Minimum found = _partition->MinimizeIn(
        cell.range, seed, [&](const SurfaceJet& jet) { return HalfSquareDistance(jet, point); });
    if (const SurfaceFoot foot = FootAt(*_surface, found.at, point); foot.distance < bound) {
      best = foot;
      bound = foot.distance;
    }
  };
  _partition->Boxes().Search([&](const VKMMathBox& box) { return box.DistanceTo(point); }, bound,
                             visit);
  return best;
}

}  // namespace vkm
