#pragma once

#include <memory>
#include <optional>

#include "platform/math/VKMMathPoint.h"

/// Where the line through a point crosses the surface that a cloud without a mesh samples.
///
/// Of the cloud points within the half-width of the line (a round tube, so that the answer turns
/// with the cloud), it takes the cluster nearest to the point, on either side, and in it a triangle
/// that surrounds the line. A cluster ends at a step along the line of a tenth of the diagonal of
/// the tube's points (of a box about the line as wide as the farthest of them and as deep as their
/// span along it) or, if less, of 4 times their spacing across the tube (the square root of the
/// tube's cross-section over their number): sheets farther apart than that along the line stay
/// apart, whatever else the tube holds. **Many points find no crossing:** a slope of 1/2 across the
/// line splits the cluster of a regular grid, a triangle whose doubled area is below 1e-4 is
/// refused, so spacings below 0.01 fail, and on a random plane about 62 % of the points succeed at
/// a half-width of 1.5 spacings, 82 % at 2 and 93 % at 3. A triangle whose corners lie more than 4
/// half-widths apart along the line, or that the line meets within 15 degrees of its plane, is
/// refused too: its crossing would stray from the surface.
class VKM_EXPORT VKMCloudProjectPtOnCloud {
public:
  /// `cloud` holds three coordinates for each point. It is borrowed, and **must not change**: the
  /// first run indexes it. `distance` is the tube's half-width. Every run fails with a null cloud
  /// or a direction shorter than 1e-6.
  VKMCloudProjectPtOnCloud(const float* cloud, int count, const double* point,
                           const double* direction, double distance);

  void SetPointToBeProjected(const double* point);
  void SetDistance(double distance) { _halfWidth = distance; }
  double GetDistance() const { return _halfWidth; }
  /// Writes the unit direction.
  void GetProjectionDir(double* direction) const;

  /// Exhausted memory raises `VKMCloudOperError`.
  void Run();
  /// Answers 1 and writes the crossing, or 0 and writes the origin.
  int GetResult(float* point) const;

private:
  class TubeIndex;

  const float* _cloud;
  int _count;
  std::optional<VKMMathPoint> _point;
  double _halfWidth;
  VKMMathVector _direction;
  bool _isValid = false;
  std::optional<VKMMathPointf> _crossing;
  std::shared_ptr<const TubeIndex> _index;
};
