#pragma once

#include <vector>

#include "VKMCldPlanMedian.h"
#include "VKMCldStructCircles.h"

class VKMM2DDelaunayMesher;

/// Kernels of the circle and cylinder operators.
///
/// `xy` holds two coordinates for each point. Indices count from 0: one outside a list raises the
/// index error, while raw arrays are trusted. No kernel sets the indices of a circle.
class VKM_EXPORT VKMCldCirclesServices {
public:
  using Points = std::vector<VKMMathPoint2D>;

  // Circles

  /// The circle through three points, with the normal and generatrix of `plane`. False for
  /// collinear points, and `circle` then stays as it is.
  static bool CalculCerclePortePar3pts(const VKMCldPlanMedian& plane, const VKMMathPoint& p1,
                                       const VKMMathPoint& p2, const VKMMathPoint& p3,
                                       VKMCldStructCircles& circle);

  /// The circle through the points of three indices, in z = 0 or carried into space by `plane`.
  /// Collinear points give a circle that is all zero.
  static void ComputationCenter2DMCCircle(const Points& points, const int* const indices,
                                          VKMCldStructCircles& circle);
  static void ComputationCenterMCCircle(const VKMCldPlanMedian& plane, const Points& points,
                                        const int* const indices, VKMCldStructCircles& circle);
  static double ComputationRayon_2D_3pts(int i, int j, int k, const Points& points);

  /// The circle whose diameter joins the points of two indices. Free it with `delete`.
  static VKMCldStructCircles* ComputationCenterMCCircle_2pts(const VKMCldPlanMedian& plane,
                                                             const Points& points,
                                                             const int* const indices);
  static double ComputationRayon_2D_2pts(int i, int j, const Points& points);

  // Whether `point` lies inside, or outside, the circle through points i, j, k or on the diameter
  // i, j, by more than 1e-7.

  static bool isInCircleCircumscribed(int i, int j, int k, const VKMMathPoint2D& point,
                                      const Points& points, const VKMCldPlanMedian& plane);
  static bool isOutCircleCircumscribed(int i, int j, int k, const VKMMathPoint2D& point,
                                       const Points& points, const VKMCldPlanMedian& plane);
  static bool isInCircleCircumscribed_2pts(int i, int j, const VKMMathPoint2D& point,
                                           const Points& points, const VKMCldPlanMedian& plane);
  static bool isOutCircleCircumscribed_2pts(int i, int j, const VKMMathPoint2D& point,
                                            const Points& points, const VKMCldPlanMedian& plane);

  // Whether none of `points` does.

  static bool pts_notInCircleCircumscribed(int i, int j, int k, const Points& points,
                                           const VKMCldPlanMedian& plane);
  static bool pts_notOutCircleCircumscribed(int i, int j, int k, const Points& points,
                                            const VKMCldPlanMedian& plane);
  static bool pts_notInCircleCircumscribed_2pts(int i, int j, const Points& points,
                                                const VKMCldPlanMedian& plane);
  static bool pts_notOutCircleCircumscribed_2pts(int i, int j, const Points& points,
                                                 const VKMCldPlanMedian& plane);

  // Triangles

  /// Whether `point` lies inside the circle of the counter-clockwise triangle i, j, k: the incircle
  /// determinant is below -1e-6. That determinant grows with the fourth power of the size.
  static bool isInCircleCircumscribed_delaunay(int i, int j, int k, const VKMMathPoint2D& point,
                                               const double* xy);

  /// Whether the 2D `point` lies in the triangle i, j, k, sides included.
  static bool baryIsInside(int i, int j, int k, const double* const point, const double* xy);

  /// Runs the mesher and answers the number of **ints** in `triangles`, three for each triangle.
  /// Each int is **three times** a point's index. Free the array with `delete[]`.
  ///
  /// A mesher that fails is **deleted**: both pointers are then null and the answer is 0.
  static int GetMesh(VKMM2DDelaunayMesher*& mesher, int*& triangles);

  /// The centroid of the region that `count` such ints cover. **Both coordinates are not a number
  /// when the region has no area**, as for no triangles. Free it with `delete`.
  static VKMMathPoint2D* GetCentreGravite(int count, const int* triangles, const double* xy);

  // Lines y = slope x + intercept

  /// Appends the points where the line meets a circle, by rising x. False when there is none.
  static bool GetInstersectingPoints(double slope, double intercept, double centreX, double centreY,
                                     double radius, Points& crossings);
  /// The line through two points, which must differ in x.
  static void CalculEquationDroite(double x1, double y1, double x2, double y2, double* slope,
                                   double* intercept);
  /// Not a centre: a = |(y2 - y1) / (x1 - x2)| and b = |a x1 + y1|.
  static void CalculCentre(double x1, double y1, double x2, double y2, double* a, double* b);

  // Elementary measures

  static double Distance_2d(int i, int j, const double* xy);
  static double Distance_2d(int i, int j, const Points* points);
  /// The angle, in radians, opposite side `b` of the triangle with sides of lengths a, b and c.
  static double Angle_2d(double a, double b, double c);
  /// The largest **squared** distance from the 2D `centre` to the first `count` points, and
  /// -`VKMdoubleMax` without any.
  static double calcul_distance_max(const double* xy, const double* const centre, int count);

  /// From the rows.
  static double determinant3x3(const double* r0, const double* r1, const double* r2);
  static double determinant3x3(const VKMMathVector& r0, const VKMMathVector& r1,
                               const VKMMathVector& r2);
  static double determinant4x4(const double* r0, const double* r1, const double* r2,
                               const double* r3);

  /// a d - b c.
  static double prodvec(double a, double b, double c, double d);
  /// Writes (a, c, e) x (b, d, f) into the caller's three doubles.
  static void prodvec3d(double a, double b, double c, double d, double e, double f,
                        double*& product);
  /// Writes the first `count` points into the caller's array.
  static void vector2double(const Points& points, int count, double*& xy);
};
