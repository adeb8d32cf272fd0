#pragma once

#include "platform/geometry/VKMCurve.h"

class VKMGeoFactory;
class VKMSoftwareConfiguration;

/// The largest distance from a point of either limited curve to the other, however the two are
/// parametrised. The curves must outlive the operator.
class VKM_EXPORT VKMFrFDistanceMaxCrvCrv {
public:
  VKMFrFDistanceMaxCrvCrv(const VKMCurve& first, const VKMCurve& second,
                          const VKMCrvLimits& firstLimits, const VKMCrvLimits& secondLimits)
      : _first(first), _second(second), _firstLimits(firstLimits), _secondLimits(secondLimits) {}

  /// Of each curve, ends included; at least 2. The largest are refined, but a bump that lies wholly
  /// between two samples is missed.
  void SetSampleCount(int count) { _sampleCount = std::max(count, 2); }

  /// Limits that are not finite raise a `VKMError`.
  void Run();

  /// 0 before a run.
  double GetDistance() const { return _distance; }

private:
  const VKMCurve& _first;
  const VKMCurve& _second;
  VKMCrvLimits _firstLimits;
  VKMCrvLimits _secondLimits;
  int _sampleCount = 50;
  double _distance = 0;
};

/// A new operator, which the caller deletes; null without a factory or a curve. The skill and the
/// configuration have no effect.
VKM_EXPORT VKMFrFDistanceMaxCrvCrv* VKMPGMCreateFrFDistanceMaxCrvCrv(
    const VKMGeoFactory* factory, const VKMCurve* first, const VKMCurve* second,
    const VKMCrvLimits& firstLimits, const VKMCrvLimits& secondLimits, int skill = 1,
    const VKMSoftwareConfiguration* configuration = nullptr);
