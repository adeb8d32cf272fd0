/*
 * Computes circles in the coordinates of a plane, tests points against them, and supplies the
 * small geometry around that: meshes, centres of gravity, crossings of lines and determinants.
 * Points are named by index, either into a vector or into a buffer that packs x and y in pairs.
 * The tests build a CircleTest from two or three of those points and ask it about one point or the
 * whole set. No state is kept between calls, and what a method creates with `new` belongs to its
 * caller.
 */
#include "VKMCldCirclesServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "inspection/CheckedAccess.h"
#include "inspection/circles/PlaneCircle.h"
#include "platform/math/Predicates.h"
#include "platform/meshops/planar/VKMM2DDelaunayMesher.h"

namespace {

using vkm::At;
using vkm::PlaneCircle;
using Points = VKMCldCirclesServices::Points;

// Points within this distance of the circle are neither inside nor outside. At radius 5, inside
// means nearer than 4.9999999 and outside farther than 5.0000001, so rounding does not turn the
// points that define a circle against it.
constexpr double kCircleMargin = 1e-7;
constexpr double kIncircleThreshold = -1e-6;

VKMMathPoint2D PointOf(const double* xy, int index) { return VKMMathPoint2D(xy + 2 * index); }

std::optional<PlaneCircle> CircleThrough(int i, int j, int k, const Points& points) {
  return PlaneCircle::Through(At(points, i), At(points, j), At(points, k));
}

PlaneCircle CircleOnDiameter(int i, int j, const Points& points) {
  return PlaneCircle::OnDiameter(At(points, i), At(points, j));
}

/// The tests of points against a circle. A plane's frame is orthonormal, so they need no detour
/// through space.
class CircleTest {
public:
  CircleTest(int i, int j, const Points& points) : _circle(CircleOnDiameter(i, j, points)) {}

  /// Collinear points stand for the circle of radius 0 at the origin of space.
  CircleTest(int i, int j, int k, const Points& points, const VKMCldPlanMedian& plane)
      : _circle(CircleThrough(i, j, k, points)
                    .value_or(PlaneCircle{plane.GetPlanMedian().Project({}), 0})) {}

  bool IsInside(const VKMMathPoint2D& point) const {
    return _circle.centre.DistanceTo(point) < _circle.radius - kCircleMargin;
  }
  bool IsOutside(const VKMMathPoint2D& point) const {
    return _circle.centre.DistanceTo(point) > _circle.radius + kCircleMargin;
  }
  bool NoneInside(const Points& points) const {
    return std::ranges::none_of(points, [&](auto& point) { return IsInside(point); });
  }
  bool NoneOutside(const Points& points) const {
    return std::ranges::none_of(points, [&](auto& point) { return IsOutside(point); });
  }

private:
  PlaneCircle _circle;
};

}  // namespace

// The result lies in the triangle's own plane for its centre and radius, but takes its normal and
// generatrix from `plane`. On false, `circle` is unchanged.
bool VKMCldCirclesServices::CalculCerclePortePar3pts(const VKMCldPlanMedian& plane,
                                                     const VKMMathPoint& p1, const VKMMathPoint& p2,
                                                     const VKMMathPoint& p3,
                                                     VKMCldStructCircles& circle) {
  const double a = p2.DistanceTo(p3);
  const double b = p1.DistanceTo(p3);
  const double c = p1.DistanceTo(p2);
  const double half = (a + b + c) / 2;
  // The product is positive just when the sides form a real triangle: 3, 4, 5 give 3 * 2 * 1 = 6,
  // while 1, 2, 3 give 0. The negated comparison also refuses NaN, which `<= 0` would let through.
  if (!((half - a) * (half - b) * (half - c) > 0) || vkm::AreCollinear(p1, p2, p3)) return false;

  // In the triangle's own plane, where a thin triangle loses far fewer digits than by its sides.
  const VKMMathPlane own(p1, TriangleCross(p1, p2, p3));
  // The plane has p1 as its origin, so p1 projects to (0, 0), written here as {}.
  const auto found = PlaneCircle::Through({}, own.Project(p2), own.Project(p3));
  if (!found) return false;
  circle.SetCircle(found->radius, own.EvalPoint(found->centre), plane.GetNormaleCircle(),
                   plane.GetGeneratriceCircle());
  return true;
}

// `indices` must hold three entries. Collinear points reset `circle` to a default one, so the
// caller cannot mistake an earlier circle for the result.
void VKMCldCirclesServices::ComputationCenter2DMCCircle(const Points& points,
                                                        const int* const indices,
                                                        VKMCldStructCircles& circle) {
  const auto found = CircleThrough(indices[0], indices[1], indices[2], points);
  circle.SetCircle(found ? found->InSpace() : VKMCldStructCircles());
}

// The same circle as in ComputationCenter2DMCCircle, but carried back to space through the median
// plane instead of being left in z = 0.
void VKMCldCirclesServices::ComputationCenterMCCircle(const VKMCldPlanMedian& plane,
                                                      const Points& points,
                                                      const int* const indices,
                                                      VKMCldStructCircles& circle) {
  const auto found = CircleThrough(indices[0], indices[1], indices[2], points);
  circle.SetCircle(found ? found->InSpace(plane) : VKMCldStructCircles());
}

// Returns 0 for collinear points, unlike vkm::Circumradius, which returns infinity for them.
double VKMCldCirclesServices::ComputationRayon_2D_3pts(int i, int j, int k, const Points& points) {
  return CircleThrough(i, j, k, points).value_or(PlaneCircle()).radius;
}

// The caller owns the returned circle and has to delete it.
VKMCldStructCircles* VKMCldCirclesServices::ComputationCenterMCCircle_2pts(
    const VKMCldPlanMedian& plane, const Points& points, const int* const indices) {
  const PlaneCircle circle = CircleOnDiameter(indices[0], indices[1], points);
  return new VKMCldStructCircles(circle.InSpace(plane));
}

double VKMCldCirclesServices::ComputationRayon_2D_2pts(int i, int j, const Points& points) {
  return CircleOnDiameter(i, j, points).radius;
}

// The plane matters only when the three points are collinear, where it places the circle of radius
// 0 that stands in for them. Nothing can be inside that circle, as the margin makes its limit
// negative.
bool VKMCldCirclesServices::isInCircleCircumscribed(int i, int j, int k,
                                                    const VKMMathPoint2D& point,
                                                    const Points& points,
                                                    const VKMCldPlanMedian& plane) {
  return CircleTest(i, j, k, points, plane).IsInside(point);
}

bool VKMCldCirclesServices::isOutCircleCircumscribed(int i, int j, int k,
                                                     const VKMMathPoint2D& point,
                                                     const Points& points,
                                                     const VKMCldPlanMedian& plane) {
  return CircleTest(i, j, k, points, plane).IsOutside(point);
}

bool VKMCldCirclesServices::isInCircleCircumscribed_2pts(int i, int j, const VKMMathPoint2D& point,
                                                         const Points& points,
                                                         const VKMCldPlanMedian&) {
  return CircleTest(i, j, points).IsInside(point);
}

bool VKMCldCirclesServices::isOutCircleCircumscribed_2pts(int i, int j, const VKMMathPoint2D& point,
                                                          const Points& points,
                                                          const VKMCldPlanMedian&) {
  return CircleTest(i, j, points).IsOutside(point);
}

// An empty set passes before the circle is built, since i, j and k would then refer to no point.
// Collinear corners also give true, because nothing lies inside a circle of radius 0.
bool VKMCldCirclesServices::pts_notInCircleCircumscribed(int i, int j, int k, const Points& points,
                                                         const VKMCldPlanMedian& plane) {
  return points.empty() || CircleTest(i, j, k, points, plane).NoneInside(points);
}

// For collinear corners the circle has radius 0, so one point farther from its centre than the
// margin makes this false.
bool VKMCldCirclesServices::pts_notOutCircleCircumscribed(int i, int j, int k, const Points& points,
                                                          const VKMCldPlanMedian& plane) {
  return points.empty() || CircleTest(i, j, k, points, plane).NoneOutside(points);
}

bool VKMCldCirclesServices::pts_notInCircleCircumscribed_2pts(int i, int j, const Points& points,
                                                              const VKMCldPlanMedian&) {
  return points.empty() || CircleTest(i, j, points).NoneInside(points);
}

bool VKMCldCirclesServices::pts_notOutCircleCircumscribed_2pts(int i, int j, const Points& points,
                                                               const VKMCldPlanMedian&) {
  return points.empty() || CircleTest(i, j, points).NoneOutside(points);
}

// The corners must run counter-clockwise, as the opposite order flips the sign. For (0, 0), (1,
// 0), (0, 1) and the point (0.5, 0.5) the determinant is -0.5, below the threshold, so the point
// is inside. A point on the circle gives about 0 and is not.
bool VKMCldCirclesServices::isInCircleCircumscribed_delaunay(int i, int j, int k,
                                                             const VKMMathPoint2D& point,
                                                             const double* xy) {
  return vkm::IncircleDeterminant(PointOf(xy, i), PointOf(xy, j), PointOf(xy, k), point) <
         kIncircleThreshold;
}

// At each corner the two cross products have the same sign when the point lies between the edges,
// so either winding works and the border counts as inside. One corner is not enough, because the
// opposite wedge passes too: for (0, 0), (1, 0), (0, 1) the point (-1, -1) gives 1 at the first
// corner and is refused by the second with -3.
bool VKMCldCirclesServices::baryIsInside(int i, int j, int k, const double* const point,
                                         const double* xy) {
  const VKMMathPoint2D p(point);
  const auto isInCorner = [&](int apex, int first, int second) {
    const VKMMathPoint2D origin = PointOf(xy, apex);
    return Cross(PointOf(xy, first) - origin, p - origin) *
               Cross(p - origin, PointOf(xy, second) - origin) >=
           0;
  };
  return isInCorner(i, j, k) && isInCorner(j, i, k) && isInCorner(k, i, j);
}

// Returns the number of corner entries, three per triangle, not the number of triangles. The
// caller frees `triangles` with delete[]. If the mesher fails, it is deleted here and the caller's
// pointer cleared, so it must come from `new`; after success the caller still holds it.
int VKMCldCirclesServices::GetMesh(VKMM2DDelaunayMesher*& mesher, int*& triangles) {
  triangles = nullptr;
  if (!mesher) return 0;
  if (mesher->Run() != 0) {
    delete mesher;
    mesher = nullptr;
    return 0;
  }
  const std::vector<int> corners = mesher->GetTriangles();
  triangles = new int[corners.size()];
  std::ranges::copy(corners, triangles);
  return static_cast<int>(corners.size());
}

// Averages the centres of the triangles weighted by area: areas 1 and 3 with centres at x = 0 and
// x = 4 give 12 / 4 = 3. The winding does not matter, and an incomplete triangle at the end is
// ignored. The caller owns the returned point, which is NaN when there is no area.
VKMMathPoint2D* VKMCldCirclesServices::GetCentreGravite(int count, const int* triangles,
                                                        const double* xy) {
  const auto corner = [&](int k) {
    // The corner entries are point indexes multiplied by kIndexFactor, as GetMesh passes them on
    // from the mesher, and must be divided before they reach `xy`.
    return PointOf(xy, triangles[k] / VKMM2DDelaunayMesher::kIndexFactor).AsVector();
  };
  VKMMathVector2D moment;
  double totalArea = 0;
  for (int first = 0; triangles && xy && first + 2 < count; first += 3) {
    const VKMMathVector2D a = corner(first);
    const VKMMathVector2D b = corner(first + 1);
    const VKMMathVector2D c = corner(first + 2);
    const double area = std::abs(Cross(b - a, c - a)) / 2;
    moment += area * (a + b + c) / 3;
    totalArea += area;
  }
  // The origin would pass for a centre; a region without area has none.
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  return totalArea > 0 ? new VKMMathPoint2D(moment / totalArea) : new VKMMathPoint2D(kNone, kNone);
}

// Puts y = slope * x + intercept into the circle's equation and solves for x. The line y = 0 and
// radius 5 about the origin give 1, 0, -25 and a discriminant of 100, hence x = -5 and x = 5.
// Crossings are appended with the smaller x first, after whatever the vector already holds; a
// tangent adds one.
bool VKMCldCirclesServices::GetInstersectingPoints(double slope, double intercept, double centreX,
                                                   double centreY, double radius,
                                                   Points& crossings) {
  const double quadratic = slope * slope + 1;
  const double linear = 2 * (slope * intercept - centreX - slope * centreY);
  const double constant = centreX * centreX + centreY * centreY + intercept * intercept -
                          2 * intercept * centreY - radius * radius;
  const double discriminant = linear * linear - 4 * quadratic * constant;
  // A vertical line has no finite slope and ends here, as does a line that misses the circle;
  // `crossings` is then untouched.
  if (!std::isfinite(discriminant) || discriminant < 0) return false;

  const auto append = [&](double root) {
    const double x = (root - linear) / (2 * quadratic);
    crossings.emplace_back(x, slope * x + intercept);
  };
  append(-std::sqrt(discriminant));
  if (discriminant > 0) append(std::sqrt(discriminant));
  return true;
}

// Equal x values divide by zero and give a slope that is not finite, which GetInstersectingPoints
// answers with false.
void VKMCldCirclesServices::CalculEquationDroite(double x1, double y1, double x2, double y2,
                                                 double* slope, double* intercept) {
  *slope = (y2 - y1) / (x2 - x1);
  *intercept = y1 - *slope * x1;
}

void VKMCldCirclesServices::CalculCentre(double x1, double y1, double x2, double y2, double* a,
                                         double* b) {
  *a = std::abs((y2 - y1) / (x1 - x2));
  *b = std::abs(*a * x1 + y1);
}

double VKMCldCirclesServices::Distance_2d(int i, int j, const double* xy) {
  return PointOf(xy, i).DistanceTo(PointOf(xy, j));
}

double VKMCldCirclesServices::Distance_2d(int i, int j, const Points* points) {
  return At(*points, i).DistanceTo(At(*points, j));
}

// The angle between sides a and c, opposite b, by the law of cosines: 3, 5, 4 give (9 + 16 - 25) /
// 24 = 0, a right angle. The clamp matters for flat triangles, where rounding can push the cosine
// just past 1 and acos would return NaN.
double VKMCldCirclesServices::Angle_2d(double a, double b, double c) {
  return std::acos(std::clamp((a * a + c * c - b * b) / (2 * a * c), -1.0, 1.0));
}

// Returns the square of the largest distance: 25 for a point at (3, 4) from the centre. With no
// points the result is -VKMdoubleMax.
double VKMCldCirclesServices::calcul_distance_max(const double* xy, const double* const centre,
                                                  int count) {
  double largest = -VKMdoubleMax;
  for (int i = 0; i < count; ++i) {
    largest = std::max(largest, PointOf(xy, i).SquareDistanceTo(VKMMathPoint2D(centre)));
  }
  return largest;
}

double VKMCldCirclesServices::determinant3x3(const double* r0, const double* r1, const double* r2) {
  return TripleProduct(VKMMathVector(r0), VKMMathVector(r1), VKMMathVector(r2));
}

double VKMCldCirclesServices::determinant3x3(const VKMMathVector& r0, const VKMMathVector& r1,
                                             const VKMMathVector& r2) {
  return TripleProduct(r0, r1, r2);
}

// Expands along r0, so each minor takes the three other columns of the remaining rows and the
// signs alternate. vkm::IncircleDeterminant depends on this row order for the sign of its result.
double VKMCldCirclesServices::determinant4x4(const double* r0, const double* r1, const double* r2,
                                             const double* r3) {
  const auto minor = [&](int i, int j, int k) {
    const auto columns = [&](const double* row) { return VKMMathVector(row[i], row[j], row[k]); };
    return TripleProduct(columns(r1), columns(r2), columns(r3));
  };
  return r0[0] * minor(1, 2, 3) - r0[1] * minor(0, 2, 3) + r0[2] * minor(0, 1, 3) -
         r0[3] * minor(0, 1, 2);
}

// The arguments are the rows of a 2x2 determinant: 1, 2, 3, 4 give 4 - 6 = -2.
double VKMCldCirclesServices::prodvec(double a, double b, double c, double d) {
  return a * d - b * c;
}

// The arguments alternate between the two vectors, which are (a, c, e) and (b, d, f). `product`
// must already point to room for three doubles.
void VKMCldCirclesServices::prodvec3d(double a, double b, double c, double d, double e, double f,
                                      double*& product) {
  Cross(VKMMathVector(a, c, e), VKMMathVector(b, d, f)).CopyTo(product);
}

// Writes x and y in pairs, the layout that PointOf reads, into a buffer of the caller that must
// hold 2 * count doubles.
void VKMCldCirclesServices::vector2double(const Points& points, int count, double*& xy) {
  for (int i = 0; i < count; ++i) std::ranges::copy(At(points, i).ToArray(), xy + 2 * i);
}
