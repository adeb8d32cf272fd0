#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"

/// The points of a zone check: outside the zone, on its boundary, and inside it.
///
/// Positions count from 0; one out of range raises the index error.
class VKM_EXPORT VKMCldCheckReport {
public:
  VKMCldCheckReport(std::vector<VKMMathPoint> out, std::vector<VKMMathPoint> boundary,
                    std::vector<VKMMathPoint> in);

  std::vector<VKMMathPoint> GetPointsOut() const { return _out; }
  VKMMathPoint GetPointsOut(int position) const;

  /// The points on the boundary.
  std::vector<VKMMathPoint> GetPointsinOut() const { return _boundary; }
  VKMMathPoint GetPointsinOut(int position) const;

  std::vector<VKMMathPoint> GetPointsin() const { return _in; }
  VKMMathPoint GetPointsin(int position) const;

private:
  std::vector<VKMMathPoint> _out;
  std::vector<VKMMathPoint> _boundary;
  std::vector<VKMMathPoint> _in;
};
