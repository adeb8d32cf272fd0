#include "VKMCldMICircleOper.h"

#include <algorithm>
#include <array>
#include <memory>

#include "VKMCldCirclesServices.h"
#include "inspection/CheckedAccess.h"
#include "inspection/circles/PlaneCircle.h"
#include "platform/meshops/planar/VKMM2DDelaunayMesher.h"

namespace {

using Services = VKMCldCirclesServices;

/// Circles whose radius is this share of the largest away from it are kept too.
constexpr double kRadiusMargin = 1e-6;
/// How deep inside a circle the centroid must lie, as a share of the triangle's size to the fourth
/// power, which is how the incircle determinant grows: the same for a bore in metres or in
/// millimetres.
constexpr double kInsideMargin = 1e-10;

/// Whether `point` lies inside the circle of the counter-clockwise triangle a, b, c.
bool HoldsPoint(const Services::Points& points, int a, int b, int c, const VKMMathPoint2D& point) {
  double size = 0;
  for (const int corner : {a, b, c}) size = std::max(size, points[corner].SquareDistanceTo(point));
  return vkm::IncircleDeterminant(points[a], points[b], points[c], point) <
         -kInsideMargin * vkm::Square(size);
}

struct Candidate {
  std::array<int, 3> corners;
  double radius;
};

/// The Delaunay triangles whose circles hold the centroid of the triangulated region.
std::vector<Candidate> CentralTriangles(const Services::Points& points) {
  const int pointCount = static_cast<int>(points.size());
  std::vector<double> coordinates(2 * points.size());
  double* xy = coordinates.data();
  Services::vector2double(points, pointCount, xy);

  const std::unique_ptr<VKMM2DDelaunayMesher> mesher(
      VKMM2DDelaunayMesher::CreateOperator(pointCount, xy));
  if (mesher->Run() != 0) return {};
  const std::vector<int> entries = mesher->GetTriangles();
  const std::unique_ptr<VKMMathPoint2D> centroid(
      Services::GetCentreGravite(static_cast<int>(entries.size()), entries.data(), xy));

  std::vector<Candidate> candidates;
  for (std::size_t first = 0; first < entries.size(); first += 3) {
    const auto corner = [&](int k) {
      return entries[first + k] / VKMM2DDelaunayMesher::kIndexFactor;
    };
    const int a = corner(0), b = corner(1), c = corner(2);
    if (HoldsPoint(points, a, b, c, *centroid)) {
      candidates.push_back({{a, b, c}, Services::ComputationRayon_2D_3pts(a, b, c, points)});
    }
  }
  return candidates;
}

}  // namespace

VKMCldMICircleOper::VKMCldMICircleOper(const std::vector<VKMMathPoint>* points) {
  if (points) _points = *points;
}

VKMCldMICircleOper::~VKMCldMICircleOper() = default;

void VKMCldMICircleOper::InitMICircle() {
  VKMCldPlanMedian plane(&_points);
  plane.InitPlanMedian();
  const Services::Points projected = plane.projection();
  const std::vector<Candidate> candidates = CentralTriangles(projected);
  if (candidates.empty()) return;

  const double largest = std::ranges::max(candidates, {}, &Candidate::radius).radius;
  for (const auto& [corners, radius] : candidates) {
    if (radius == 0 || largest - radius >= kRadiusMargin * largest) continue;
    VKMCldStructCircles& circle = _circles.emplace_back();
    Services::ComputationCenterMCCircle(plane, projected, corners.data(), circle);
    circle.SetIndices(corners[0], corners[1], corners[2]);
  }
}

double VKMCldMICircleOper::GetRadiusMICircle(int circle) const {
  return vkm::At(_circles, circle).GetRayon();
}

VKMMathPointf VKMCldMICircleOper::GetCenterMICircle(int circle) const {
  return VKMMathPointf(vkm::At(_circles, circle).GetCenter());
}

void VKMCldMICircleOper::GetCenterMICircle(int circle, double* const centre) const {
  if (centre) vkm::At(_circles, circle).GetCenter().CopyTo(centre);
}

VKMMathVectorf VKMCldMICircleOper::GetNormaleMICircle(int circle) const {
  return VKMMathVectorf(vkm::At(_circles, circle).GetNormale());
}

VKMMathVectorf VKMCldMICircleOper::GetGeneratriceMICircle(int circle) const {
  return VKMMathVectorf(vkm::At(_circles, circle).GetGeneratrice());
}

int* VKMCldMICircleOper::GetIndexMICircle(int circle) {
  return vkm::At(_circles, circle).GetIndices();
}
