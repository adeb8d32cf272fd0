#include "platform/geometry/plain/PlainCurve.h"

#include "platform/math/VKMMathPlane.h"

namespace vkm {
namespace {

/// The image of a curve under an affine map, given by what it does to points and to vectors.
template <class MapPoint, class MapVector>
PlainCurve Mapped(const PlainCurve& curve, const MapPoint& mapPoint, const MapVector& mapVector) {
  if (const auto* line = std::get_if<LinearCurve>(&curve))
    return LinearCurve(mapPoint(line->origin), mapVector(line->velocity));
  if (const auto* conic = std::get_if<ConicCurve>(&curve))
    return ConicCurve(mapPoint(conic->center), mapVector(conic->cosineAxis),
                      mapVector(conic->sineAxis));
  const auto& nurbs = std::get<NurbsCurveData>(curve);
  std::vector<VKMMathPoint> poles = nurbs.GetPoles();
  for (VKMMathPoint& pole : poles) pole = mapPoint(pole);
  return NurbsCurveData(nurbs.GetKnotVector(), std::move(poles), nurbs.GetWeights());
}

}  // namespace

LinearCurve LinearCurve::Through(const VKMMathPoint& start, const VKMMathPoint& end,
                                 const VKMCrvLimits& limits) {
  if (limits.GetSpan() == 0) return {start, {}};
  const VKMMathVector perUnit = (end - start) / limits.GetSpan();
  return {start - limits.GetLow() * perUnit, perUnit};
}

std::optional<double> LinearCurve::GetConstantSpeed() const { return velocity.Norm(); }

CurveJet ConicCurve::Eval(double t) const {
  const double cosine = std::cos(t);
  const double sine = std::sin(t);
  const VKMMathVector radial = cosine * cosineAxis + sine * sineAxis;
  return {center + radial, cosine * sineAxis - sine * cosineAxis, -radial};
}

std::optional<double> ConicCurve::GetConstantSpeed() const {
  const double square = cosineAxis.SquareNorm();
  const double unroundness =
      std::abs(square - sineAxis.SquareNorm()) + std::abs(Dot(cosineAxis, sineAxis));
  if (unroundness > kNumericalEpsilon * square) return std::nullopt;
  return std::sqrt(square);
}

const ParametricCurve& AsParametric(const PlainCurve& curve) {
  return std::visit([](const ParametricCurve& shape) -> const ParametricCurve& { return shape; },
                    curve);
}

PlainCurve TraceOnPlane(const PlainCurve& curve, const VKMMathPlane& plane) {
  const auto flatten = [&](const VKMMathVector& vector) {
    const VKMMathVector2D flat = plane.ProjectVector(vector);
    return VKMMathVector(flat.x, flat.y, 0);
  };
  return Mapped(
      curve,
      [&](const VKMMathPoint& point) { return VKMMathPoint(flatten(point - plane.GetOrigin())); },
      flatten);
}

PlainCurve LiftFromPlane(const PlainCurve& trace, const VKMMathPlane& plane) {
  return Mapped(
      trace, [&](const VKMMathPoint& point) { return plane.EvalPoint(point.x, point.y); },
      [&](const VKMMathVector& vector) {
        return plane.EvalVector({vector.x, vector.y});
      });
}

PlainCurve Translated(const PlainCurve& curve, const VKMMathVector& offset) {
  return Mapped(
      curve, [&](const VKMMathPoint& point) { return point + offset; },
      [](const VKMMathVector& vector) { return vector; });
}

}  // namespace vkm
