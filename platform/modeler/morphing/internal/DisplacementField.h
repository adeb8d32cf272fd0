#pragma once

#include <span>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/morphing/VKMFDFPropagationType.h"

namespace vkm {

/// Interpolates vectors by radial basis functions: r^3 with an affine term when smooth, and r with
/// a constant term when linear.
class DisplacementField {
public:
  /// The nodes are distinct, and there is at least one. They may be coplanar or collinear.
  DisplacementField(std::span<const VKMMathPoint> nodes, std::span<const VKMMathVector> values,
                    VKMFDFPropagationType type);

  VKMMathVector At(const VKMMathPoint& point) const;

private:
  /// Along the principal axes of the nodes, which then lie in the unit ball.
  VKMMathPoint ToLocal(const VKMMathPoint& point) const;
  double Kernel(const VKMMathPoint& a, const VKMMathPoint& b) const;
  void Solve(std::span<const VKMMathVector> values, int freeAxes);

  bool _isSmooth;
  VKMMathPoint _center;
  VKMMathVector _axes[3];
  std::vector<VKMMathPoint> _nodes;
  std::vector<VKMMathVector> _weights;
  VKMMathVector _constant;
  VKMMathVector _slopes[3];
};

}  // namespace vkm
