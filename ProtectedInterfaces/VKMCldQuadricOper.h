#pragma once

#include <memory>

#include "platform/math/VKMMathPoint.h"

/// Least-squares fits of a plane, a sphere, a circular cylinder or cone, or a general quadric.
///
/// Each fit replaces the last one and answers true when done. It fails, leaving no result, on fewer
/// than four points, on a degenerate system, on a zero direction and on values that are not finite.
/// The fits are algebraic: true says that a surface was computed, and `GetErrors` how well it fits.
///
/// A getter answers false, and writes nothing, unless the last fit gave what it asks for.
class VKM_EXPORT VKMCldQuadricOper {
public:
  /// The answers of `GetType`.
  enum Type { kNone = -1, kPlane = 10, kSphere = 11, kCylinder = 12, kCone = 13 };

  /// Borrows `xyz`, three coordinates for each point, which must outlive the fitter and its copies.
  VKMCldQuadricOper(int count, const float* xyz);
  VKMCldQuadricOper(const VKMCldQuadricOper& other);
  VKMCldQuadricOper& operator=(const VKMCldQuadricOper& other);
  virtual ~VKMCldQuadricOper();

  /// Drops the result and restores the coplanarity tolerance.
  void Reset();
  /// `RecognizeQuadric` considers a plane only if the points' mean distance to their best plane is
  /// at most this. It starts at 0.001 model units: raise it above the noise of a scan.
  void SetCoPlanarite(double tolerance);

  // Fits. What is given is held; directions have any length. A normal or an axis that a fit finds
  // itself has its component of largest magnitude positive (the first of those equal to a
  // millionth), whatever the order and the place of the points.

  bool BestPlane();
  bool BestPlane(const VKMMathPoint& point);
  bool BestPlane(const VKMMathVector& normal);
  bool BestPlane(const VKMMathPoint& point, const VKMMathVector& normal);

  /// Gives a plane when the fitted curvature vanishes.
  bool BestSphere();
  bool BestSphere(const VKMMathPoint& centre);
  bool BestSphere(double radius);
  bool BestSphere(const VKMMathPoint& centre, double radius);
  /// `BestSphere()` refined by Newton steps, and never worse than it.
  bool UltraSphere();

  /// The general quadric read as a cylinder, refined by Newton steps from each end of its axis,
  /// the better kept and never worse than the start. Once the general quadric reads as a cylinder,
  /// it fails only where the steps from both ends meet a singular system; whichever cylinder it
  /// answers has its errors measured on the points.
  bool BestCylinder();
  bool BestCylinder(const VKMMathVector& axis);
  bool BestCylinder(const VKMMathVector& axis, double radius);
  bool BestCylinder(const VKMMathPoint& axisPoint, const VKMMathVector& axis);
  bool BestCylinder(const VKMMathPoint& axisPoint, const VKMMathVector& axis, double radius);

  /// The general quadric read as a cone.
  bool BestCone();

  /// The general quadric. It has coefficients, but no elements or errors until it is recognised.
  /// It is the least sum of squared values under a quadratic part whose symmetric matrix has unit
  /// length, so turned or moved points fit the same surface; the six quadratic coefficients are
  /// then scaled to unit length. Points on two circles lie on many quadrics: a cylinder or a cone
  /// needs more rings.
  bool BestSurfacicQuadric();
  /// Reads the general quadric as a plane, a sphere, a cylinder and a cone, and keeps the first of
  /// least root-mean-square error. The coefficients stay those of the general quadric.
  bool RecognizeQuadric();

  /// Rejects the points farther than `factor` deviations (see `GetErrors`) from the primitive, then
  /// fits and recognises again, for up to 20 passes. It starts from the last fit, if there is one.
  ///
  /// `keep` has a byte for each point, and receives 1 for those kept and 0 for the others. The
  /// result and its errors cover the kept points. It fails when more than a third are rejected,
  /// which a factor of 3 or less does to uniform noise. A factor of 0 or less changes nothing.
  bool BestEliminationQuadric(double factor, unsigned char* keep);

  // Results

  bool GetType(int& type) const;
  bool GetBarycentre(VKMMathPoint& barycentre) const;
  /// The ten factors of 1, x, y, z, x^2, y^2, z^2, xy, xz and yz.
  bool GetCoeff(double* coefficients) const;

  /// Statistics of the **absolute** distances of the points. On a cone the distance is taken across
  /// the axis, not along the normal.
  bool GetErrors(double& maximum, double& mean, double& rms, double& deviation) const;

  bool GetPlane(VKMMathPoint& point, VKMMathVector& normal) const;
  /// The rectangle that covers the points and the plane's point. Corners 1 and 4 are opposite.
  bool GetFace(VKMMathPoint& corner1, VKMMathPoint& corner2, VKMMathPoint& corner3,
               VKMMathPoint& corner4, VKMMathVector& normal) const;
  bool GetSphere(VKMMathPoint& centre, double& radius) const;
  /// **The length comes before the radius.** The point is the one given to the fit, or else lies on
  /// the axis level with the lowest point.
  bool GetCylinder(VKMMathPoint& point, VKMMathVector& axis, double& length, double& radius) const;

  /// Three views of a cone. `point` is the centre of its small end, the axis runs towards the large
  /// end, and the half-angle is in radians.
  bool GetCone1(VKMMathPoint& point, VKMMathVector& axis, double& height, double& smallRadius,
                double& largeRadius) const;
  bool GetCone2(VKMMathPoint& apex, VKMMathVector& axis, double& height, double& halfAngle,
                double& smallRadius) const;
  bool GetCone3(VKMMathPoint& apex, VKMMathPoint& point, double& height, double& halfAngle,
                double& smallRadius) const;

  // The fitted polynomial. After a recognition its sign may be opposite to that of `GetCoeff`.

  bool EvalQuadric(const VKMMathPoint& point, double& value) const;
  bool EvalQuadric(double x, double y, double z, double& value) const;
  bool GetGradient(const VKMMathPoint& point, VKMMathVector& gradient) const;
  bool GetGradient(double x, double y, double z, VKMMathVector& gradient) const;
  /// Of the level surface through `point`, the larger first; false where the gradient vanishes. A
  /// sphere has an outward normal and the curvatures -1 / radius.
  bool GetCurvature(const VKMMathPoint& point, double& firstCurvature, double& secondCurvature,
                    VKMMathVector& firstDirection, VKMMathVector& secondDirection,
                    VKMMathVector& normal) const;

private:
  struct State;
  std::unique_ptr<State> _state;
};
