#include "VKMCldPlane.h"

#include <algorithm>

#include "platform/cloud/VKMCldBody.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"

namespace {

constexpr int kNormalsPerHypothesis = 1;
constexpr int kPointsPerHypothesis = 3;
constexpr double kDisplayLength = 100;
constexpr double kRotationSteps[] = {5 * VKMDegreeToRadian, VKMDegreeToRadian};

/// The extent of points in the frame of a plane.
struct Rectangle {
  VKMMathPlane frame;
  VKMMathPoint2D low;
  VKMMathPoint2D high;

  double Area() const { return (high.x - low.x) * (high.y - low.y); }
};

Rectangle Enclose(const std::vector<VKMMathPoint>& points, const VKMMathPlane& frame) {
  VKMMathPoint2D low = frame.Project(points.front());
  VKMMathPoint2D high = low;
  for (const VKMMathPoint& point : points) {
    const VKMMathPoint2D uv = frame.Project(point);
    low = {std::min(low.x, uv.x), std::min(low.y, uv.y)};
    high = {std::max(high.x, uv.x), std::max(high.y, uv.y)};
  }
  return {frame, low, high};
}

/// Turns the rectangle by `step` for as long as its area falls, and answers whether it did.
bool Descend(const std::vector<VKMMathPoint>& points, double step, Rectangle& rectangle) {
  const double cosine = std::cos(step);
  const double sine = std::sin(step);
  for (bool hasTurned = false;; hasTurned = true) {
    const VKMMathPlane& frame = rectangle.frame;
    const Rectangle turned = Enclose(points, {frame.GetOrigin(), frame.EvalVector({cosine, sine}),
                                              frame.EvalVector({-sine, cosine})});
    if (!(turned.Area() < rectangle.Area())) return hasTurned;
    rectangle = turned;
  }
}

}  // namespace

VKMCldPlane::VKMCldPlane(VKMCldBody& body)
    : VKMCldPrimitive(body, kNormalsPerHypothesis, kPointsPerHypothesis) {}

double VKMCldPlane::Lenght() const { return kDisplayLength; }

bool VKMCldPlane::GetFace(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3, VKMMathPoint& p4,
                          double margin) const {
  const std::vector<VKMMathPoint> points = CldBody().GetPointsByNumber(Idx().AsVector());
  if (points.empty() || !std::ranges::all_of(points, &VKMMathPoint::IsFinite)) return false;

  Rectangle rectangle = Enclose(points, VKMMathPlane(Center(), Normal()));
  for (const double step : kRotationSteps) {
    if (!Descend(points, step, rectangle)) Descend(points, -step, rectangle);
  }
  if (!std::isfinite(rectangle.Area() + margin)) return false;

  const auto& [frame, low, high] = rectangle;
  p1 = frame.EvalPoint(low.x - margin, low.y - margin);
  p2 = frame.EvalPoint(low.x - margin, high.y + margin);
  p3 = frame.EvalPoint(high.x + margin, low.y - margin);
  p4 = frame.EvalPoint(high.x + margin, high.y + margin);
  return true;
}

bool VKMCldPlane::RespectEquation(const VKMMathVector& offset) const {
  return SqDistOnLineNormalized(Normal(), offset) <= vkm::Square(DistError());
}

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
  SetNormal(normal);
  return true;
}

void VKMCldPlane::AxisUpdated() {
  Orthogonal(Normal(), _first);
  _second = Cross(_first, Normal()).Normalized();
  _first.Normalize();
}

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
