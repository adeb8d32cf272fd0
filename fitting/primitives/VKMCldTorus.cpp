/*
 * Fits a torus to cloud points, bounds the patch grown on it and finds the arc it covers round the
 * axis. InMeridian reduces a point to its place in the cross-section, where the tube is a circle
 * of OuterRadius; the equation test, the deviation and the East-West constraint work from that.
 * The North-South constraint uses a tube centre and tangent frozen by ResetNSCstr, so that call
 * has to precede InitNSCstr and RespectNSCstr.
 */
#include "VKMCldTorus.h"

#include <algorithm>
#include <cmath>

#include "platform/cloud/VKMCldBody.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

namespace {

constexpr int kNormalsPerHypothesis = 3;
constexpr int kPointsPerHypothesis = 9;

/// The tube's tangent in the frame of `InMeridian`.
constexpr VKMMathVector kMeridianNormal(0, 0, 1);

}  // namespace

VKMCldTorus::VKMCldTorus(VKMCldBody& body)
    : VKMCldPrimitive(body, kNormalsPerHypothesis, kPointsPerHypothesis) {
  DisableHypotheses();
}

bool VKMCldTorus::GetFace(double, VKMMathVector& start, VKMMathVector& end, double& angle) const {
  struct Spoke {
    double angle;
    VKMMathVector direction;
  };
  // On failure angle stays 0, and start and end are left untouched.
  angle = 0;
  std::vector<Spoke> spokes;
  for (const int number : Idx()) {
    const VKMMathVector direction =
        (CldBody().GetPointByNumber(number) - Center()).Across(Axis()).Normalized();
    if (!direction.IsFinite()) return false;
    // A point on the axis has no direction round it.
    if (direction.IsZero()) continue;
    // Angles count from the first spoke kept, which therefore gets 0.
    spokes.push_back(
        {spokes.empty() ? 0 : spokes[0].direction.GetAngleTo(direction, Axis()), direction});
  }
  if (spokes.empty()) return false;
  std::ranges::stable_sort(spokes, {}, &Spoke::angle);

  // The arc is the full turn less the widest gap between neighbours, and the search begins with
  // the gap from the last spoke back to the first. Angles 0, 1 and 5 leave gaps of 1.28, 1 and 4,
  // so the arc starts at 5, ends at 1 and spans 2.28.
  double widestGap = VKM2PI - spokes.back().angle;
  start = spokes.front().direction;
  end = spokes.back().direction;
  for (std::size_t i = 1; i < spokes.size(); ++i) {
    const double gap = spokes[i].angle - spokes[i - 1].angle;
    if (gap <= widestGap) continue;
    widestGap = gap;
    start = spokes[i].direction;
    end = spokes[i - 1].direction;
  }
  const double extent = VKM2PI - widestGap;
  // A single direction gives an extent of 0, which is reported as a full turn.
  angle = extent > vkm::kAngularEpsilon ? extent : VKM2PI;
  return true;
}

VKMMathPoint VKMCldTorus::CircleCenter(const VKMMathVector& offset) const {
  // The double cross product is the part of offset perpendicular to the axis, so the result lies
  // on the tube's centre circle.
  return Center() + InnerRadius() * Cross(Axis(), Cross(offset, Axis())).Normalized();
}

VKMMathVector VKMCldTorus::CircleCtrToIdx(const VKMMathVector& offset) const {
  return (Center() + offset) - CircleCenter(offset);
}

/// `CircleCtrToIdx` in the point's own cross-section, as (outwards, along the axis, 0). Angles
/// round the tube can only be compared in this frame, which turns with the point.
VKMMathVector VKMCldTorus::InMeridian(const VKMMathVector& offset) const {
  // With the axis along z and InnerRadius 10, offset (0, 13, 4) gives (3, 4, 0), which is 5 away
  // from the tube's centre circle. The axis must have unit length, or both terms are scaled.
  return {Cross(offset, Axis()).Norm() - InnerRadius(), Dot(offset, Axis()), 0};
}

bool VKMCldTorus::RespectEquation(const VKMMathVector& offset) const {
  return IsInBand(InMeridian(offset).SquareNorm(), OuterRadius());
}

double VKMCldTorus::Deviation(const VKMMathVector& offset) const {
  return std::abs(InMeridian(offset).Norm() - OuterRadius());
}

void VKMCldTorus::ConvertDir(Direction direction, const VKMMathVector& offset,
                             VKMMathVector& growth) const {
  switch (direction) {
    case North:
      growth = Cross(offset, Axis());
      break;
    case South:
      growth = Cross(Axis(), offset);
      break;
    case East:
      growth = Axis();
      break;
    case West:
      growth = AxisInverse();
      break;
  }
}

bool VKMCldTorus::InitEquation(int count, double* xyz) {
  VKMPolyGeometricForm form;
  return Recognize(VKMPolyCanonicRecognizePolyFace::Torus, count, xyz, 0, 0, form) &&
         form.IsTorus();
}

void VKMCldTorus::SaveEquation() {
  VKMCldPrimitive::SaveEquation();
  _savedRadii = _radii;
}

void VKMCldTorus::LoadEquation() {
  VKMCldPrimitive::LoadEquation();
  _radii = _savedRadii;
}

bool VKMCldTorus::RespectNSCstr(const VKMMathVector& offset) const {
  return _alongTube.Respect(_tubeOriginToCenter + offset, _tubeTangent);
}

void VKMCldTorus::ResetNSCstr(const VKMMathVector& offset) {
  // Adding a later offset to this vector gives that point's position from the tube centre of the
  // reset point.
  _tubeOriginToCenter = Center() - CircleCenter(offset);
  _tubeTangent = Cross(offset, Axis()).Normalized();
  _alongTube.Reset(_tubeOriginToCenter + offset, _tubeTangent);
}

void VKMCldTorus::InitNSCstr(const VKMMathVector& offset) {
  _alongTube.Init(_tubeOriginToCenter + offset, _tubeTangent);
}

bool VKMCldTorus::RespectEWCstr(const VKMMathVector& offset) const {
  return _roundTube.Respect(InMeridian(offset), kMeridianNormal);
}

void VKMCldTorus::ResetEWCstr(const VKMMathVector& offset) {
  _roundTube.Reset(InMeridian(offset), kMeridianNormal);
}

void VKMCldTorus::InitEWCstr(const VKMMathVector& offset) {
  _roundTube.Init(InMeridian(offset), kMeridianNormal);
}
