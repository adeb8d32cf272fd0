// Both kinds of NURBS data share one file, because they share the kernel's headers.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>
#include <array>
#include <functional>

#include "platform/geometry/internal/BasisRecurrence.h"
#include "platform/geometry/internal/Require.h"
#include "platform/geometry/plain/NurbsCurveData.h"
#include "platform/geometry/plain/NurbsSurfaceData.h"

namespace vkm {
namespace {

using KernelCurve = opencascade::handle<Geom_BSplineCurve>;
using KernelSurface = opencascade::handle<Geom_BSplineSurface>;

// Runs a call into the kernel and turns its exceptions into a `VKMError`, so that callers have one
// kind of error to handle.
template <class Call>
auto CallKernel(const Call& call) {
  try {
    return call();
  } catch (const Standard_Failure& failure) {
    VKMError::Throw(VKMMathInputError(std::string("The geometry kernel refuses its input: ") +
                                      failure.GetMessageString()));
  }
}

gp_Pnt ToKernel(const VKMMathPoint& point) { return {point.x, point.y, point.z}; }
VKMMathPoint FromKernel(const gp_Pnt& point) { return {point.X(), point.Y(), point.Z()}; }
VKMMathVector FromKernel(const gp_Vec& vector) { return {vector.X(), vector.Y(), vector.Z()}; }

/// A view that counts from 1, of values that are not empty.
template <class Value>
NCollection_Array1<Value> View(const std::vector<Value>& values) {
  // The array borrows the vector's memory, so the vector must stay alive and keep its size while
  // the view is in use.
  return NCollection_Array1<Value>(values.front(), 1, static_cast<int>(values.size()));
}

template <class Value>
std::vector<Value> ToVector(const NCollection_Array1<Value>& values) {
  return {values.begin(), values.end()};
}

/// Checks a control net, and drops weights that are all equal.
void CheckNet(size_t count, const std::vector<VKMMathPoint>& poles, std::vector<double>& weights) {
  Require(poles.size() == count && (weights.empty() || weights.size() == count),
          "The number of poles or weights does not suit the knots.");
  Require(std::ranges::all_of(poles, &VKMMathPoint::IsFinite), "A pole is not finite.");
  Require(std::ranges::all_of(weights, [](double w) { return w > 0 && std::isfinite(w); }),
          "A weight is not positive and finite.");
  // No unequal neighbours means that all weights are equal, or that there are none. A common
  // factor cancels in the quotient, so weights of 2, 2, 2 describe the same shape as no weights,
  // and an empty list marks a polynomial shape from here on.
  if (std::ranges::adjacent_find(weights, std::not_equal_to()) == weights.end()) weights.clear();
}

double PeriodOf(const VKMKnotVector& knots) {
  // Zero stands for no period, so callers test for a positive value.
  return knots.IsPeriodic() ? knots.GetRange().GetSpan() : 0;
}

/// The kernel takes periods off one by one, which never ends for a huge value.
double IntoFirstPeriod(const VKMKnotVector& knots, double t) {
  if (!knots.IsPeriodic()) return t;
  const VKMCrvLimits range = knots.GetRange();
  const double wrapped = range.Clamp(range.Wrap(t, range.GetSpan()));
  // The high end becomes the low one, which is the same point of a periodic curve. Over 0 to 4,
  // the parameter 9 becomes 1 and 4 becomes 0.
  return wrapped < range.GetHigh() ? wrapped : range.GetLow();
}

// Evaluation answers with this point when a parameter is not finite, before the parameter reaches
// the knot search or the kernel.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr VKMMathPoint kNowhere(kNaN, kNaN, kNaN);

/// Values closer than this are one knot.
double KnotTolerance(const VKMKnotVector& knots) {
  // The tolerance is relative to the span, so moving the knots onto a longer or shorter range does
  // not change which of them count as one.
  return kNumericalEpsilon * knots.GetRange().GetSpan();
}

/// The values to insert, in the kernel's terms: rising, and each with its multiplicity.
struct Insertion {
  Insertion(const VKMKnotVector& knots, std::span<const double> given, int multiplicity) {
    Require(multiplicity >= 1 && multiplicity <= knots.GetDegree(),
            "A knot's multiplicity does not suit the degree.");
    for (const double value : given) {
      Require(knots.GetRange().Contains(value), "A new knot lies outside the range.");
      // On a periodic curve both ends of the range name the seam, and wrapping turns them into one
      // value.
      values.push_back(IntoFirstPeriod(knots, value));
    }
    // Sorting brings close values side by side, as `std::unique` needs, and puts them in the
    // rising order that the insertion takes.
    std::ranges::sort(values);
    const auto same = [&](double a, double b) { return b - a <= KnotTolerance(knots); };
    values.erase(std::unique(values.begin(), values.end(), same), values.end());
    multiplicities.assign(values.size(), multiplicity);
  }

  std::vector<double> values;
  std::vector<int> multiplicities;
};

/// The knots with their two ends set exactly to those of `range`.
VKMKnotVector WithEnds(const VKMKnotVector& knots, const VKMCrvLimits& range) {
  // The inner knots stay as they are, so the new ends must still enclose them.
  std::vector<double> values = knots.GetKnots();
  values.front() = range.GetLow();
  values.back() = range.GetHigh();
  return {knots.GetDegree(), knots.IsPeriodic(), values, knots.GetMultiplicities()};
}

VKMKnotVector MovedOnto(const VKMKnotVector& knots, const VKMCrvLimits& range) {
  // A knot t moves to scale * t + shift. From 0 to 4 onto 10 to 12 the scale is 0.5 and the shift
  // 10, so the knot 2 moves to 11. Rounding could leave the ends slightly off, so they are then
  // set outright.
  const double scale = range.GetSpan() / knots.GetRange().GetSpan();
  const double shift = range.GetLow() - scale * knots.GetRange().GetLow();
  return WithEnds(VKMKnotVector(knots, scale, shift), range);
}

NurbsCurveData FromKernel(const Geom_BSplineCurve& curve) {
  std::vector<VKMMathPoint> poles;
  for (const gp_Pnt& pole : curve.Poles()) poles.push_back(FromKernel(pole));
  return {VKMKnotVector(curve.Degree(), curve.IsPeriodic(), ToVector(curve.Knots()),
                        ToVector(curve.Multiplicities())),
          std::move(poles), curve.Weights() ? ToVector(*curve.Weights()) : std::vector<double>()};
}

// Applies an edit to a copy of the kernel's curve. The original belongs to a state that several
// values may share, so changing it in place would change them all.
template <class Edit>
NurbsCurveData Edited(const Geom_BSplineCurve& original, const Edit& edit) {
  return CallKernel([&] {
    const KernelCurve copy = KernelCurve::DownCast(original.Copy());
    edit(*copy);
    return FromKernel(*copy);
  });
}

/// The curve with its last arc continued to `end`. The poles of that arc are its blossom at the
/// knots, so each level of de Boor's scheme at `end` gives one new pole.
NurbsCurveData ContinuedTo(const NurbsCurveData& curve, double end) {
  const VKMKnotVector& knots = curve.GetKnotVector();
  const std::vector<double> flat = knots.GetFlatKnots();
  std::vector<VKMMathPoint> poles = curve.GetPoles();
  std::vector<double> weights = curve.GetWeights();
  // A polynomial curve gets unit weights here, so that one scheme serves both kinds. They stay
  // equal, and the constructor drops them again.
  weights.resize(poles.size(), 1.0);
  const int last = static_cast<int>(poles.size()) - 1;
  for (int level = 1; level <= knots.GetDegree(); ++level) {
    // The poles are overwritten in place from the last one down, because each step needs its lower
    // neighbour as the previous level left it. The pole at `last` minus the degree is never
    // changed, and each level finishes one more after it.
    for (int i = last; i >= last - knots.GetDegree() + level; --i) {
      // The ratio exceeds 1 beyond the old end. For a line over 0 to 1 continued to 2 it is 2,
      // which puts the last pole twice as far from the first.
      const double ratio = (end - flat[i]) / (flat.back() - flat[i]);
      const double weight = weights[i - 1] + ratio * (weights[i] - weights[i - 1]);
      // The blend is linear in weighted poles, so the fraction is corrected by the weights. With
      // weights 1 and 2 and a ratio of 1.5, the new weight is 2.5 and the fraction 3 / 2.5 = 1.2.
      // The old weight is still needed here, so it is replaced afterwards.
      poles[i] = Lerp(poles[i - 1], poles[i], ratio * weights[i] / weight);
      weights[i] = weight;
    }
  }
  // A continued weight that ends at zero or below, such as 2 + 3 * (1 - 2) = -1, is refused by the
  // constructor.
  return {WithEnds(knots, {flat.front(), end}), std::move(poles), std::move(weights)};
}

/// The B-spline functions of a curve, unrolled over one period when it is periodic, so that the
/// arc of a parameter is found by bisection and not by a walk along the knots.
class CurveBasis {
public:
  explicit CurveBasis(const VKMKnotVector& knots)
      : _degree(knots.GetDegree()),
        _poleCount(knots.GetNumberOfControlPoints()),
        _periodic(knots.IsPeriodic()),
        _flat(knots.GetFlatKnots()) {}

  using Values = std::array<double, VKMKnotVector::kMaxDegree + 1>;

  /// The derivative of that order of the functions that do not vanish at `t`, into `values`; the
  /// answer is the rank of the first one in the unrolled poles. An inner knot starts its arc, and
  /// the end arcs continue beyond the range.
  int At(double t, int order, Values& values) const {
    // The number of functions in the unrolled knots. For a periodic curve it can exceed the number
    // of poles, and `PoleOf` then maps the surplus ranks back to the first poles.
    const int unrolled = static_cast<int>(_flat.size()) - _degree - 1;
    // Only inner knots are searched, so a parameter outside the range falls to the first or last
    // arc. With degree 2 and knots 0 0 0 1 2 2 2, only the knot 1 is searched: 0.5 gives rank 0,
    // while 1 and 5 both give rank 1.
    const double* const above =
        std::upper_bound(_flat.data() + _degree + 1, _flat.data() + unrolled, t);
    EvalBasisFunctions(above, _degree, t, order, values);
    return static_cast<int>(above - _flat.data()) - 1 - _degree;
  }

  int GetDegree() const { return _degree; }

  /// The pole of an unrolled rank, from 0.
  int PoleOf(int rank) const { return _periodic ? rank % _poleCount : rank; }

private:
  int _degree;
  int _poleCount;
  bool _periodic;
  std::vector<double> _flat;
};

/// The sum of the poles, weighted by their functions of that order and their weights, and the sum
/// of the weights so; the second is 1 and its derivatives 0 for a polynomial curve.
std::pair<VKMMathVector, double> Homogeneous(const CurveBasis& basis,
                                             const std::vector<VKMMathPoint>& poles,
                                             const std::vector<double>& weights, double t,
                                             int order) {
  CurveBasis::Values values;
  const int first = basis.At(t, order, values);
  VKMMathVector sum;
  double weight = 0;
  // At most degree + 1 functions differ from zero on an arc, so the cost does not grow with the
  // number of poles once the arc is found.
  for (int i = 0; i <= basis.GetDegree(); ++i) {
    const int pole = basis.PoleOf(first + i);
    const double factor = weights.empty() ? values[i] : values[i] * weights[pole];
    sum += factor * poles[pole].AsVector();
    weight += factor;
  }
  // The functions add up to 1 only within rounding. The exact values let the weight terms in
  // `Eval` drop out for a polynomial curve.
  if (weights.empty()) weight = order == 0 ? 1 : 0;
  return {sum, weight};
}

/// Applies an edit of curves to every row or column of a surface's net.
template <class Edit>
NurbsSurfaceData EditedAlong(const NurbsSurfaceData& surface, int direction, const Edit& edit) {
  const int count = surface.GetPoleCount(direction);
  const int strips = surface.GetPoleCount(1 - direction);
  // Gives the place of a pole in the net, which is stored with v running fastest. In a net of 3 by
  // 4 poles, the entry 2 along u in strip 1 is 2 * 4 + 1 = 9. Along v the row length enters the
  // sum, so it is passed in, as an edit may change it.
  const auto entry = [&](int strip, int along, int length) {
    return direction == 0 ? along * strips + strip : strip * length + along;
  };

  std::optional<VKMKnotVector> knots;
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  for (int strip = 0; strip < strips; ++strip) {
    std::vector<VKMMathPoint> stripPoles;
    std::vector<double> stripWeights;
    for (int i = 0; i < count; ++i) {
      const int at = entry(strip, i, count);
      stripPoles.push_back(surface.GetPoles()[at]);
      stripWeights.push_back(surface.IsRational() ? surface.GetWeights()[at] : 1.0);
    }
    const NurbsCurveData before(surface.GetKnotVector(direction), stripPoles, stripWeights);
    const NurbsCurveData after = edit(before);
    const int length = static_cast<int>(after.GetPoles().size());
    // The knots of the last strip serve the whole surface. An edit must therefore derive its new
    // knots and its number of poles from the old knots alone, and not from the poles or weights of
    // a strip.
    knots = after.GetKnotVector();
    // The first strip sets the size of the new net; later strips have the same length and leave it
    // as it is.
    poles.resize(static_cast<size_t>(length) * strips);
    weights.resize(poles.size());
    for (int i = 0; i < length; ++i) {
      poles[entry(strip, i, length)] = after.GetPoles()[i];
      weights[entry(strip, i, length)] =
          after.IsRational() ? after.GetWeights()[i] : stripWeights[0];
    }
  }
  return {direction == 0 ? *knots : surface.GetKnotVector(0),
          direction == 1 ? *knots : surface.GetKnotVector(1), std::move(poles), std::move(weights)};
}

}  // namespace

// Built once and then shared unchanged by copies of the curve. The kernel's curve serves the
// edits, and the basis serves evaluation, so both must describe the same knots.
struct NurbsCurveData::State {
  VKMKnotVector knots;
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  KernelCurve kernel;
  CurveBasis basis;
};

NurbsCurveData::NurbsCurveData(VKMKnotVector knots, std::vector<VKMMathPoint> poles,
                               std::vector<double> weights) {
  // This comes first because it can empty the weights, which decides between the two kernel
  // constructors below, and because the views need lists that are not empty.
  CheckNet(knots.GetNumberOfControlPoints(), poles, weights);
  std::vector<gp_Pnt> points;
  for (const VKMMathPoint& pole : poles) points.push_back(ToKernel(pole));
  const KernelCurve kernel = CallKernel([&]() -> KernelCurve {
    if (weights.empty())
      return new Geom_BSplineCurve(View(points), View(knots.GetKnots()),
                                   View(knots.GetMultiplicities()), knots.GetDegree(),
                                   knots.IsPeriodic());
    // The last argument turns off the kernel's own test for rational weights, since `CheckNet` has
    // already decided that.
    return new Geom_BSplineCurve(View(points), View(weights), View(knots.GetKnots()),
                                 View(knots.GetMultiplicities()), knots.GetDegree(),
                                 knots.IsPeriodic(), false);
  });
  // The basis must be made before the knots are moved into the state.
  CurveBasis basis(knots);
  _state = std::make_shared<State>(
      State{std::move(knots), std::move(poles), std::move(weights), kernel, std::move(basis)});
}

const VKMKnotVector& NurbsCurveData::GetKnotVector() const { return _state->knots; }
const std::vector<VKMMathPoint>& NurbsCurveData::GetPoles() const { return _state->poles; }
const std::vector<double>& NurbsCurveData::GetWeights() const { return _state->weights; }
double NurbsCurveData::GetPeriod() const { return PeriodOf(_state->knots); }

// Evaluated here rather than by the kernel, whose evaluation on knots and multiplicities walks
// along them: a pass over a curve of many arcs would take a time that grows with their square.
CurveJet NurbsCurveData::Eval(double t) const {
  if (!std::isfinite(t)) return {kNowhere, {}, {}};
  const State& state = *_state;
  t = IntoFirstPeriod(state.knots, t);
  const auto [a0, w0] = Homogeneous(state.basis, state.poles, state.weights, t, 0);
  const auto [a1, w1] = Homogeneous(state.basis, state.poles, state.weights, t, 1);
  const auto [a2, w2] = Homogeneous(state.basis, state.poles, state.weights, t, 2);
  // The quotient rule, solved in turn: each derivative uses the ones before it, so the order
  // matters. For t / (1 + t) at 0, the sums are 0, 1, 0 and the weights 1, 1, 0, which gives the
  // point 0, the first derivative 1 and the second -2.
  const VKMMathVector point = a0 / w0;
  const VKMMathVector first = (a1 - w1 * point) / w0;
  const VKMMathVector second = (a2 - 2 * w1 * first - w2 * point) / w0;
  return {VKMMathPoint(point), first, second};
}

VKMMathPoint NurbsCurveData::EvalPoint(double t) const {
  if (!std::isfinite(t)) return kNowhere;
  const State& state = *_state;
  const auto [sum, weight] =
      Homogeneous(state.basis, state.poles, state.weights, IntoFirstPeriod(state.knots, t), 0);
  return VKMMathPoint(sum / weight);
}

std::vector<double> NurbsCurveData::GetBreaks(const VKMCrvLimits& within) const {
  return _state->knots.KnotsInside(within);
}

std::vector<double> NurbsCurveData::GetCorners(const VKMCrvLimits& within) const {
  // A knot whose multiplicity equals the degree guarantees only that the curve is connected there,
  // so its direction may jump.
  return _state->knots.KnotsInside(within, _state->knots.GetDegree());
}

NurbsCurveData NurbsCurveData::WithKnots(std::span<const double> values, int multiplicity) const {
  // The insertion is checked before the early return, so a bad multiplicity raises an error even
  // without values. The return then keeps an empty list away from `View`.
  const Insertion insertion(_state->knots, values, multiplicity);
  if (values.empty()) return *this;
  return Edited(*_state->kernel, [&](Geom_BSplineCurve& curve) {
    // The final false makes the multiplicity a target and not an addition: a double knot asked for
    // multiplicity 2 stays double and does not become fourfold.
    curve.InsertKnots(View(insertion.values), View(insertion.multiplicities),
                      KnotTolerance(_state->knots), false);
  });
}

NurbsCurveData NurbsCurveData::WithDegree(int degree) const {
  Require(degree >= _state->knots.GetDegree() && degree <= VKMKnotVector::kMaxDegree,
          "A curve cannot be raised to that degree.");
  // Returning here also spares a periodic curve the extra seam knots that are inserted below.
  if (degree == _state->knots.GetDegree()) return *this;
  // The kernel turns the poles of a periodic curve out of step unless one lies on its seam.
  const double seam[] = {GetRange().GetLow()};
  // Knot insertion leaves the shape alone, so the pinned curve can stand in for this one.
  const NurbsCurveData pinned =
      GetPeriod() > 0 ? WithKnots(seam, _state->knots.GetDegree()) : *this;
  return Edited(*pinned._state->kernel,
                [&](Geom_BSplineCurve& curve) { curve.IncreaseDegree(degree); });
}

NurbsCurveData NurbsCurveData::Segment(const VKMCrvLimits& range) const {
  const double tolerance = KnotTolerance(_state->knots);
  Require(range.IsFinite() && range.GetSpan() > 2 * tolerance, "A segment needs a range.");
  NurbsCurveData whole = *this;
  double start = range.GetLow();
  if (GetPeriod() > 0) {
    Require(range.GetSpan() <= GetPeriod() + tolerance, "A segment covers at most one period.");
    // Only the start is wrapped. The end is measured from it and may pass the seam: with a period
    // of 4, the range 7 to 10 is cut as 3 to 6.
    start = IntoFirstPeriod(_state->knots, start);
  } else {
    if (range.GetHigh() > GetRange().GetHigh()) whole = ContinuedTo(whole, range.GetHigh());
    if (const double lack = GetRange().GetLow() - range.GetLow(); lack > 0) {
      const double high = whole.GetRange().GetHigh();
      // The continuation works only at the high end, so the curve is reversed, continued and
      // reversed back. For a curve over 0 to 4 and a start at -1, the lack is 1 and the result
      // first runs over 0 to 5; the next line moves it to -1 to 4, where the old part has its old
      // parameters again.
      whole = ContinuedTo(whole.Reversed(), high + lack).Reversed();
      whole = whole.Reparametrized({range.GetLow(), high});
    }
  }
  // The span may exceed the period by the tolerance allowed above, so it is cut back to one
  // period.
  const double end =
      GetPeriod() > 0 ? start + std::min(range.GetSpan(), GetPeriod()) : range.GetHigh();
  const NurbsCurveData part = Edited(*whole._state->kernel, [&](Geom_BSplineCurve& curve) {
    curve.Segment(start, end, tolerance);
  });
  // The cut was made in the first period, so the part is moved to the range that was asked for.
  // Without a period the parameters already agree, and only the two ends are set exactly.
  if (GetPeriod() > 0) return part.Reparametrized(range);
  return {WithEnds(part.GetKnotVector(), range), part.GetPoles(), part.GetWeights()};
}

NurbsCurveData NurbsCurveData::Reversed() const {
  // Moving the result onto the old range keeps rounding in the reversed knots from shifting its
  // ends.
  return Edited(*_state->kernel, [](Geom_BSplineCurve& curve) { curve.Reverse(); })
      .Reparametrized(GetRange());
}

NurbsCurveData NurbsCurveData::Reparametrized(const VKMCrvLimits& range) const {
  if (range == GetRange()) return *this;
  return {MovedOnto(_state->knots, range), GetPoles(), GetWeights()};
}

// Shared unchanged by copies of the surface. Unlike a curve's state it has no basis, because the
// kernel itself evaluates surfaces.
struct NurbsSurfaceData::State {
  VKMKnotVector knots[2];
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  KernelSurface kernel;
};

NurbsSurfaceData::NurbsSurfaceData(VKMKnotVector knotsU, VKMKnotVector knotsV,
                                   std::vector<VKMMathPoint> poles, std::vector<double> weights) {
  const int rows = knotsU.GetNumberOfControlPoints();
  const int columns = knotsV.GetNumberOfControlPoints();
  // The cast comes before the product, so that a large net cannot overflow an `int`.
  CheckNet(static_cast<size_t>(rows) * columns, poles, weights);
  const KernelSurface kernel = CallKernel([&]() -> KernelSurface {
    TColgp_Array2OfPnt net(1, rows, 1, columns);
    TColStd_Array2OfReal netWeights(1, rows, 1, columns);
    for (int i = 0; i < rows * columns; ++i) {
      // The poles come row by row, with rows along u, while the kernel counts from 1. With 4
      // columns, pole 6 goes to row 2 and column 3.
      net(i / columns + 1, i % columns + 1) = ToKernel(poles[i]);
      netWeights(i / columns + 1, i % columns + 1) = weights.empty() ? 1 : weights[i];
    }
    return new Geom_BSplineSurface(net, netWeights, View(knotsU.GetKnots()),
                                   View(knotsV.GetKnots()), View(knotsU.GetMultiplicities()),
                                   View(knotsV.GetMultiplicities()), knotsU.GetDegree(),
                                   knotsV.GetDegree(), knotsU.IsPeriodic(), knotsV.IsPeriodic());
  });
  _state = std::make_shared<State>(
      State{{std::move(knotsU), std::move(knotsV)}, std::move(poles), std::move(weights), kernel});
}

const VKMKnotVector& NurbsSurfaceData::GetKnotVector(int direction) const {
  // The check guards the array access below, also for the period and the breaks, which come
  // through here.
  Require(direction == 0 || direction == 1, "A surface has the directions 0 and 1.");
  return _state->knots[direction];
}

const std::vector<VKMMathPoint>& NurbsSurfaceData::GetPoles() const { return _state->poles; }
const std::vector<double>& NurbsSurfaceData::GetWeights() const { return _state->weights; }
double NurbsSurfaceData::GetPeriod(int direction) const {
  return PeriodOf(GetKnotVector(direction));
}

SurfaceJet NurbsSurfaceData::Eval(const VKMSurParam& at) const {
  if (!at.IsFinite()) return {kNowhere, {}, {}, {}, {}, {}};
  gp_Pnt point;
  gp_Vec du, dv, duu, dvv, duv;
  // The kernel gives the second derivatives as uu, vv, uv, whereas the jet holds them as uu, uv,
  // vv.
  _state->kernel->D2(IntoFirstPeriod(_state->knots[0], at[0]),
                     IntoFirstPeriod(_state->knots[1], at[1]), point, du, dv, duu, dvv, duv);
  return {FromKernel(point), FromKernel(du),  FromKernel(dv),
          FromKernel(duu),   FromKernel(duv), FromKernel(dvv)};
}

VKMMathPoint NurbsSurfaceData::EvalPoint(const VKMSurParam& at) const {
  if (!at.IsFinite()) return kNowhere;
  return FromKernel(_state->kernel->Value(IntoFirstPeriod(_state->knots[0], at[0]),
                                          IntoFirstPeriod(_state->knots[1], at[1])));
}

VKMMathVector NurbsSurfaceData::EvalNormal(const VKMSurParam& at) const {
  // At a pole the cross product is rounding noise, so the normal is read just beside it.
  constexpr double kLeastSine = 1e-8;
  constexpr double kSteps[] = {0, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2};
  const VKMSurLimits range = GetRange();
  const VKMSurParam middle = range.At(0.5, 0.5);
  // The first step is zero and tries the parameter itself. Later ones move both parameters towards
  // the middle of the range, so a point on the border is left inwards: over 0 to 2, a step of 1e-3
  // from 2 reads at 1.998.
  for (const double step : kSteps) {
    VKMSurParam beside = at;
    for (const int direction : {0, 1})
      beside[direction] +=
          std::copysign(step * range[direction].GetSpan(), middle[direction] - at[direction]);
    const SurfaceJet jet = Eval(beside);
    // Scaling by the spans makes the test below independent of how long each parameter range is.
    const VKMMathVector alongU = jet.du * range[0].GetSpan();
    const VKMMathVector alongV = jet.dv * range[1].GetSpan();
    const VKMMathVector normal = Cross(alongU, alongV);
    // The cross product is small when the derivatives are nearly parallel or when one nearly
    // vanishes. Lengths of 1 and 1e-9 give at most 1e-9, which is below the limit of 1e-8, so the
    // search moves on.
    if (normal.Norm() > kLeastSine * (alongU.SquareNorm() + alongV.SquareNorm()))
      return normal.Normalized();
  }
  const SurfaceJet jet = Eval(at);
  return Cross(jet.du, jet.dv).Normalized();
}

std::vector<double> NurbsSurfaceData::GetBreaks(int direction, const VKMCrvLimits& within) const {
  return GetKnotVector(direction).KnotsInside(within);
}

NurbsSurfaceData NurbsSurfaceData::WithKnots(int direction, std::span<const double> values,
                                             int multiplicity) const {
  // Each strip gets the same knots inserted, so the edited strips still fit together as one net.
  return EditedAlong(*this, direction, [&](const NurbsCurveData& strip) {
    return strip.WithKnots(values, multiplicity);
  });
}

NurbsSurfaceData NurbsSurfaceData::WithDegree(int direction, int degree) const {
  return EditedAlong(*this, direction,
                     [&](const NurbsCurveData& strip) { return strip.WithDegree(degree); });
}

NurbsSurfaceData NurbsSurfaceData::Segment(const VKMSurLimits& range) const {
  // The cut along v works on the surface already cut along u, so the second pass handles only the
  // strips that the first one left.
  NurbsSurfaceData part = *this;
  for (const int direction : {0, 1})
    part = EditedAlong(part, direction, [&](const NurbsCurveData& strip) {
      return strip.Segment(range[direction]);
    });
  return part;
}

NurbsSurfaceData NurbsSurfaceData::Reversed(int direction) const {
  return EditedAlong(*this, direction,
                     [](const NurbsCurveData& strip) { return strip.Reversed(); });
}

}  // namespace vkm
