#pragma once

#include <array>

#include "platform/geometry/plain/NurbsSurfaceData.h"
#include "platform/modeler/splines/core/PoleSystem.h"

namespace vkm {

/// The least-squares problem of moving the poles of a surface, with as little bending as possible.
class Displacement {
public:
  /// `speeds` are the lengths for one unit of each parameter, and `bending` weighs the thin-plate
  /// energy of the displacement.
  Displacement(const NurbsSurfaceData& base, const std::array<double, 2>& speeds, double bending);

  void PullTo(const VKMSurParam& at, const VKMMathPoint& point, double weight);

  /// Asks that the derivative of one direction be normal to `normal`. The residual is the sine of
  /// its angle for a derivative as long as `speed`.
  void TurnAcross(const VKMSurParam& at, int direction, const VKMMathVector& normal, double speed,
                  double weight);

  /// Keeps the poles of the border where they are.
  void HoldBorder();

  /// Empty when a value is not finite.
  std::optional<NurbsSurfaceData> Solve() const;

private:
  NurbsSurfaceData _base;
  TensorBasis _basis;
  PoleSystem _system;
};

}  // namespace vkm
