/*
 * Closes the gap between two chained curves, and evens out their directions and curvatures where
 * these already nearly agree. Run measures the ends, takes targets from FreeTargets or
 * PinnedTarget, and shapes the curves that do not stay. Such a curve is first made a polynomial
 * spline and then gets a quintic added that fades out along it, so that its far end is kept.
 * Targets run in the direction of the chain and are turned back for reversed curves. Settings must
 * be made before Run, which returns 0 on success and 1 on failure.
 */
#include "platform/modeler/wires/VKMCurvesImprovement.h"

#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/measure/CurveEnds.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/geometry/measure/LocalShape.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/fitting/CurveFit.h"
#include "platform/modeler/splines/fitting/SplineSum.h"

namespace vkm {
namespace {

// A quintic has six poles, three at each end for the point and two derivatives, so one end can be
// set while the other stays zero.
constexpr int kFadeDegree = 5;
constexpr int kFadeContinuity = 2;
constexpr double kLeastFadeInMoves = 10;
constexpr double kShareOfResolution = 0.01;

/// A fade starts at a knot that lies within this share of its width, rather than leave a sliver.
constexpr double kSnapShare = 0.01;

/// The side, -1 or 1, by which a curve of the chain touches the junction.
int JunctionSide(int index, int orientation) { return (index == 0) == (orientation > 0) ? 1 : -1; }

double LimitAt(const VKMCrvLimits& limits, int side) { return limits.At(side > 0); }

VKMMathVector CurvatureVector(const CurveJet& jet) {
  const CurveBending bending = BendingOf(jet);
  return bending.curvature * bending.normal;
}

bool IsFinite(const CurveJet& jet) {
  return jet.point.IsFinite() && jet.first.IsFinite() && jet.second.IsFinite();
}

/// By more than rounding.
bool Differ(const CurveJet& a, const CurveJet& b) {
  const auto differ = [](const VKMMathVector& u, const VKMMathVector& v) {
    return (u - v).Norm() > kNumericalEpsilon * std::max(1.0, u.Norm());
  };
  return differ(a.point.AsVector(), b.point.AsVector()) || differ(a.first, b.first) ||
         differ(a.second, b.second);
}

/// The curve plus a quintic that gives one end the target, and is C2 with zero at `fadeStart`.
NurbsCurveData WithEnd(const NurbsCurveData& curve, int side, const CurveJet& target,
                       double fadeStart) {
  const VKMCrvLimits range = curve.GetRange();
  std::vector<double> knots{range.GetLow(), range.GetHigh()};
  std::vector<int> multiplicities{kFadeDegree + 1, kFadeDegree + 1};
  // Without an inner knot the fade takes the whole curve. With one, of multiplicity 5 - 2 = 3,
  // there are nine poles, and six of them stay zero.
  if (fadeStart != LimitAt(range, -side)) {
    knots.insert(knots.begin() + 1, fadeStart);
    multiplicities.insert(multiplicities.begin() + 1, kFadeDegree - kFadeContinuity);
  }
  const VKMKnotVector basis(kFadeDegree, false, std::move(knots), std::move(multiplicities));

  const CurveJet now = EvalEnd(curve, range, side);
  const double width = LimitAt(range, side) - fadeStart;
  const VKMMathVector move = target.point - now.point;
  // The width is negative at the lower end, which gives the step its sign without a separate case.
  // A first derivative that is 10 too small over a width of 2 needs a step of 10 * 2 / 5 = 4.
  const VKMMathVector step = (target.first - now.first) * width / kFadeDegree;
  const VKMMathVector bend =
      (target.second - now.second) * width * width / (kFadeDegree * (kFadeDegree - 1));
  // Listed from the end inwards: the first pole sets the point, the second the first derivative,
  // and the third the second derivative.
  std::vector<VKMMathPoint> poles{VKMMathPoint(move), VKMMathPoint(move - step),
                                  VKMMathPoint(move - 2 * step + bend)};
  poles.resize(basis.GetNumberOfControlPoints());
  if (side > 0) std::ranges::reverse(poles);
  return Sum(curve, {basis, std::move(poles)});
}

/// The curve as a polynomial spline that has its point and derivatives at the end on `exactSide`.
NurbsCurveData Polynomial(const VKMCurve& curve, const VKMCrvLimits& limits, int exactSide,
                          double resolution) {
  const FitRequest request{kShareOfResolution * resolution};
  NurbsCurveData spline = ToNurbs(curve, limits, request).curve;
  if (spline.IsRational()) spline = FitCurve(curve, limits, request).curve;
  const CurveJet end = EvalEnd(curve, limits, exactSide);
  // The spline may miss the end by a little. Only the outermost knot span is bent to mend that, so
  // the rest is untouched.
  if (!Differ(end, EvalEnd(spline, limits, exactSide))) return spline;
  const std::vector<double>& knots = spline.GetKnotVector().GetKnots();
  return WithEnd(spline, exactSide, end, exactSide > 0 ? knots[knots.size() - 2] : knots[1]);
}

/// The parameter at which a fade of that length, or of half the curve, towards an end starts.
double FadeStart(const NurbsCurveData& curve, int side, double length, double leastLength) {
  const VKMCrvLimits range = curve.GetRange();
  const double end = LimitAt(range, side);
  const CurveLength lengths(curve, range);
  // On a curve of length 100, no given length means 50; a least length of 80 raises that to 80,
  // and one of 300 ends at 100.
  const double reach = std::max(length > 0 ? length : lengths.Total() / 2, leastLength);
  const double start = lengths.ParameterAt(end, -side * std::min(reach, lengths.Total()));
  if (!HasExtent({start, end})) return LimitAt(range, -side);
  for (const double knot : curve.GetKnotVector().GetKnots()) {
    if (std::abs(knot - start) <= kSnapShare * std::abs(end - start)) return knot;
  }
  return start;
}

NurbsCurveData Deformed(const VKMCurve& curve, const VKMCrvLimits& limits, int side,
                        const CurveJet& target, double length, double resolution) {
  const NurbsCurveData spline = Polynomial(curve, limits, -side, resolution);
  const CurveJet now = EvalEnd(spline, limits, side);
  if (!Differ(now, target)) return spline;
  // A large move over a short fade would bend the curve sharply; a move of 0.5 asks for a length
  // of at least 5.
  const double leastLength =
      kLeastFadeInMoves * std::max(now.point.DistanceTo(target.point), resolution);
  return WithEnd(spline, side, target, FadeStart(spline, side, length, leastLength));
}

}  // namespace
}  // namespace vkm

VKMCurvesImprovement::VKMCurvesImprovement(VKMGeoFactory& factory,
                                           const PerCurve<VKMCurve*>& curves,
                                           const PerCurve<VKMCrvLimits>& limits,
                                           const PerCurve<int>& orientations)
    : _factory(factory), _curves(curves), _limits(limits), _orientations(orientations) {}

void VKMCurvesImprovement::SetContinuity(int order, double tolerance) {
  // The first is an upper limit on an angle, the second a lower limit on a share from 0 to 1.
  // Other orders change nothing.
  if (order == 1) _largestKink = tolerance;
  if (order == 2) _leastAgreement = tolerance;
}

void VKMCurvesImprovement::SetJunctionTargets(const PerPlace<const VKMPoint*>& points,
                                              const PerPlace<const VKMMathVector*>& vectors) {
  _junctionPoint = points[1] ? std::optional(points[1]->GetMathPoint()) : std::nullopt;
  _junctionVector = vectors[1] ? *vectors[1] : VKMMathVector();
}

// Here and in the targets, first derivatives run with the chain.
vkm::CurveJet VKMCurvesImprovement::AtJunction(int index) const {
  vkm::CurveJet jet =
      vkm::EvalEnd(*_curves[index], _limits[index], vkm::JunctionSide(index, _orientations[index]));
  // Running a curve backwards negates its first derivative and leaves the second as it is.
  if (_orientations[index] <= 0) jet.first = -jet.first;
  return jet;
}

VKMCurvesImprovement::Measures VKMCurvesImprovement::Measure() const {
  const vkm::CurveJet exit = AtJunction(0);
  const vkm::CurveJet entry = AtJunction(1);
  const VKMMathVector before = vkm::CurvatureVector(exit);
  const VKMMathVector after = vkm::CurvatureVector(entry);
  const double larger = std::max(before.Norm(), after.Norm());
  // Curvature vectors of 2 and 1.5 in one direction agree by 1 - 0.5 / 2 = 0.75, and opposite ones
  // by 0. Two straight ends agree fully.
  return {exit.point.DistanceTo(entry.point), exit.first.AngleTo(entry.first),
          larger > 0 ? std::max(0.0, 1 - (before - after).Norm() / larger) : 1.0};
}

VKMCurvesImprovement::PerCurve<vkm::CurveJet> VKMCurvesImprovement::FreeTargets() const {
  PerCurve<vkm::CurveJet> ends{AtJunction(0), AtJunction(1)};
  const auto common = [this](const VKMMathVector& first, const VKMMathVector& second) {
    // A curve that stays sets the value; if both move, they meet halfway.
    return Stays(0) ? first : Stays(1) ? second : (first + second) / 2;
  };
  const VKMMathPoint point(common(ends[0].point.AsVector(), ends[1].point.AsVector()));
  const VKMMathVector tangent =
      common(ends[0].first.Normalized(), ends[1].first.Normalized()).Normalized();
  const VKMMathVector curvature =
      common(vkm::CurvatureVector(ends[0]), vkm::CurvatureVector(ends[1])).Across(tangent);

  const Measures measures = Measure();
  // A kink beyond the tolerance is kept as a corner. Curvature is shared only where the tangent
  // is, since it is meant across that tangent.
  const bool isTangent = !tangent.IsZero() && _largestKink && measures.kink <= *_largestKink;
  const bool sharesCurvature =
      isTangent && _leastAgreement && measures.agreement >= *_leastAgreement;
  for (vkm::CurveJet& end : ends) {
    end.point = point;
    // The part along the curve stays, and the part across becomes speed squared times curvature:
    // speed 3 and curvature 0.5 give 4.5. This must precede the change of the first derivative,
    // whose old direction it reads.
    if (sharesCurvature) {
      end.second =
          Dot(end.second, end.first.Normalized()) * tangent + end.first.SquareNorm() * curvature;
    }
    if (isTangent) end.first = end.first.Norm() * tangent;
  }
  return ends;
}

vkm::CurveJet VKMCurvesImprovement::PinnedTarget() const {
  vkm::CurveJet end = AtJunction(0);
  end.point = _junctionPoint ? *_junctionPoint : AtJunction(1).point;
  // Without a kink limit the given direction is ignored. If it is used, its length becomes the
  // speed at the end as well.
  const bool isTooSharp = !_largestKink || end.first.AngleTo(_junctionVector) > *_largestKink;
  if (!_junctionVector.IsZero() && !isTooSharp) end.first = _junctionVector;
  return end;
}

int VKMCurvesImprovement::Run() {
  _result = {};
  _deformation = 0;
  if (!vkm::HasExtent(_limits[0]) || !(_isPinned || vkm::HasExtent(_limits[1]))) return 1;

  const auto targets = _isPinned ? PerCurve<vkm::CurveJet>{PinnedTarget(), {}} : FreeTargets();
  const double gap = _isPinned ? AtJunction(0).point.DistanceTo(targets[0].point) : Measure().gap;
  if (!(gap <= _largestGap) || !std::ranges::all_of(targets, vkm::IsFinite)) return 1;

  const bool isCut = _limits[0] != _curves[0]->GetLimits() || _limits[1] != _curves[1]->GetLimits();
  Result result{_curves, _limits, _orientations};
  PerCurve<std::optional<vkm::NurbsCurveData>> shapes;
  try {
    for (const int index : {0, 1}) {
      if (Stays(index)) continue;
      vkm::CurveJet target = targets[index];
      const bool moves = vkm::Differ(AtJunction(index), target);
      result.modified[index] = moves || isCut;
      // An end already in place needs no new curve, except when pinned, where the curve is still
      // made a spline.
      if (!moves && !_isPinned) continue;
      if (_orientations[index] <= 0) target.first = -target.first;
      shapes[index] = vkm::Deformed(*_curves[index], _limits[index],
                                    vkm::JunctionSide(index, _orientations[index]), target, _length,
                                    _factory.GetResolution());
    }
  } catch (const VKMError&) {
    return 1;
  }

  // Curves are created only after all shapes have succeeded, so a failed fit leaves none behind in
  // the factory.
  for (const int index : {0, 1}) {
    if (!shapes[index]) continue;
    _deformation = std::max(_deformation, vkm::LargestDeviation(*_curves[index], *shapes[index]));
    result.curves[index] = _factory.CreateNurbsCurve(*shapes[index]);
  }
  _result = result;
  return 0;
}

VKMCurvesImprovement* VKMPGMCreateCurvesImprovement(VKMGeoFactory* factory,
                                                    const std::array<VKMCurve*, 2>& curves,
                                                    const std::array<VKMCrvLimits, 2>& limits,
                                                    const std::array<int, 2>& orientations) {
  // Checked here because the constructor takes the factory by reference and AtJunction
  // dereferences the curves.
  if (!factory || !curves[0] || !curves[1]) return nullptr;
  return new VKMCurvesImprovement(*factory, curves, limits, orientations);
}
