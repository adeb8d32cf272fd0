#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/geometry/VKMCrvLimits.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"

class VKMCurve;

/// Turns curves into polylines that hold their ends and corners. See `VKMTessSettings`.
class VKM_EXPORT VKMCurveTessellator {
public:
  explicit VKMCurveTessellator(double sag, double angle = VKMMathInfinite)
      : _settings(sag, VKMMathInfinite, angle) {}

  void SetStep(double step) { _settings.SetStep(step); }
  /// Null is ignored. A curve that is added again takes the new limits.
  void AddCurve(const VKMCurve* curve, const VKMCrvLimits& limits);

  /// Raises a `VKMError` for limits that are not finite, or for millions of points on one curve.
  void Run();

  /// The points from the low to the high limit, three coordinates each, in an array that stays the
  /// tessellator's. A curve that was not run gives 0 and null.
  void GetCurve(const VKMCurve* curve, int& count, const double*& coordinates) const;

private:
  struct Entry {
    const VKMCurve* curve;
    VKMCrvLimits limits;
    std::vector<double> coordinates;
  };

  VKMTessSettings _settings;
  std::vector<Entry> _entries;
};
