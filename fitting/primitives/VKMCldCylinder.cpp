/*
 * Models a cylinder as a point on its axis, the axis, a radius and a height. The equation comes
 * either from a least-squares fit of coordinates or from two oriented points, which is the way the
 * consensus sampling takes. Selected points then give the final extent: Finalize moves the center
 * to their lowest level, so it needs both an equation and a selection. Radius and height are saved
 * and restored together with the center and axis of the base class.
 */
#include "VKMCldCylinder.h"

#include <algorithm>
#include <cmath>

#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

namespace {

constexpr int kNormalsPerHypothesis = 2;
constexpr int kPointsPerHypothesis = 5;
constexpr double kHeightOfFlatRing = 0.1;

/// The lowest and the highest level along an axis.
struct Levels {
  // The limits start reversed, so the first level sets both. Without any level, Height() overflows
  // to minus infinity, which Finalize detects as not finite.
  double low = VKMdoubleMax;
  double high = -VKMdoubleMax;

  void Add(double level) {
    low = std::min(low, level);
    high = std::max(high, level);
  }
  double Height() const { return high - low; }
};

}  // namespace

VKMCldCylinder::VKMCldCylinder(VKMCldBody& body)
    : VKMCldPrimitive(body, kNormalsPerHypothesis, kPointsPerHypothesis) {}

bool VKMCldCylinder::RespectEquation(const VKMMathVector& offset) const {
  return IsInBand(SqDistToLineNormalized(Axis(), offset), Radius());
}

double VKMCldCylinder::Deviation(const VKMMathVector& offset) const {
  return std::abs(std::sqrt(SqDistToLineNormalized(Axis(), offset)) - Radius());
}

void VKMCldCylinder::ConvertDir(Direction direction, const VKMMathVector& offset,
                                VKMMathVector& growth) const {
  ConvertAxialDir(direction, offset, growth);
}

bool VKMCldCylinder::InitEquation(int count, double* xyz) {
  VKMPolyGeometricForm form;
  if (!Recognize(VKMPolyCanonicRecognizePolyFace::Cylinder, count, xyz, Radius(), 0, form) ||
      !form.IsCylinder()) {
    return false;
  }
  VKMMathPoint origin;
  VKMMathVector axis;
  form.GetCylinderParameters(origin, axis, _size.radius);
  // The sense is settled before the levels are measured, because flipping the axis would exchange
  // low and high.
  axis = FittedSense(axis);
  Levels levels;
  for (std::ptrdiff_t i = 0; i < count; ++i)
    levels.Add(Dot(VKMMathPoint(xyz + 3 * i) - origin, axis));
  // Levels from -2 to 3 about the fitted origin put the center at origin - 2 * axis and make the
  // height 5.
  SetCenter(origin + levels.low * axis);
  SetAxis(axis);
  SetHeight(levels.Height() > 0 ? levels.Height() : kHeightOfFlatRing);
  return true;
}

// Levels are measured from the present center, and nothing changes on failure. Levels from 1.5 to
// 4 move the center by 1.5 along the axis and give the height 2.5.
bool VKMCldCylinder::Finalize() {
  Levels levels;
  for (const int number : Idx()) {
    VKMMathVector offset;
    CtrToIdx(number, offset);
    levels.Add(Dot(offset, Axis()));
  }
  if (!std::isfinite(levels.Height())) return false;  // also without a selection
  SetCenter(Center() + levels.low * Axis());
  SetHeight(levels.Height());
  return true;
}

bool VKMCldCylinder::CalcEquationWithNormals(const int* sample) {
  if (!sample) return false;
  VKMMathPoint firstPoint, secondPoint;
  VKMMathVector firstNormal, secondNormal;
  GetNormal(sample[0], firstPoint, firstNormal);
  GetNormal(sample[1], secondPoint, secondNormal);

  // The plane holds both normals and is therefore perpendicular to the axis. Projected onto it,
  // the two normal lines cross where the axis passes through.
  const VKMMathPlane base(VKMMathPoint(), firstNormal, secondNormal);
  VKMMathPoint center;
  if (!NormalIntersectionOnBase(firstPoint, firstNormal, secondPoint, secondNormal, base, center)) {
    return false;
  }
  SetCenter(center);
  // The axis must be set before the radius, since the distance function below reads Axis().
  // Distances of 4.9 and 5.1 give the radius 5.
  SetAxis(Cross(firstNormal, secondNormal));
  const auto distance = [&](const VKMMathPoint& point) {
    return Cross(Axis(), point - center).Norm();
  };
  SetRadius((distance(firstPoint) + distance(secondPoint)) / 2);
  return true;
}

void VKMCldCylinder::SaveEquation() {
  VKMCldPrimitive::SaveEquation();
  _savedSize = _size;
}

void VKMCldCylinder::LoadEquation() {
  VKMCldPrimitive::LoadEquation();
  _size = _savedSize;
}

bool VKMCldCylinder::RespectNSCstr(const VKMMathVector& offset) const {
  return _alongAxis.Respect(offset, Axis());
}

void VKMCldCylinder::ResetNSCstr(const VKMMathVector& offset) { _alongAxis.Reset(offset, Axis()); }

void VKMCldCylinder::InitNSCstr(const VKMMathVector& offset) { _alongAxis.Init(offset, Axis()); }

// Squares the shift but keeps its sign: 3 becomes 9 and -3 becomes -9.
void VKMCldCylinder::IncNSCstr(double shift) { _alongAxis.Shift(shift * std::abs(shift)); }
