#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMRefCounted.h"
#include "platform/geometry/VKMCrvParam.h"
#include "platform/math/VKMMathPoint.h"

class VKMGeoFactory;
class VKMPCurve;
class VKMSoftwareConfiguration;

/// Measures how two surfaces meet along two p-curves that share their parameter. The creator
/// releases the checker, which the curves must outlive.
class VKM_EXPORT VKMConnectChecker final : public vkm::RefCounted {
public:
  /// A border, and +1 or -1 for the normal of its surface.
  struct Side {
    const VKMPCurve* curve = nullptr;
    short orientation = 1;
  };

  struct Sample {
    std::array<VKMMathPoint, 2> points;  ///< On the first surface, then on the second.
    double gap = 0;
    double angle = 0;  ///< In radians, between the oriented normals.
  };

  VKMConnectChecker(const std::array<Side, 2>& sides, const VKMCrvParam& start,
                    const VKMCrvParam& end)
      : _sides(sides), _start(start), _end(end) {}

  /// The number of equally spaced parameters, both ends included; 15 at first.
  void SetSampleCount(int count) { _sampleCount = count; }

  /// 0 when done; 1, without samples, for fewer than two of them or one that is not finite.
  int Run();

  /// From the start to the end.
  const std::vector<Sample>& GetSamples() const { return _samples; }
  /// The first sample that reaches the maximum; null without a result.
  const Sample* GetLargestGap() const { return Largest(&Sample::gap); }
  const Sample* GetLargestAngle() const { return Largest(&Sample::angle); }

private:
  const Sample* Largest(double Sample::*measure) const;

  std::array<Side, 2> _sides;
  VKMCrvParam _start;
  VKMCrvParam _end;
  int _sampleCount = 15;
  std::vector<Sample> _samples;
};

/// Null without a factory or either curve. The configuration has no effect.
inline VKMConnectChecker* VKMPGMCreateConnectChecker(
    const VKMGeoFactory* factory, const VKMSoftwareConfiguration*,
    const std::array<VKMConnectChecker::Side, 2>& sides, const VKMCrvParam& start,
    const VKMCrvParam& end) {
  if (!factory || !sides[0].curve || !sides[1].curve) return nullptr;
  return new VKMConnectChecker(sides, start, end);
}
