#pragma once

#include <span>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/building/BodyOperator.h"

class VKMCurve;

/// Makes a wire body of one edge on the curve itself, within the limits. The edge runs with the
/// curve; the wire runs with it for the orientation 1, and against it for -1. Limits that are not
/// finite give no result.
class VKM_EXPORT VKMTopWire final : public vkm::BodyOperator {
public:
  VKMTopWire(VKMGeoFactory& factory, VKMTopData* data, VKMCurve& curve, const VKMCrvLimits& limits,
             short orientation, int freezeMode);

  /// Closes the wire: ends within the resolution get one vertex, and others a straight edge.
  void SetClosed(bool closed = true) { _closed = closed; }

private:
  VKMBody* Build() override;

  VKMCurve* _curve;
  VKMCrvLimits _limits;
  short _orientation;
  bool _closed = false;
};

VKM_EXPORT VKMTopWire* VKMPGMCreateWireOperator(VKMGeoFactory* factory, VKMCurve* curve,
                                                const VKMCrvLimits& limits, short orientation = 1,
                                                int freezeMode = VKMTopOperator::kFreezeOn);

/// Makes a wire body with one straight edge for each segment, and shared vertices.
///
/// A point within the resolution of the last one kept is skipped. Ends within the resolution close
/// on one vertex. Fewer than two distinct points, or one that is not finite, give no result.
class VKM_EXPORT VKMWirePolyline final : public vkm::BodyOperator {
public:
  VKMWirePolyline(VKMGeoFactory& factory, std::span<const VKMMathPoint> points)
      : BodyOperator(&factory, nullptr), _points(points.begin(), points.end()) {}

private:
  VKMBody* Build() override;

  std::vector<VKMMathPoint> _points;
};
