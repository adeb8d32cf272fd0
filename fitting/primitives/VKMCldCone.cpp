#include "VKMCldCone.h"

#include <algorithm>
#include <cmath>

#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

namespace {

constexpr int kNormalsPerHypothesis = 2;
constexpr int kPointsPerHypothesis = 7;

}  // namespace

VKMCldCone::VKMCldCone(VKMCldBody& body)
    : VKMCldPrimitive(body, kNormalsPerHypothesis, kPointsPerHypothesis) {
  DisableHypotheses();
}

void VKMCldCone::SetAngle(double angle) {
  _shape.angle = angle;
  _shape.cosine = std::cos(angle);
  _shape.sine = std::sin(angle);
}

bool VKMCldCone::RespectEquation(const VKMMathVector& offset) const {
  return Deviation(offset) <= DistError();
}

/// The distance to the line through the apex that draws the cone in the point's axial half-plane.
double VKMCldCone::Deviation(const VKMMathVector& offset) const {
  const double radial = Cross(offset, Axis()).Norm();
  const double axial = Dot(offset, Axis());
  return std::abs(radial * _shape.cosine - axial * _shape.sine);
}

void VKMCldCone::ConvertDir(Direction direction, const VKMMathVector& offset,
                            VKMMathVector& growth) const {
  ConvertAxialDir(direction, offset, growth);
  if (direction == North || direction == South) growth *= Angle();
}

bool VKMCldCone::InitEquation(int count, double* xyz) {
  VKMPolyGeometricForm form;
  if (!Recognize(VKMPolyCanonicRecognizePolyFace::Cone, count, xyz, Radius(), Angle(), form) ||
      !form.IsCone()) {
    return false;
  }
  VKMMathPoint largeCenter, smallCenter;
  VKMMathVector axis;
  double largeRadius = 0;
  double smallRadius = 0;
  form.GetConeParameters(largeCenter, smallCenter, axis, largeRadius, smallRadius);
  const double height = largeCenter.DistanceTo(smallCenter);
  const double slope = (largeRadius - smallRadius) / height;

  SetAxis(largeCenter - smallCenter);
  SetBaseCenter(smallCenter);
  SetRealCenter(largeCenter - largeRadius / slope * Axis());
  SetHeight(height);
  SetRadius(smallRadius);
  SetAngle(std::atan(slope));
  return true;
}

/// The fit's circles bound the points that it was given, which may be a patch round the seed: the
/// selection's own levels along the axis give the base and the height, as for the cylinder.
bool VKMCldCone::Finalize() {
  double low = VKMdoubleMax;
  double high = -VKMdoubleMax;
  for (const int number : Idx()) {
    VKMMathVector offset;
    CtrToIdx(number, offset);
    const double level = Dot(offset, Axis());
    low = std::min(low, level);
    high = std::max(high, level);
  }
  // A point within the distance error of the apex may lie just behind it.
  low = std::max(low, 0.0);
  const double radius = low * std::tan(Angle());
  if (!std::isfinite(high - low) || !std::isfinite(radius) || !Center().IsFinite()) return false;
  SetBaseCenter(Center() + low * Axis());
  SetHeight(high - low);
  SetRadius(radius);
  return true;
}

void VKMCldCone::SaveEquation() {
  VKMCldPrimitive::SaveEquation();
  _savedShape = _shape;
}

void VKMCldCone::LoadEquation() {
  VKMCldPrimitive::LoadEquation();
  _shape = _savedShape;
}

bool VKMCldCone::RespectNSCstr(const VKMMathVector& offset) const {
  return _alongAxis.Respect(offset, Axis());
}

void VKMCldCone::ResetNSCstr(const VKMMathVector& offset) { _alongAxis.Reset(offset, Axis()); }

void VKMCldCone::InitNSCstr(const VKMMathVector& offset) { _alongAxis.Init(offset, Axis()); }
