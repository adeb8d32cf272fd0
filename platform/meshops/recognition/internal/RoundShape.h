#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/meshops/recognition/FormFit.h"

namespace vkm {

/// When a descent ends.
struct Effort {
  int maxSteps;
  double leastGain;  ///< The share by which a step must change the sum of squares.
};

/// A cylinder, cone, sphere or torus in the parameters that the iteration varies.
///
/// At distance `reach` from the axis and `height` along it, a cone's signed distance is
/// reach cos(halfAngle) - height sin(halfAngle) - radius, which stays regular from a cylinder all
/// the way to a plane. Its centre is the apex when the radius is 0.
struct RoundShape {
  VKMPolyGeometricForm::Kind kind = VKMPolyGeometricForm::None;
  VKMMathPoint center;
  VKMMathVector axis;  ///< Unit; zero for a sphere.
  double radius = 0;
  double halfAngle = 0;
  double minorRadius = 0;

  static RoundShape Of(const VKMPolyGeometricForm& form);

  /// Of kind 0 when the parameters describe no surface.
  VKMPolyGeometricForm ToForm(std::span<const VKMMathPoint> points) const;

  /// Takes the fixed values, whose axis is unit or zero.
  void Impose(const FixedFormValues& fixed);

  /// Infinite when it is not a number.
  double SumOfSquares(std::span<const VKMMathPoint> points) const;

  /// Levenberg-Marquardt descent in the values that are not fixed. Answers the sum of squares.
  double Descend(std::span<const VKMMathPoint> points, const FixedFormValues& fixed,
                 const Effort& effort);
};

/// Guesses at the shape of a kind through some hundreds of points, in no particular order. With
/// `sweepsAxes` they include the best of a search over all directions, which needs no normals.
std::vector<RoundShape> StartShapes(VKMPolyGeometricForm::Kind kind,
                                    std::span<const VKMMathPoint> points,
                                    std::span<const NormalSample> normals,
                                    const FixedFormValues& fixed, bool sweepsAxes);

}  // namespace vkm
