#pragma once

#include "VKMCldStructCylinder.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;

/// Maximum inscribed cylinder of all points of a cloud body, found as `VKMCldMCCylinderOper` finds
/// its own, from the same starts, which points that no cylinder fits well can make follow their
/// pose. The result never holds a point, its axis is surrounded by the points (seen along it, they
/// leave no opening of half a turn), and it is the largest such among the axes near its own: an
/// empty cylinder beside the feature is none. Points that leave such an opening about their own
/// least-squares axis, as an arc of a bore, hold none.
class VKM_EXPORT VKMCldMICylinderOper {
public:
  VKMCldMICylinderOper() = default;
  VKMCldMICylinderOper(const VKMCldMICylinderOper&) = default;
  VKMCldMICylinderOper& operator=(const VKMCldMICylinderOper&) = default;
  virtual ~VKMCldMICylinderOper();

  /// **A zero axis and radius in the result mean that there is no inscribed cylinder**: fewer
  /// than five points, no least-squares cylinder, or points that do not surround an axis (a half
  /// scan), found when the largest empty cylinder would exceed the minimum circumscribed one. The
  /// radius therefore never exceeds that of `VKMCldMCCylinderOper` on the same body.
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
