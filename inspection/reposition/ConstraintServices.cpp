/*
 * Answers the geometric questions around a reposition solve: how far apart two elements remain,
 * which leaf geometry stands for an input, and whether a curve or surface has a canonic form.
 * ComputeGap moves the first element, orders the pair by kind and hands it to GapBetween, then
 * clears noise and converts the angle to degrees. Distance and angle stay optional on the way,
 * because some pairs have only one of them, and leave as a value with a flag.
 */
#include <optional>

#include "VKMCldCSLine.h"
#include "VKMCldCSPlane.h"
#include "VKMCldCSPoint.h"
#include "VKMCldCSSolver.h"
#include "VKMCldTolerance.h"
#include "inspection/reposition/Triples.h"
#include "platform/modeler/canonic/CanonicConversions.h"

// The static operations of VKMCldCSSolver.

namespace {

using Enum = VKMCldEnumReposit;
using vkm::PointOrOrigin;
using vkm::VectorOrZero;

/// A kind of geometry with its unit direction.
struct Element {
  Enum::CTRGeomType type;
  VKMMathVector direction;

  // The range test, like the ordering in ComputeGap, relies on the enumerators running from point
  // through line to plane.
  bool IsKnown() const { return type >= Enum::kPoint && type <= Enum::kPlane; }

  /// From a point at `offset` from the element's origin.
  double DistanceTo(const VKMMathVector& offset) const {
    // A plane counts the offset along its normal, a line the offset across it: (3, 4, 0) is 3 from
    // a plane with normal x, 4 from a line along x and 5 from a point.
    if (type == Enum::kPlane) return std::abs(Dot(offset, direction));
    return (type == Enum::kLine ? offset.Across(direction) : offset).Norm();
  }
};

// An empty member means that the pair has no such measure, which is not the same as a measure of
// zero.
struct Gap {
  std::optional<double> distance;
  std::optional<double> angle;  // radians, at most a right angle
};

VKMMathVector UnitOrX(const double* direction) {
  // A null or zero direction becomes the x axis, so that later products never work with a zero
  // vector in its place.
  const VKMMathVector unit = VectorOrZero(direction).Normalized();
  return unit.IsZero() ? VKMMathVector::Axis(0) : unit;
}

/// `simpler` is a point if either is, or else a line if either is. `offset` joins their origins.
Gap GapBetween(const Element& simpler, const Element& other, const VKMMathVector& offset,
               double epsilon) {
  if (simpler.type == Enum::kPoint) return {other.DistanceTo(offset), {}};
  const double angle = VKMCldCSSolver::ComputeAngle(simpler.direction, other.direction, true);
  if (simpler.type != other.type) {
    if (std::abs(Dot(simpler.direction, other.direction)) > epsilon) return {{}, VKMPIBY2 - angle};
    return {other.DistanceTo(offset), 0};
  }
  const VKMMathVector across = Cross(simpler.direction, other.direction);
  // The cross product of unit vectors has the sine of their angle as its length. Directions that
  // count as parallel may still differ within epsilon, so the distances seen from either side are
  // averaged.
  if (across.Norm() <= epsilon) {
    return {(simpler.DistanceTo(offset) + other.DistanceTo(offset)) / 2, 0};
  }
  if (simpler.type == Enum::kPlane) return {{}, angle};
  // Lines that are not parallel are apart by the offset along their common normal: one along x and
  // one along y, with offset (1, 2, 5), are 5 apart.
  return {std::abs(Dot(offset, across.Normalized())), angle};
}

}  // namespace

HRESULT VKMCldCSSolver::ComputeGap(const CTRGeomType& type1, const double* origin1,
                                   const double* direction1, const CTRGeomType& type2,
                                   const double* origin2, const double* direction2,
                                   const VKMMathTransformation& motion,
                                   unsigned char& isDistanceUsed, double& distance,
                                   unsigned char& isAngleUsed, double& angle,
                                   const VKMTolerance& tolerance) {
  const Element moved{type1, (motion * UnitOrX(direction1)).Normalized()};
  const Element fixed{type2, UnitOrX(direction2)};
  const bool isKnown = moved.IsKnown() && fixed.IsKnown();
  // GapBetween uses only lengths and absolute products of this offset, so swapping the pair below
  // needs no change of sign.
  const VKMMathVector offset = motion * PointOrOrigin(origin1) - PointOrOrigin(origin2);
  const double epsilon = tolerance.GetAngularEpsilon();
  Gap gap;
  if (isKnown) {
    gap = type1 <= type2 ? GapBetween(moved, fixed, offset, epsilon)
                         : GapBetween(fixed, moved, offset, epsilon);
  }

  const auto above = [](std::optional<double> value, double noise) {
    // A missing value or one within the noise becomes 0. NaN fails the comparison and passes
    // through, which lets CheckResult notice it.
    return !value || *value <= noise ? 0 : *value;
  };
  isDistanceUsed = gap.distance.has_value();
  distance = above(gap.distance, VKMCldTolerance::TolG0(tolerance));
  isAngleUsed = gap.angle.has_value();
  // The noise is cut while the angle is still in radians, the unit of epsilon.
  angle = above(gap.angle, epsilon) * VKMRadianToDegree;
  return isKnown ? S_OK : E_FAIL;
}

bool VKMCldCSSolver::CheckErrorCode(const Code& code) {
  // The two misses count as well, so true means that a solve was judged, not that it fits.
  return code == Enum::kDone || code == Enum::kFixedConstraintViolated ||
         code == Enum::kOutOfTolerance;
}

double VKMCldCSSolver::ComputeAngle(const VKMMathVector& a, const VKMMathVector& b,
                                    const unsigned char& inRadians) {
  const double angle = a.GetAngleTo(b);
  // Folds the angle to at most a right angle, so opposite directions count as parallel: 170
  // degrees gives 10.
  return (angle > VKMPIBY2 ? VKMPI - angle : angle) * (inRadians ? 1 : VKMRadianToDegree);
}

VKMMathLine VKMCldCSSolver::CreateMathLine(const double* origin, const double* direction) {
  return {PointOrOrigin(origin), VectorOrZero(direction)};
}

VKMMathPlane VKMCldCSSolver::CreateMathPlane(const double* origin, const double* first,
                                             const double* second) {
  return {PointOrOrigin(origin), VectorOrZero(first), VectorOrZero(second)};
}

// The caller owns the result. It is null for an unhandled kind, or for a line or plane without a
// direction; a point ignores direction and `invert`.
VKMCSGeometry* VKMCldCSSolver::GetGeometryLeaf(const CTRGeomType& type, const double* origin,
                                               const double* direction,
                                               const unsigned char& invert) {
  if (type == Enum::kPoint) return new VKMCldCSPoint(origin);
  const VKMMathVector given = VectorOrZero(direction);
  if (given.IsZero()) return nullptr;
  const auto oriented = (invert ? -given : given).ToArray();
  if (type == Enum::kLine) return new VKMCldCSLine(origin, oriented.data());
  if (type == Enum::kPlane) return new VKMCldCSPlane(origin, oriented.data());
  return nullptr;
}

HRESULT VKMCldCSSolver::GetConstraintCombinationFromInput(const CTRGeomType& type1,
                                                          const CTRGeomType& type2, int& count,
                                                          CTRGeomType* types1,
                                                          CTRGeomType* types2) {
  count = 1;
  // An axis is treated as a line from here on. Either output may be null and is then skipped.
  if (types1) *types1 = type1 == Enum::kAxis ? Enum::kLine : type1;
  if (types2) *types2 = type2 == Enum::kAxis ? Enum::kLine : type2;
  return S_OK;
}

bool VKMCldCSSolver::IsPairOfLines(const int& type1, const int& type2) {
  return type1 == Enum::kLine && type2 == Enum::kLine;
}

bool VKMCldCSSolver::IsPairOfPlanes(const int& type1, const int& type2) {
  return type1 == Enum::kPlane && type2 == Enum::kPlane;
}

VKMCurve* VKMCldCSSolver::SearchCanonicCurve(VKMGeoFactory* factory, VKMCurve* curve,
                                             double tolerance) {
  if (!curve) return nullptr;
  const auto conversion = VKMRef<VKMConvertCurveToCanonic>::Adopt(
      VKMPGMCreateConvertCurveToCanonic(factory, curve, curve->GetLimits()));
  if (!conversion) return nullptr;
  conversion->SetTolerance(tolerance);
  conversion->Run();
  return conversion->GetResult();
}

VKMSurface* VKMCldCSSolver::SearchPlane(VKMGeoFactory* factory, VKMSoftwareConfiguration*,
                                        VKMSurface* surface, double tolerance,
                                        VKMSurParam& middle) {
  const auto conversion =
      VKMRef<VKMSurfaceToCanonic>::Adopt(VKMPGMCreateSurfaceToCanonic(factory, surface, tolerance));
  if (!conversion) return nullptr;
  conversion->Run();
  VKMSurface* plane = conversion->GetResult();
  // Written only when a surface was found, so callers must test the returned pointer before they
  // read `middle`.
  if (plane) middle.SetParam(0.5, 0.5, plane->GetLimits());
  return plane;
}
