#pragma once

#include "VKMCldStructCylinder.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;

/// Minimum circumscribed cylinder of all points of a cloud body, read as floats about the middle
/// of their box, so that a part far from the origin keeps single precision.
///
/// From the least-squares axis, it slices the points and tries each chord between the centres of
/// two slices' circumscribed circles as the axis, for up to ten passes, then moves the best axis
/// while that makes the largest distance smaller; it does so with the slices counted from each end
/// of the points, and keeps the smaller cylinder of the two. The result always holds every point
/// and is the smallest among the axes near its own; an axis far from it may give a smaller one. It
/// follows neither the order of the points nor, but for their rounding to floats, their place and
/// pose, as long as their least-squares axis is steady: points that no cylinder fits well (a block,
/// a thick ring seen whole) may start the search in another valley on a turned or moved copy, and
/// end about another axis.
class VKM_EXPORT VKMCldMCCylinderOper {
public:
  /// **A zero axis and radius in the result mean that no cylinder could be fitted**, as for fewer
  /// than five points.
  void InitMCCylinder(VKMCldBody* body);
  VKMCldStructCylinder GetCylinder() const { return _cylinder; }

  /// The largest distance of the body's points from the present axis; 0 without points or axis.
  double ComputeRayon(const VKMCldBody* body) const;

  /// A new array of the points, three coordinates each: free it with `delete[]`. E_INVALIDARG for a
  /// null body and E_FAIL for one without points.
  static HRESULT InitCoordsAndThickness(const VKMCldBody* body, int& count, float*& xyz);

private:
  VKMCldStructCylinder _cylinder;
};
