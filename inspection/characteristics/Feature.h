#pragma once

#include <optional>
#include <span>
#include <vector>

#include "VKMZqCloudPolygonCutOper.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/VKMMathPlane.h"

// How the tolerance services read a scanned feature, and what they leave on it.
namespace vkm {

using Polyline = std::vector<VKMMathPoint>;

/// All points of the body, rounded to floats about the first one. None for null.
std::vector<VKMMathPoint> FloatPointsOf(const VKMCldBody* body);

inline bool IsAxis(const VKMMathPoint& origin, const VKMMathVector& direction) {
  return origin.IsFinite() && direction.IsFinite() && !direction.IsZero();
}

/// The polylines of one cut. A cut that raises is reported on the modeler's output and gives none.
std::vector<Polyline> CutPolylines(VKMZqCloudPolygonCutOper& cutter, const VKMMathPlane& plane);
/// The points of all of them.
std::vector<VKMMathPoint> CutPoints(VKMZqCloudPolygonCutOper& cutter, const VKMMathPlane& plane);

/// A new, empty cell of the body, bound to `source` if that is given.
VKMCldVectors& AddVectorsCell(VKMCldBody& body, const VKMCldUniCell* source = nullptr);

/// Shows a scalar at a point, as the vector (0, 0, value).
inline void ShowValue(VKMCldVectors& cell, const VKMMathPoint& point, double value) {
  cell.AddVector(point, {0, 0, value}, true);
}

/// A section that is a circle, with its least-squares centre.
struct RoundSection {
  /// None unless the points are flat within `resolution` and near enough to their circle.
  static std::optional<RoundSection> Of(std::vector<VKMMathPoint> points, double resolution);

  /// The largest less the smallest radius.
  double Circularity() const;

  std::vector<VKMMathPoint> points;
  VKMMathPoint centre;
};

/// Those of `count` even sections, from `origin` to origin + length x direction, that are circles.
std::vector<RoundSection> RoundSections(const VKMCldBody& body, const VKMMathPoint& origin,
                                        const VKMMathVector& direction, double length, int count);

}  // namespace vkm
