#pragma once

#include "VKMCldStructCylinder.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;

/// Maximum inscribed cylinder of all points of a cloud body, found as `VKMCldMCCylinderOper` finds
/// its own. The result never holds a point, but is the largest only among the axes tried.
class VKM_EXPORT VKMCldMICylinderOper {
public:
  VKMCldMICylinderOper() = default;
  VKMCldMICylinderOper(const VKMCldMICylinderOper&) = default;
  VKMCldMICylinderOper& operator=(const VKMCldMICylinderOper&) = default;
  virtual ~VKMCldMICylinderOper();

  /// **A zero axis in the result means that no cylinder could be fitted.**
  void InitMICylinder(VKMCldBody* body);
  VKMCldStructCylinder GetCylinder() const { return _cylinder; }

  /// The smallest distance of the body's points from the present axis; `VKMdoubleMax` without
  /// points or axis.
  double ComputeRayon(const VKMCldBody* body) const;

  /// As in `VKMCldMCCylinderOper`.
  static HRESULT InitCoordsAndThickness(const VKMCldBody* body, int& count, float*& xyz);

private:
  VKMCldStructCylinder _cylinder;
};
