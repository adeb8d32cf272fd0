/*
 * Models a plane by a point, a normal and two directions within the plane, which AxisUpdated
 * derives from the normal. The equation comes from a least-squares fit or from a single oriented
 * point. Growth steps along the two directions, and the north-south and east-west constraints
 * measure offsets along the same pair, so steps and limits agree. GetFace turns the selected
 * points into a bounding rectangle on the plane.
 */
#include "VKMCldPlane.h"

#include <algorithm>
#include <cmath>

#include "platform/cloud/VKMCldBody.h"
#include "platform/math/LeastRectangle.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

namespace {

// One oriented point is enough for a hypothesis, since its point and normal already define the
// plane.
constexpr int kNormalsPerHypothesis = 1;
constexpr int kPointsPerHypothesis = 3;
constexpr double kDisplayLength = 100;

}  // namespace

VKMCldPlane::VKMCldPlane(VKMCldBody& body)
    : VKMCldPrimitive(body, kNormalsPerHypothesis, kPointsPerHypothesis) {}

double VKMCldPlane::Lenght() const { return kDisplayLength; }

// The selected points are projected onto the plane, enclosed in a least rectangle and mapped back
// to space. On failure the four corners are left untouched.
bool VKMCldPlane::GetFace(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3, VKMMathPoint& p4,
                          double margin) const {
  const std::vector<VKMMathPoint> points = CldBody().GetPointsByNumber(Idx().AsVector());
  if (points.empty() || !std::isfinite(margin)) return false;
  const VKMMathPlane frame(Center(), Normal());
  std::vector<VKMMathPoint2D> projected;
  for (const VKMMathPoint& point : points) projected.push_back(frame.Project(point));
  // The least rectangle is the points' own, whatever frame the plane starts from.
  const vkm::LeastRectangle rectangle = vkm::FindLeastRectangle(projected);
  if (!rectangle.isValid) return false;

  const auto corner = [&](double alongFirst, double alongSecond) {
    const auto& [first, second] = rectangle.directions;
    // The margin is added on each side: extents of 10 and 4 with a margin of 1 give the half sides
    // 6 and 3.
    const double u = alongFirst * (rectangle.extents[0] / 2 + margin);
    const double v = alongSecond * (rectangle.extents[1] / 2 + margin);
    const VKMMathPoint2D flat = rectangle.center + u * first + v * second;
    return frame.EvalPoint(flat.x, flat.y);
  };
  // The corners are not in outline order. Walking round the face takes p1, p2, p4, p3.
  p1 = corner(-1, -1);
  p2 = corner(-1, 1);
  p3 = corner(1, -1);
  p4 = corner(1, 1);
  return true;
}

bool VKMCldPlane::RespectEquation(const VKMMathVector& offset) const {
  return SqDistOnLineNormalized(Normal(), offset) <= vkm::Square(DistError());
}

double VKMCldPlane::Deviation(const VKMMathVector& offset) const {
  return std::abs(Dot(offset, Normal()));
}

// The offset is ignored because the directions are the same everywhere on a plane.
void VKMCldPlane::ConvertDir(Direction direction, const VKMMathVector&,
                             VKMMathVector& growth) const {
  switch (direction) {
    case North:
      growth = _first;
      break;
    case South:
      growth = -_first;
      break;
    case East:
      growth = _second;
      break;
    case West:
      growth = -_second;
      break;
  }
}

bool VKMCldPlane::InitEquation(int count, double* xyz) {
  VKMPolyGeometricForm form;
  if (!Recognize(VKMPolyCanonicRecognizePolyFace::Plane, count, xyz, 0, 0, form) ||
      !form.IsPlane()) {
    return false;
  }
  VKMMathPoint origin;
  VKMMathVector normal;
  form.GetPlaneParameters(origin, normal);
  SetCenter(origin);
  SetNormal(FittedSense(normal));
  return true;
}

// Runs whenever SetAxis does, including from LoadEquation, so the two directions need no saved
// copies. For the normal (0, 0, 1), _first starts as (-1, 1, 0) and _second as (1, 1, 0), and both
// are then normalized.
void VKMCldPlane::AxisUpdated() {
  Orthogonal(Normal(), _first);
  _second = Cross(_first, Normal()).Normalized();
  _first.Normalize();
}

// The sample is null when RandomSample cannot draw one. The previous equation then stays in place.
bool VKMCldPlane::CalcEquationWithNormals(const int* sample) {
  if (!sample) return false;
  VKMMathPoint point;
  VKMMathVector normal;
  GetNormal(sample[0], point, normal);
  SetCenter(point);
  SetNormal(normal);
  return true;
}

bool VKMCldPlane::RespectNSCstr(const VKMMathVector& offset) const {
  return _alongFirst.Respect(offset, _first);
}

void VKMCldPlane::ResetNSCstr(const VKMMathVector& offset) { _alongFirst.Reset(offset, _first); }

void VKMCldPlane::InitNSCstr(const VKMMathVector& offset) { _alongFirst.Init(offset, _first); }

bool VKMCldPlane::RespectEWCstr(const VKMMathVector& offset) const {
  return _alongSecond.Respect(offset, _second);
}

void VKMCldPlane::ResetEWCstr(const VKMMathVector& offset) { _alongSecond.Reset(offset, _second); }

void VKMCldPlane::InitEWCstr(const VKMMathVector& offset) { _alongSecond.Init(offset, _second); }
