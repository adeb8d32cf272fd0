#include "platform/meshops/recognition/FormFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/math/DistinctPoints.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/meshops/recognition/LocalEstimates.h"
#include "platform/meshops/recognition/internal/RoundShape.h"
#include "platform/meshops/recognition/internal/Sampling.h"

namespace vkm {
namespace {

using Form = VKMPolyGeometricForm;
using Points = std::span<const VKMMathPoint>;

constexpr size_t kStartPoints = 400;
constexpr size_t kStartNormals = 256;
/// How many of the best guesses descend.
constexpr size_t kRoughTrials = 2;
constexpr size_t kTrials = 8;
constexpr Effort kRoughTrial{6, 1e-2};
constexpr Effort kTrial{25, 1e-6};
constexpr Effort kRoughFinish{25, 1e-4};
/// The finish runs until a step gains next to nothing: where the points lie far from the form, as
/// a thick ring's, their sum of squares is large, and a step that gains little of it still turns
/// the axis by much, so that a finish stopped sooner keeps the trace of its start.
constexpr Effort kFinish{200, 1e-14};
constexpr Effort kRefit{12, 1e-3};
/// A departure from a simpler form below this share of the points' spread is none.
constexpr double kLeastRelativeDetail = 1e-8;
/// The cosine below which a surface crosses a plane, and does not lie along it.
constexpr double kCrossingCosine = 0.5;

bool IsRound(Form::Kind kind) { return ParameterCount(kind) > ParameterCount(Form::Plane); }

/// Counts of a fixed step, wide enough that sums of any number of coordinates stay exact.
__extension__ typedef __int128 WideCount;

/// The mean of the places, the same bit for bit in every order: each coordinate is summed as an
/// integer count of a fixed step, 2^-61 of the largest power of two above every coordinate, so that
/// the sums are exact and the mean lies within that step of the true one.

template <class Item, class PlaceOf>
VKMMathPoint OrderFreeMean(std::span<const Item> items, PlaceOf placeOf) {
  double largest = 0;
  for (const Item& item : items) {
    for (const double value : placeOf(item).ToArray()) largest = std::max(largest, std::abs(value));
  }
  if (largest == 0) return {};
  int exponent = 0;
  std::frexp(largest, &exponent);  // every |value| < 2^exponent
  const int shift = 61 - exponent;
  std::array<WideCount, 3> sums{};
  for (const Item& item : items) {
    const std::array<double, 3> place = placeOf(item).ToArray();
    for (int axis = 0; axis < 3; ++axis) sums[axis] += std::llround(std::ldexp(place[axis], shift));
  }
  const auto mean = [&](int axis) {
    return std::ldexp(static_cast<double>(sums[axis]), -shift) / static_cast<double>(items.size());
  };
  return {mean(0), mean(1), mean(2)};
}

/// By the distance from the points' centroid, which turns and moves with them, then by their
/// coordinates: the samples that start a fit, and so the valley that it descends in, then follow
/// the points and not the order in which a caller lists them. Points that are not all finite keep
/// their order, which no comparison can fix.
template <class Item, class PlaceOf, class RestOf>
std::vector<Item> InOwnOrder(std::span<const Item> items, PlaceOf placeOf, RestOf restOf) {
  if (items.empty() ||
      !std::ranges::all_of(items, [&](const Item& item) { return placeOf(item).IsFinite(); })) {
    return {items.begin(), items.end()};
  }
  const VKMMathPoint centroid = OrderFreeMean(items, placeOf);
  std::vector<std::pair<double, std::size_t>> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    keys.emplace_back(placeOf(items[i]).SquareDistanceTo(centroid), i);
  }
  // Equal distances go by coordinates; items equal in both are alike, in whatever order.
  std::ranges::sort(keys, [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const Item& first = items[a.second];
    const Item& second = items[b.second];
    return std::pair(placeOf(first).ToArray(), restOf(first)) <
           std::pair(placeOf(second).ToArray(), restOf(second));
  });
  std::vector<Item> byDistance;
  byDistance.reserve(items.size());
  for (const auto& key : keys) byDistance.push_back(items[key.second]);
  return byDistance;
}

std::vector<VKMMathPoint> InOwnOrder(Points points) {
  return InOwnOrder(
      points, [](const VKMMathPoint& point) -> const VKMMathPoint& { return point; },
      [](const VKMMathPoint&) { return 0; });
}

std::vector<NormalSample> InOwnOrder(std::span<const NormalSample> normals) {
  return InOwnOrder(
      normals, [](const NormalSample& sample) -> const VKMMathPoint& { return sample.point; },
      [](const NormalSample& sample) { return sample.normal.ToArray(); });
}

bool IsUsable(const FixedFormValues& fixed) {
  const auto isSize = [](double value) { return value >= 0 && std::isfinite(value); };
  return fixed.axis.IsFinite() && (!fixed.center || fixed.center->IsFinite()) &&
         isSize(fixed.radius) && isSize(fixed.minorRadius) && isSize(fixed.halfAngle) &&
         fixed.halfAngle < VKMPIBY2;
}

bool HasDistinctPoints(Points points, int needed) {
  return vkm::HasDistinctPoints(points, static_cast<std::size_t>(std::max(needed, 0)));
}

bool FixesSize(const FixedFormValues& fixed) {
  return fixed.center || fixed.radius != 0 || fixed.minorRadius != 0 || fixed.halfAngle != 0;
}

/// The distance below which the coordinates tell nothing.
double RoundingOf(Points points, double spread) {
  return std::max(CoordinateStep(points), kLeastRelativeDetail * spread);
}

std::optional<FormFit> Measured(const Form& form, Points points) {
  if (!form.IsSurface()) return std::nullopt;
  const FormFit fit = MeasureForm(form, points);
  return std::isfinite(fit.rmsDistance) ? std::optional(fit) : std::nullopt;
}

class Fitter {
public:
  Fitter(Points points, const PrincipalAxes& frame, const FormFitOptions& options)
      : _points(points),
        _frame(frame),
        _options(options),
        _fixed(options.fixed),
        _sample(EvenSubset(points, kStartPoints)),
        _rounding(RoundingOf(_sample, frame.spreads[0])) {
    _fixed.axis.Normalize();
  }

  bool IsOnLine() const { return _frame.spreads[1] <= _rounding; }

  std::optional<FormFit> FitPlane() const {
    return PlaneAcross(_fixed.axis.IsZero() ? _frame.axes[2] : _fixed.axis);
  }

  std::optional<FormFit> FitRound(Form::Kind kind) {
    _normals = _options.normals.empty() && kind != Form::Sphere
                   ? EstimateNormals(_points)
                   : EvenSubset(_options.normals, kStartNormals);
    std::optional<RoundShape> cylinder;
    if (kind == Form::Cone || kind == Form::Torus) cylinder = BestOnSample(Form::Cylinder, {});
    std::optional<FormFit> fit = Finish(BestOnSample(kind, cylinder));
    if (FixesSize(_fixed)) return fit;

    if (kind == Form::Cone || (kind == Form::Torus && _fixed.axis.IsZero())) {
      PreferSimpler(fit, cylinder);
    }
    if (kind == Form::Torus) PreferSimpler(fit, BestOnSample(Form::Sphere, {}));
    if (fit && !IsSupported(fit->form, _points)) {
      fit.reset();
      if (cylinder) fit = Finish(cylinder);
      if (fit && !IsSupported(fit->form, _points)) fit.reset();
    }
    const std::optional<FormFit> plane = PlaneAcross(_frame.axes[2]);
    return plane && IsFlat(kind, fit, *plane) ? plane : fit;
  }

private:
  std::optional<FormFit> PlaneAcross(const VKMMathVector& normal) const {
    Form form;
    form.SetPlane(_frame.center, normal);
    return Measured(form, _points);
  }

  std::optional<RoundShape> BestOnSample(Form::Kind kind,
                                         const std::optional<RoundShape>& cylinder) const {
    const bool isRough = _options.isRough;
    std::vector<std::pair<double, RoundShape>> ranked;
    for (const RoundShape& shape : StartShapes(kind, _sample, _normals, _fixed, !isRough)) {
      ranked.emplace_back(shape.SumOfSquares(_sample), shape);
    }
    std::ranges::stable_sort(ranked, {}, [](const auto& entry) { return entry.first; });
    ranked.resize(std::min(ranked.size(), isRough ? kRoughTrials : kTrials));
    if (_options.start.GetType() == kind) ranked.emplace_back(0, RoundShape::Of(_options.start));
    if (kind == Form::Cone && cylinder) ranked.emplace_back(0, *cylinder).second.kind = kind;

    // A descent towards the plane ends at a radius far beyond the points' extent, where a distance
    // is the difference of two huge lengths and its sum of squares is rounding: it may look closer
    // than the true minimum on one copy of the points and not on another. Such a shape is dropped
    // at the end, so any supported one comes first, and only then the least sum.
    std::optional<RoundShape> best;
    std::pair<bool, double> least{true, std::numeric_limits<double>::infinity()};
    for (auto& [sum, shape] : ranked) {
      shape.Impose(_fixed);
      sum = shape.Descend(_sample, _fixed, isRough ? kRoughTrial : kTrial);
      const Form form = shape.ToForm(_sample);
      if (!form.IsSurface()) continue;
      const std::pair<bool, double> rank{!IsSupported(form, _sample), sum};
      if (rank < least) {
        least = rank;
        best = shape;
      }
    }
    return best;
  }

  std::optional<FormFit> Finish(const std::optional<RoundShape>& start) const {
    if (!start) return std::nullopt;
    RoundShape shape = *start;
    shape.Descend(_points, _fixed, _options.isRough ? kRoughFinish : kFinish);
    const std::optional<FormFit> fit = Measured(shape.ToForm(_points), _points);
    return fit ? fit : Measured(start->ToForm(_points), _points);
  }

  bool IsAsGood(double rms, const std::optional<FormFit>& fit) const {
    return !fit || Square(rms) <= Square(fit->rmsDistance) + Square(_rounding);
  }

  void PreferSimpler(std::optional<FormFit>& fit, const std::optional<RoundShape>& simpler) const {
    if (!simpler) return;
    // The sample tells at little cost when the simpler form is far behind.
    const double rms = std::sqrt(simpler->SumOfSquares(_sample) / std::ssize(_sample));
    if (!IsAsGood(rms / 2, fit)) return;
    const std::optional<FormFit> rival = Finish(simpler);
    if (rival && IsAsGood(rival->rmsDistance, fit)) fit = rival;
  }

  bool IsFlat(Form::Kind kind, const std::optional<FormFit>& fit, const FormFit& plane) const {
    if (!IsAsGood(plane.rmsDistance, fit)) return false;
    if (!fit) return true;
    const VKMMathVector& normal = _frame.axes[2];
    if (kind != Form::Sphere && !_fixed.axis.IsZero()) {
      const double misfit = kind == Form::Cylinder ? std::abs(Dot(normal, _fixed.axis))
                                                   : Cross(normal, _fixed.axis).Norm();
      if (misfit > kAngularEpsilon) return false;
    }
    // Bare points on one circle lie in a plane, yet the cylinder through them is not flat.
    const bool isCircle =
        kind == Form::Cylinder && _options.normals.empty() && fit->rmsDistance <= _rounding &&
        std::abs(Dot(fit->form.NormalAt(_points.front()), normal)) < kCrossingCosine;
    return !isCircle;
  }

  Points _points;
  const PrincipalAxes& _frame;
  const FormFitOptions& _options;
  FixedFormValues _fixed;
  std::vector<VKMMathPoint> _sample;
  std::vector<NormalSample> _normals;
  double _rounding;
};

}  // namespace

double CoordinateStep(std::span<const VKMMathPoint> points) {
  double magnitude = 0;
  bool areFloats = true;
  bool areShort = true;  // like whole numbers, which are floats without being rounded
  for (const VKMMathPoint& point : points) {
    for (const double value : point.ToArray()) {
      constexpr double kFinestShortStep = 1.0 / 16;
      magnitude = std::max(magnitude, std::abs(value));
      areFloats = areFloats && magnitude < std::numeric_limits<float>::max() &&
                  static_cast<float>(value) == value;
      areShort = areShort && std::fmod(value, kFinestShortStep) == 0;
    }
  }
  const double epsilon = areFloats && !areShort ? std::numeric_limits<float>::epsilon() / 2
                                                : std::numeric_limits<double>::epsilon();
  return epsilon * magnitude;
}

int ParameterCount(Form::Kind kind) {
  switch (kind) {
    case Form::Plane:
      return 3;
    case Form::Sphere:
      return 4;
    case Form::Cylinder:
      return 5;
    case Form::Cone:
      return 6;
    case Form::Torus:
      return 7;
    default:
      return 0;
  }
}

FormFit MeasureForm(const Form& form, Points points) {
  FormFit fit{form};
  if (points.empty()) return fit;
  for (const VKMMathPoint& point : points) {
    const double distance = std::abs(form.SignedDistance(point));
    fit.largestDistance = std::max(fit.largestDistance, distance);
    fit.meanDistance += distance;
    fit.rmsDistance += distance * distance;
  }
  const double count = static_cast<double>(points.size());
  fit.meanDistance /= count;
  fit.rmsDistance = std::sqrt(fit.rmsDistance / count);
  return fit;
}

std::optional<FormFit> FitForm(Form::Kind kind, Points points, const FormFitOptions& options) {
  const int needed = ParameterCount(kind);
  if (needed == 0 || !HasDistinctPoints(points, needed) || !IsUsable(options.fixed)) {
    return std::nullopt;
  }
  if (!IsRound(kind)) {
    const PrincipalAxes frame = FindPrincipalAxes(points);
    if (!frame.isValid) return std::nullopt;
    Fitter fitter(points, frame, options);
    if (fitter.IsOnLine()) return std::nullopt;
    return fitter.FitPlane();
  }
  const std::vector<VKMMathPoint> ordered = InOwnOrder(points);
  const std::vector<NormalSample> normals = InOwnOrder(options.normals);
  const PrincipalAxes frame = FindPrincipalAxes(ordered);
  if (!frame.isValid) return std::nullopt;
  FormFitOptions orderedOptions = options;
  orderedOptions.normals = normals;
  Fitter fitter(ordered, frame, orderedOptions);
  if (fitter.IsOnLine()) return std::nullopt;
  return fitter.FitRound(kind);
}

bool IsSupported(const Form& form, Points points) {
  if (!form.IsSurface() || points.empty()) return false;
  if (form.IsPlane()) return true;
  // Twice the reach from the centroid, unlike a box, does not depend on how the points are
  // turned; for a rectangular patch it is the diagonal.
  VKMMathVector sum;
  for (const VKMMathPoint& point : points) sum += point - VKMMathPoint();
  const VKMMathPoint centroid = VKMMathPoint() + sum / static_cast<double>(points.size());
  double reach = 0;
  for (const VKMMathPoint& point : points) reach = std::max(reach, point.DistanceTo(centroid));
  const double diagonal = 2 * reach;
  VKMMathPoint center;
  VKMMathPoint secondCenter;
  VKMMathVector axis;
  double radius = 0;
  double secondRadius = 0;
  if (form.IsCylinder()) form.GetCylinderParameters(center, axis, radius);
  if (form.IsSphere()) form.GetSphereParameters(center, radius);
  if (form.IsCone()) {
    form.GetConeParameters(center, secondCenter, axis, radius, secondRadius);
    // A cone curves across its side by the cosine of the side's slope over the radius: a cone
    // that opens nearly flat is as gentle as a sphere of huge radius.
    const double rise = center.DistanceTo(secondCenter);
    const double side = std::hypot(rise, radius - secondRadius);
    if (!(rise > 0)) return false;
    radius = std::max(radius, secondRadius) * side / rise;
    secondRadius = 0;
  }
  if (form.IsTorus()) form.GetTorusParameters(center, axis, radius, secondRadius);
  return diagonal > 0 && std::max(radius, secondRadius) <= kMostRadiusPerExtent * diagonal;
}

std::optional<FormFit> DescendForm(const Form& start, Points points) {
  if (!IsRound(start.GetType())) return FitForm(start.GetType(), points);
  if (!HasDistinctPoints(points, ParameterCount(start.GetType()))) return std::nullopt;
  const PrincipalAxes frame = FindPrincipalAxes(points);
  if (!frame.isValid) return std::nullopt;

  RoundShape shape = RoundShape::Of(start);
  shape.Descend(points, {}, kRefit);
  std::optional<FormFit> round = Measured(shape.ToForm(points), points);
  if (round && !IsSupported(round->form, points)) round.reset();

  std::optional<FormFit> cylinder;
  if (start.IsCone()) {
    RoundShape onAxis{Form::Cylinder, shape.center, shape.axis};
    for (const VKMMathPoint& point : points) {
      onAxis.radius += (point - shape.center).Across(shape.axis).Norm();
    }
    onAxis.radius /= static_cast<double>(points.size());
    onAxis.Descend(points, {}, kRefit);
    cylinder = Measured(onAxis.ToForm(points), points);
    if (cylinder && !IsSupported(cylinder->form, points)) cylinder.reset();
  }
  Form flat;
  flat.SetPlane(frame.center, frame.axes[2]);
  const std::optional<FormFit> plane = Measured(flat, points);

  // The simplest of those that are as close as the closest, but for rounding.
  const std::optional<FormFit>* candidates[] = {&plane, &cylinder, &round};
  double least = VKMMathInfinite;
  for (const auto* candidate : candidates) {
    if (*candidate) least = std::min(least, (*candidate)->rmsDistance);
  }
  const double rounding = RoundingOf(points, frame.spreads[0]);
  for (const auto* candidate : candidates) {
    if (*candidate && Square((*candidate)->rmsDistance) <= Square(least) + Square(rounding)) {
      return *candidate;
    }
  }
  return std::nullopt;
}

std::optional<FormFit> RefitForm(const Form& start, Points points) {
  if (!IsRound(start.GetType())) return FitForm(start.GetType(), points);
  // A descent keeps to the valley of its start, which may be the wrong one.
  const std::optional<FormFit> refined = DescendForm(start, points);
  const std::optional<FormFit> fresh = FitForm(start.GetType(), points);
  if (fresh && (!refined || fresh->rmsDistance < refined->rmsDistance)) return fresh;
  return refined;
}

}  // namespace vkm
