#pragma once

#include <memory>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

/// Least-squares fits of a line, a circle, an ellipse or a general conic to points in a plane.
///
/// 2D points and vectors are coordinates in the frame given at construction. Each fit replaces the
/// last one and answers true when done. It fails, leaving no result, on fewer than two points, on a
/// degenerate system and on values that are not finite. The fits are algebraic: true says that a
/// conic was computed, and `GetErrors` how well it fits.
///
/// A getter answers false, and **writes nothing**, unless the last fit gave what it asks for.
class VKM_EXPORT VKMCldConicOper {
public:
  /// The answers of `GetType`.
  enum Type { kLine = 0, kCircle = 1, kEllipse = 2, kGeneral = 10 };

  /// Copies the points, three coordinates each, projected into the frame; null stands for none. The
  /// directions are made unit, but it is for the caller to make them perpendicular.
  VKMCldConicOper(int count, const double* xyz, const VKMMathPoint& origin,
                  const VKMMathVector& first, const VKMMathVector& second,
                  const VKMMathVector& normal);
  VKMCldConicOper(int count, const float* xyz, const VKMMathPoint& origin,
                  const VKMMathVector& first, const VKMMathVector& second,
                  const VKMMathVector& normal);
  VKMCldConicOper(const VKMCldConicOper& other);
  VKMCldConicOper& operator=(const VKMCldConicOper& other);
  virtual ~VKMCldConicOper();

  /// Drops the result and restores the collinearity tolerance.
  void Reset();
  /// `BestConic` gives a line when the points' mean distance to their best line is below this. It
  /// starts at 1e-4 model units.
  void SetLinearite(double tolerance);

  // Fits. What is given is held.

  bool BestLine();

  bool BestCircle();
  bool BestCircle(const VKMMathPoint2D& centre);
  bool BestCircle(const VKMMathPoint& centre);
  bool BestCircle(double radius);

  /// The axes are those of the general conic. The first is the one nearer to the frame's first
  /// direction, and need not be the longer.
  bool BestEllipse();
  bool BestEllipse(const VKMMathVector2D& firstAxis);
  bool BestEllipse(const VKMMathVector& firstAxis);

  /// The general conic. It has coefficients, but no elements or errors until it is recognised.
  /// It is the least sum of squared values under a quadratic part whose symmetric matrix has unit
  /// length, so that a frame turned in its plane gives the same conic; the three quadratic
  /// coefficients are then scaled to unit length.
  bool BestConic();
  /// Reads the general conic as a circle and as an ellipse, and keeps the one of lesser
  /// root-mean-square error: **a hyperbola too becomes one of them**, and `GetErrors` tells the
  /// misfit. The coefficients stay those of the general conic.
  bool RecognizeConic();

  /// Both are false, and change nothing, for any other type. The circle has the mean semi-axis.
  bool ForceCircleToEllipse();
  bool ForceEllipseToCircle();

  // Results

  bool GetType(int& type) const;
  bool GetBarycentre(VKMMathPoint& barycentre) const;
  /// Statistics of the absolute distances of the points. A point exactly on an axis of an ellipse
  /// is measured along that axis.
  bool GetErrors(double& maximum, double& mean, double& rms, double& deviation) const;

  bool GetLine(VKMMathPoint2D& point, VKMMathVector2D& direction) const;
  bool GetLine(VKMMathPoint& point, VKMMathVector& direction) const;
  bool GetCircle(VKMMathPoint2D& centre, double& radius) const;
  bool GetCircle(VKMMathPoint& centre, double& radius) const;
  /// `angle` is the arc cosine of the shorter semi-axis over the longer, in radians.
  bool GetEllipse(VKMMathPoint2D& centre, double& firstSemiAxis, double& secondSemiAxis,
                  double& angle, VKMMathVector2D& firstAxis, VKMMathVector2D& secondAxis) const;
  bool GetEllipse(VKMMathPoint& centre, double& firstSemiAxis, double& secondSemiAxis,
                  double& angle, VKMMathVector& firstAxis, VKMMathVector& secondAxis) const;

  /// The six factors of 1, u, v, u^2, v^2 and uv.
  bool GetCoefficients2D(double* coefficients) const;
  /// The ten factors of 1, x, y, z, x^2, y^2, z^2, xy, xz and yz of the conic swept across its
  /// plane.
  bool GetCoefficients3D(double* coefficients) const;

  // The fitted polynomial. 3D points are projected into the frame.

  bool EvalConic(double u, double v, double& value) const;
  bool EvalConic(const VKMMathPoint& point, double& value) const;
  bool EvalConic(double x, double y, double z, double& value) const;
  bool GetGradient(const VKMMathPoint2D& point, VKMMathVector2D& gradient) const;
  bool GetGradient(const VKMMathPoint& point, VKMMathVector& gradient) const;
  bool GetGradient(double x, double y, double z, VKMMathVector& gradient) const;
  /// Of the level curve through the point: -1 / radius on a circle. False where the gradient
  /// vanishes.
  bool GetCurvature(const VKMMathPoint2D& point, double& curvature) const;
  bool GetCurvature(const VKMMathPoint& point, double& curvature) const;
  bool GetCurvature(double x, double y, double z, double& curvature) const;

private:
  struct State;
  std::unique_ptr<State> _state;
};
