#pragma once

#include <memory>

#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

class CurvePartition;

/// The point of a curve that is nearest to something.
struct CurveFoot {
  double parameter = 0;
  VKMMathPoint point;
  double distance = 0;
};

/// The nearest points of two curves.
struct CurvePairFoot {
  double firstParameter = 0;
  double secondParameter = 0;
  double distance = 0;
};

/// A limited curve, prepared for many distance queries. The curve must outlive it.
///
/// Every answer is the global minimum, ends included, and one at an end has exactly that limit.
/// Limits or points that are not finite raise a `VKMError`.
class VKM_EXPORT CurveDistance {
public:
  CurveDistance(const ParametricCurve& curve, const VKMCrvLimits& limits);

  /// `start` speeds the search up, and decides between the two ends of a closed curve.
  CurveFoot To(const VKMMathPoint& point, std::optional<double> start = std::nullopt) const;

  /// Parallel and overlapping pieces give one of their nearest pairs.
  CurvePairFoot To(const CurveDistance& other) const;

private:
  std::shared_ptr<const CurvePartition> _partition;
};

}  // namespace vkm
