#include "platform/geometry/measure/CurveProjection.h"

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/internal/CurvePartition.h"
#include "platform/geometry/internal/SurfacePartition.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/model/VKMGeoFactory.h"

namespace vkm {
namespace {

constexpr double kToleranceInResolutions = 1e-3;

/// Halvings of a piece. A curve through a pole needs most of them, and a jump never has enough.
constexpr int kMaxDepth = 36;
constexpr int kLeapDepth = 30;
constexpr size_t kMaxPoles = 200'000;

/// A foot this many tolerances farther than the nearest point is on the wrong part of the surface.
constexpr double kWrongPart = 1000;

/// Marches along a curve and joins the feet of its points by cubic Hermite arcs.
class TraceFitter {
public:
  TraceFitter(const ParametricCurve& curve, const ParametricSurface& surface,
              const VKMSurLimits& limits, double tolerance, const ProjectionSettings& settings)
      : _curve(curve),
        _surface(surface),
        _limits(limits),
        _distance(surface, limits),
        _tolerance(tolerance),
        _settings(settings) {}

  std::optional<PlainCurve> Fit(const VKMCrvLimits& range) {
    const CurvePartition partition(_curve, range);
    // The start itself may be a pole or lie on a seam; a point just after it tells the side.
    constexpr double kJustAfter = 0.01;
    const auto first = _distance.Nearest(
        _curve.EvalPoint(partition.Pieces().front().range.At(kJustAfter)), _settings.startNear);
    if (!first) return std::nullopt;
    _last = TraceAt(partition.Pieces().front().start, first->parameter);
    if (_strays) return std::nullopt;
    if (range.GetSpan() == 0) return LinearCurve(_last.point, {});
    _knots = {range.GetLow()};
    _multiplicities = {kDegree + 1};
    _poles = {_last.point};

    const std::vector<double> corners = _curve.GetCorners(range);
    for (const CurvePiece& piece : partition.Pieces()) {
      if (std::ranges::binary_search(corners, piece.range.GetLow())) {
        _poles.push_back(_last.point);
        _multiplicities.back() = kDegree;
        _last.first = TraceAt(piece.start, ToSurParam(_last.point)).first;
      }
      if (!Advance(piece.range, piece.end, 0) || !IsOnNearestPart(piece.end.point))
        return std::nullopt;
    }
    _poles.push_back(_last.point);
    _multiplicities.back() = kDegree + 1;
    const NurbsCurveData spline(VKMKnotVector(kDegree, false, _knots, _multiplicities), _poles);
    const auto straight = LinearCurve::Through(_poles.front(), _poles.back(), range);
    if (Agree(spline, straight)) return straight;
    return spline;
  }

private:
  static constexpr int kDegree = 3;

  /// The foot of a point, in the period of `near`.
  VKMSurParam FootOf(const VKMMathPoint& point, const VKMSurParam& near) {
    const auto foot = _distance.Refine(point, near);
    _strays = _strays || !foot || foot->distance > _settings.maxDistance;
    return foot ? _surface.WrapNear(foot->parameter, near) : near;
  }

  /// The point and the first derivative of the trace.
  CurveJet TraceAt(const CurveJet& onCurve, const VKMSurParam& near) {
    VKMSurParam at = FootOf(onCurve.point, near);
    SurfaceJet jet = _surface.Eval(at);
    VKMMathVector velocity;
    for (const int idle : {0, 1}) {
      if (Tangent(jet, idle).Norm() * _limits[idle].GetSpan() > _tolerance) continue;
      // At a pole, the parameter that does not move the point keeps the value it arrives with.
      at[idle] = near[idle];
      const VKMMathVector moving = Tangent(_surface.Eval(at), 1 - idle);
      if (moving.SquareNorm() > 0)
        velocity[1 - idle] = Dot(onCurve.first, moving) / moving.SquareNorm();
      return {ToTracePoint(at), velocity, {}};
    }

    // The foot moves so that the gradient of its distance stays zero.
    const LocalModel model = HalfSquareDistance(jet, onCurve.point);
    const double pull[] = {Dot(onCurve.first, jet.du), Dot(onCurve.first, jet.dv)};
    const double determinant = model.hessian[0] * model.hessian[1] - Square(model.mixed);
    for (const int d : {0, 1}) {
      const int other = 1 - d;
      if (IsHeldByBorder(jet, model, d)) continue;
      if (IsHeldByBorder(jet, model, other))
        velocity[d] = model.hessian[d] > 0 ? pull[d] / model.hessian[d] : 0;
      else if (determinant > 0)
        velocity[d] = (model.hessian[other] * pull[d] - model.mixed * pull[other]) / determinant;
    }
    return {ToTracePoint(at), velocity, {}};
  }

  bool IsHeldByBorder(const SurfaceJet& jet, const LocalModel& model, int direction) const {
    return std::abs(model.gradient[direction]) > _tolerance * Tangent(jet, direction).Norm();
  }

  double GapOnSurface(const VKMSurParam& a, const VKMSurParam& b) const {
    return _surface.EvalPoint(a).DistanceTo(_surface.EvalPoint(b));
  }

  /// Continues the trace over `range`, at whose end the curve has the jet `end`.
  bool Advance(const VKMCrvLimits& range, const CurveJet& end, int depth) {
    const bool strayedBefore = _strays;
    const CurveJet next = TraceAt(end, ToSurParam(_last.point + range.GetSpan() * _last.first));
    const auto poles = HermitePoles(_last, next, range.GetSpan());
    // Beside a pole the foot may leap, by less than matters, to a neighbouring border.
    const double allowed = depth < kLeapDepth ? _tolerance / 2 : kWrongPart * _tolerance;
    const bool fits = std::ranges::all_of(kProbeFractions, [&](double fraction) {
      const VKMSurParam guess = ToSurParam(BezierPoint(poles, fraction));
      const VKMSurParam foot = FootOf(_curve.EvalPoint(range.At(fraction)), guess);
      return GapOnSurface(guess, foot) <= allowed;
    });
    if (fits) {
      // The pole at a joint of multiplicity 2 is implied by its neighbours.
      _poles.insert(_poles.end(), {poles[1], poles[2]});
      _knots.push_back(range.GetHigh());
      _multiplicities.push_back(kDegree - 1);
      _last = next;
      return !_strays && _poles.size() < kMaxPoles;
    }

    // A step that is too long may have reached a far foot that shorter ones avoid.
    _strays = strayedBefore;
    const double middle = range.At(0.5);
    const bool divisible = depth < kMaxDepth && middle < JustBelow(range);
    return divisible && Advance({range.GetLow(), middle}, _curve.Eval(middle), depth + 1) &&
           Advance({middle, range.GetHigh()}, end, depth + 1);
  }

  bool IsOnNearestPart(const VKMMathPoint& point) {
    const double distance = _surface.EvalPoint(ToSurParam(_last.point)).DistanceTo(point);
    if (distance <= kWrongPart * _tolerance) return true;
    const auto nearest = _distance.Nearest(point);
    return nearest && distance <= nearest->distance + kWrongPart * _tolerance;
  }

  bool Agree(const NurbsCurveData& spline, const LinearCurve& straight) const {
    for (size_t i = 1; i < _knots.size(); ++i)
      for (const double fraction : kProbeFractions) {
        const double t = VKMCrvLimits(_knots[i - 1], _knots[i]).At(fraction);
        if (GapOnSurface(ToSurParam(spline.EvalPoint(t)), ToSurParam(straight.EvalPoint(t))) >
            _tolerance / 4)
          return false;
      }
    return true;
  }

  const ParametricCurve& _curve;
  const ParametricSurface& _surface;
  VKMSurLimits _limits;
  SurfaceDistance _distance;
  double _tolerance;
  const ProjectionSettings& _settings;

  CurveJet _last;
  bool _strays = false;
  std::vector<double> _knots;
  std::vector<int> _multiplicities;
  std::vector<VKMMathPoint> _poles;
};

/// The trace moved by whole periods: its start near `startNear`, or else its middle into the box.
/// A trace along the seam then takes the low side.
PlainCurve InChosenPeriod(const PlainCurve& trace, const VKMCrvLimits& limits,
                          const ParametricSurface& surface, const VKMSurLimits& box,
                          const std::optional<VKMSurParam>& startNear) {
  constexpr double kOnSeam = 1e-7;
  const VKMSurParam from =
      ToSurParam(AsParametric(trace).EvalPoint(limits.At(startNear ? 0 : 0.5)));
  VKMSurLimits target = startNear ? VKMSurLimits(*startNear, *startNear) : box;
  for (const int d : {0, 1}) {
    const double slack = kOnSeam * surface.GetPeriod(d);
    target[d] = {target[d].GetLow() - slack, target[d].GetHigh() - slack};
  }
  const VKMSurParam to = surface.WrapInto(from, target);
  return to == from ? trace : Translated(trace, ToTracePoint(to) - ToTracePoint(from));
}

std::optional<PlainCurve> TraceOf(const VKMCurve& curve, const VKMCrvLimits& limits,
                                  const VKMSurface& surface, const ProjectionSettings& settings) {
  const AnalyticSurface* analytic = surface.GetAnalyticSurface();
  const std::optional<PlainCurve> plain = curve.GetPlainCurve();
  if (plain && analytic && analytic->GetKind() == AnalyticSurface::Kind::Plane) {
    const VKMMathPlane& plane = analytic->GetFrame();
    const CurvePartition partition(curve, limits);
    for (const VKMMathVector& side : {plane.GetNormal(), -plane.GetNormal()})
      if (partition.Reach(side) - Dot(plane.GetOrigin().AsVector(), side) > settings.maxDistance)
        return std::nullopt;
    return TraceOnPlane(*plain, plane);
  }

  const double tolerance = kToleranceInResolutions * surface.GetTolerance().GetResolution();
  const auto trace =
      TraceFitter(curve, surface, surface.GetMaxLimits(), tolerance, settings).Fit(limits);
  if (!trace) return std::nullopt;
  return InChosenPeriod(*trace, limits, surface, surface.GetLimits(), settings.startNear);
}

}  // namespace

std::optional<PlainCurve> ProjectCurve(const ParametricCurve& curve, const VKMCrvLimits& limits,
                                       const ParametricSurface& surface,
                                       const VKMSurLimits& surfaceLimits, double tolerance,
                                       const ProjectionSettings& settings) {
  const auto trace = TraceFitter(curve, surface, surfaceLimits, tolerance, settings).Fit(limits);
  if (!trace) return std::nullopt;
  return InChosenPeriod(*trace, limits, surface, surfaceLimits, settings.startNear);
}

VKMPCurve* CreateProjectedPCurve(const VKMCurve& curve, const VKMCrvLimits& limits,
                                 VKMSurface& surface, const ProjectionSettings& settings) {
  if (!surface.GetFactory()) return nullptr;
  const std::optional<PlainCurve> trace = TraceOf(curve, limits, surface, settings);
  return trace ? surface.GetFactory()->CreatePCurve(&surface, *trace, limits) : nullptr;
}

}  // namespace vkm
