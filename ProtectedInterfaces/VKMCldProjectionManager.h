#pragma once

#include "platform/math/VKMMathPoint.h"

class VKMCldBody;

/// Lets several clients share the projection structure of a cloud body, and projects onto it.
///
/// The list of loaded bodies is process-wide: call `Load` and `Unload` from one thread at a time.
/// Every call is false for a null body.
class VKM_EXPORT VKMCldProjectionManager {
public:
  /// The first call for a body takes a reference on it and loads its projection structure.
  static bool Load(VKMCldBody* body);

  /// The call that matches the first `Load` undoes what that did. False for a body not loaded.
  static bool Unload(VKMCldBody* body);

  /// The nearest point of the body, and the unit normal, **of either sense**, of the best plane of
  /// the 30 active points nearest to `point` and of all others as near as the last of them, so
  /// that it does not depend on how the points are numbered. Where 1,920 points or more are that
  /// near, as round the centre of a ring or a ball of points, the plane is that of the points
  /// nearer than the 30th alone. False when fewer than four are left. It needs no `Load`.
  static bool Project(const VKMMathPoint& point, VKMCldBody* body, VKMMathPoint& projected,
                      VKMMathVector& normal);
};
