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

/// Whether the distance curves at least half as much as that to the tangent plane does.
bool IsClearlyConvex(const LocalModel& model, const SurfaceJet& jet) {
  const double determinant = model.hessian[0] * model.hessian[1] - Square(model.mixed);
  return model.hessian[0] > 0 && determinant >= Cross(jet.du, jet.dv).SquareNorm() / 2;
}

/// Goes on from a search that stalled on a crease. Within one patch the crease is a border, along
/// which a search slides; this one moves from patch to patch while that brings it nearer.
Minimum AlongCreases(const ParametricSurface& surface, const VKMSurLimits& box,
                     const VKMMathPoint& point, Minimum best) {
  constexpr double kAdjacent = 1e-4;
  const std::vector<VKMCrvLimits> strips[] = {SplitAt(box[0], surface.GetBreaks(0, box[0])),
                                              SplitAt(box[1], surface.GetBreaks(1, box[1]))};
  for (bool gains = true; gains;) {
    gains = false;
    const VKMSurParam from = best.at;
    const auto isAdjacent = [&](const VKMCrvLimits& strip, int d) {
      return std::abs(strip.Clamp(from[d]) - from[d]) <= kAdjacent * box[d].GetSpan();
    };
    const double noise = HalfSquareDistance(surface.Eval(from), point).noise;
    for (const VKMCrvLimits& u : strips[0]) {
      if (!isAdjacent(u, 0)) continue;
      for (const VKMCrvLimits& v : strips[1]) {
        if (!isAdjacent(v, 1)) continue;
        const VKMSurLimits patch(u, v);
        const auto objective = [&](const VKMSurParam& at) {
          return HalfSquareDistance(EvalInside(surface, patch, at), point);
        };
        const Minimum found = Minimize(objective, patch, from);
        gains = gains || found.value < best.value - noise;
        if (found.value < best.value) best = found;
      }
    }
  }
  return best;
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
  if (best.stalled) best = AlongCreases(*_surface, box, point, best);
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
    bool convex = true;
    const auto modelOf = [&](const SurfaceJet& jet) {
      const LocalModel model = HalfSquareDistance(jet, point);
      convex = convex && IsClearlyConvex(model, jet);
      return model;
    };
    const auto cost = [&](const VKMMathPoint& sample) { return sample.SquareDistanceTo(point); };
    const auto descend = [&](const VKMSurParam& seed) {
      const Minimum found = _partition->MinimizeIn(cell.range, seed, modelOf);
      if (const SurfaceFoot foot = FootAt(*_surface, found.at, point); foot.distance < bound) {
        best = foot;
        bound = foot.distance;
      }
    };
    cell.ForEachSeed(cost, descend);
    if (convex) return;
    // Beyond a centre of curvature, even a flat cell can hold several minima.
    for (int i = 0; i < SurfaceSamples::kCount; ++i)
      descend(SurfaceSamples::ParameterOf(cell.range, i));
  };
  _partition->Boxes().Search([&](const VKMMathBox& box) { return box.DistanceTo(point); }, bound,
                             visit);
  return best;
}

}  // namespace vkm
