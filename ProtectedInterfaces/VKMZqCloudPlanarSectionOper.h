#pragma once

#include <span>
#include <vector>

#include "platform/base/VKMExport.h"

class VKMMathPlane;

/// The section of an unordered cloud by a plane, as one polyline.
///
/// Points that are each other's nearest across the plane give a crossing, and the crossings are
/// chained by nearness. A section in several pieces is chained into one all the same. The points'
/// floats are measured from the plane in double precision, and chained about their own centre, so
/// far from the origin, and wherever in the plane its origin lies, the section is as exact as the
/// floats of the result.
class VKM_EXPORT VKMZqCloudPlanarSectionOper {
public:
  /// Only points within `halfThickness` of the plane are used. Borrows three coordinates for each.
  VKMZqCloudPlanarSectionOper(float halfThickness, const float* xyz, int count);

  /// Borrows the plane until `Run`.
  void SetPlane(const VKMMathPlane* plane) { _plane = plane; }

  /// Does nothing without a cloud or a plane; a plane that is not valid (`VKMMathPlane::IsValid`)
  /// leaves no section. Exhausted memory raises a `VKMCloudOperError`.
  void Run();

  /// Three floats for each point, or null and 0. The polyline repeats its first point when its ends
  /// are about as near as its neighbours. The operator owns the array, until the next `Run`.
  float* GetResult(int& count);

private:
  float _halfThickness;
  std::span<const float> _xyz;
  const VKMMathPlane* _plane = nullptr;
  std::vector<float> _result;
};
