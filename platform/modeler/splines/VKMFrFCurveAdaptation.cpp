/*
 * Bends a spline curve onto given points and end derivatives by adding a second spline to it. Run
 * gathers the points and derivatives into one list of demands, measures what the curve lacks for
 * each, and has a pole system find the displacement that supplies it with the least bending. The
 * sum becomes the result, which GetResult hands to the factory. SetEndDerivatives has to come
 * before Run, and Run before GetResult; after a change of derivatives Run is needed again.
 */
#include "platform/modeler/splines/VKMFrFCurveAdaptation.h"

#include <algorithm>

#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/core/PoleSystem.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/modeler/splines/fitting/SplineSum.h"

namespace vkm {
namespace {

constexpr int kContinuity = 2;
constexpr int kBendingOrder = 2;
constexpr int kCubic = 3;
constexpr double kShareOfResolution = 0.01;

/// The point (order 0) or derivative that the result has at a parameter.
struct Demand {
  double at;
  int order;
  VKMMathVector value;

  VKMMathVector LackOf(const ParametricCurve& curve) const {
    const CurveJet jet = curve.Eval(at);
    return value - (order == 0 ? jet.point.AsVector() : order == 1 ? jet.first : jet.second);
  }

  /// To within rounding.
  bool IsMetBy(const ParametricCurve& curve) const {
    // The allowance scales with the wanted value, so a value of zero is met only by an exact zero.
    return LackOf(curve).Norm() <= kNumericalEpsilon * value.Norm();
  }
};

/// A knot at each inner point, where the least bending breaks its third derivative. One that the
/// curve nearly has already serves instead of a new one.
VKMKnotVector DisplacementKnots(const NurbsCurveData& curve, std::span<const Demand> demands) {
  const VKMCrvLimits range = curve.GetRange();
  const double narrowest = NarrowestArc(range);
  std::vector<double> knots{range.GetLow()};
  int secondDerivatives = 0;
  // Run demands at least two points, so two demands are just two points, and a straight
  // displacement of degree 1 meets them without bending.
  const bool bends = demands.size() > 2;
  for (const Demand& demand : demands) {
    // Each imposed second derivative raises the degree by one, which gives a single arc the poles
    // it needs. Two points with both derivatives at both ends make six demands, and one arc of
    // degree 3 + 2 has six poles.
    secondDerivatives += demand.order == 2;
    const auto near = curve.GetBreaks({demand.at - narrowest, demand.at + narrowest});
    const double at = near.empty() ? demand.at : near.front();
    // A knot nearer than the narrowest arc to the one before it or to the end of the range is left
    // out. That also drops demands at the two ends, and it relies on the points coming in rising
    // order.
    if (bends && std::min(at - knots.back(), range.GetHigh() - at) > narrowest) knots.push_back(at);
  }
  knots.push_back(range.GetHigh());
  return ClampedKnots(bends ? kCubic + secondDerivatives : 1, std::move(knots), kContinuity);
}

std::optional<NurbsCurveData> LeastBendingDisplacement(const NurbsCurveData& curve,
                                                       std::span<const Demand> demands) {
  const SplineBasis basis(DisplacementKnots(curve, demands));
  PoleSystem system(basis);
  system.AddFairing(basis, kBendingOrder, 1);
  // The system gets what the curve lacks, not the wanted values themselves, because its solution
  // is added to the curve.
  for (const Demand& demand : demands)
    system.Impose(basis.Form(demand.at, demand.order), demand.LackOf(curve));
  auto poles = system.Solve();
  if (!poles) return std::nullopt;
  return NurbsCurveData(basis.GetKnotVector(), std::move(*poles));
}

}  // namespace
}  // namespace vkm

VKMFrFCurveAdaptation::VKMFrFCurveAdaptation(VKMGeoFactory& factory,
                                             std::vector<VKMMathPoint> points,
                                             std::vector<double> parameters,
                                             const vkm::NurbsCurveData& curve,
                                             bool measuresDeviation)
    : _factory(factory),
      _points(std::move(points)),
      _parameters(std::move(parameters)),
      _curve(curve),
      _measuresDeviation(measuresDeviation) {}

void VKMFrFCurveAdaptation::SetEndDerivatives(const VKMMathVector* startFirst,
                                              const VKMMathVector* startSecond,
                                              const VKMMathVector* endFirst,
                                              const VKMMathVector* endSecond) {
  const auto copy = [](const VKMMathVector* vector) {
    return vector ? std::optional(*vector) : std::nullopt;
  };
  _derivatives[0][0] = copy(startFirst);
  _derivatives[0][1] = copy(startSecond);
  _derivatives[1][0] = copy(endFirst);
  _derivatives[1][1] = copy(endSecond);
}

bool VKMFrFCurveAdaptation::HasValidInput() const {
  const VKMCrvLimits range = _curve.GetRange();
  // Lets a parameter miss the range by rounding. For a range from 0 to 1 the slack is 1e-7.
  const double slack = vkm::NarrowestArc(range);
  const VKMCrvLimits reach(range.GetLow() - slack, range.GetHigh() + slack);
  // The counts are compared first because Run reads one parameter for each point. Equal neighbours
  // are refused as well as falling ones, so 0, 0.5, 0.5 fails.
  return _points.size() >= 2 && _points.size() == _parameters.size() &&
         std::ranges::all_of(_parameters, [&](double t) { return reach.Contains(t); }) &&
         std::ranges::adjacent_find(_parameters, std::ranges::greater_equal()) == _parameters.end();
}

int VKMFrFCurveAdaptation::Run() {
  // Cleared before the checks, so that a failed run leaves no result from an earlier one.
  _result.reset();
  _deviation = 0;
  if (!HasValidInput()) return 1;

  const VKMCrvLimits range = _curve.GetRange();
  std::vector<vkm::Demand> demands;
  for (size_t i = 0; i < _points.size(); ++i)
    demands.push_back({_parameters[i], 0, _points[i].AsVector()});
  // The derivatives go after the points, which keeps the points in the rising order that the
  // choice of knots needs.
  for (const int end : {0, 1})
    for (const int order : {1, 2})
      if (const auto& value = _derivatives[end][order - 1])
        demands.push_back({range.At(end), order, *value});
  if (!std::ranges::all_of(demands, &VKMMathVector::IsFinite, &vkm::Demand::value)) return 1;

  // Tested on the original curve before any fit, so a rational curve that already complies is kept
  // exactly.
  if (std::ranges::all_of(demands, [&](const auto& demand) { return demand.IsMetBy(_curve); })) {
    _result = _curve;
    return 0;
  }

  // The sum of a rational curve and a spline would grow in degree with every adaptation.
  const double accuracy = vkm::kShareOfResolution * _factory.GetResolution();
  const auto base = _curve.IsRational() ? vkm::FitCurve(_curve, range, {accuracy}).curve : _curve;
  // The lack is measured on the base, so the displacement also makes up for the error of the fit
  // at each demand.
  const auto displacement = vkm::LeastBendingDisplacement(base, demands);
  if (!displacement) return 1;
  _result = vkm::Sum(base, *displacement);
  // Measured from the original curve, so the error of fitting a rational one counts too.
  if (_measuresDeviation) _deviation = vkm::LargestDeviation(_curve, *_result);
  return 0;
}

VKMNurbsCurve* VKMFrFCurveAdaptation::GetResult() const {
  return _result ? _factory.CreateNurbsCurve(*_result) : nullptr;
}

VKMFrFCurveAdaptation* VKMFrFCreateCurveAdaptation(VKMGeoFactory* factory,
                                                   const VKMMathSetOfPoints* points,
                                                   std::span<const double> parameters,
                                                   const VKMMathNurbsMultiForm* curve, int,
                                                   bool measuresDeviation) {
  if (!factory || !points || !curve) return nullptr;
  // Unequal counts or falling parameters are accepted here and make Run return 1. The factory is
  // held by reference and has to outlive the adaptation.
  return new VKMFrFCurveAdaptation(*factory, points->GetPoints(),
                                   {parameters.begin(), parameters.end()}, curve->GetShape(),
                                   measuresDeviation);
}
