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

/// All points of the body, rounded to floats about the middle of their box. None for null.
std::vector<VKMMathPoint> FloatPointsOf(const VKMCldBody* body);

inline bool IsAxis(const VKMMathPoint& origin, const VKMMathVector& direction) {
  return origin.IsFinite() && direction.IsFinite() && !direction.IsZero();
}

/// The polylines of one cut. A cut that raises is reported on the modeler's output and gives none.
std::vector<Polyline> CutPolylines(VKMZqCloudPolygonCutOper& cutter, const VKMMathPlane& plane);
/// The points of a polyline, each once: a closed one repeats its first point at the end, and which
/// point that is depends on where the loop was started (for a cut, on the order of the faces). Two
/// equal points are no loop and stay as they are.
std::span<const VKMMathPoint> EachPointOnce(std::span<const VKMMathPoint> polyline);

/// A new, empty cell of the body, bound to `source` if that is given.
VKMCldVectors& AddVectorsCell(VKMCldBody& body, const VKMCldUniCell* source = nullptr);

/// Shows a scalar at a point, as the vector (0, 0, value).
inline void ShowValue(VKMCldVectors& cell, const VKMMathPoint& point, double value) {
  cell.AddVector(point, {0, 0, value}, true);
}

/// A closed loop of a section, or the points of one section, with its least-squares circle.
struct RoundSection {
  /// None unless the points are flat within `resolution` and have a circle. However far the points
  /// stray from it, the circle is kept: a bad section is measured, not dropped.
  static std::optional<RoundSection> Of(std::vector<VKMMathPoint> points, double resolution);
  /// The circle of a closed polyline taken as a curve, not as its corners: every stretch weighs by
  /// its length, and the smallest radius may fall inside a segment. None without a circle.
  static std::optional<RoundSection> OfLoop(const Polyline& loop, const VKMMathPlane& plane);

  /// The largest less the smallest radius.
  double Circularity() const;

  std::vector<VKMMathPoint> points;
  VKMMathPoint centre;
  /// The smallest and largest distances from the centre, over the loop's segments or the points.
  double nearest = 0;
  double farthest = 0;
};

/// What the even sections of a feature gave.
struct SectionSurvey {
  /// One for each closed loop that a cut gave.
  std::vector<RoundSection> loops;
  /// Stations with at least one loop measured.
  int measured = 0;
  /// Stations whose cut met nothing and whose plane crosses the triangles along no more than a
  /// resolution: no section of the feature.
  int missed = 0;
  /// Stations whose plane crosses the feature, but whose cut gave no loop that could be measured.
  int unmeasured = 0;
};

/// Whether `count` even stations over `length` lie at least `resolution` apart.
bool SectionsAreApart(double length, int count, double resolution);

/// The `count` even sections, from `origin` to origin + length x direction, with their loops.
SectionSurvey SurveySections(const VKMCldBody& body, const VKMMathPoint& origin,
                             const VKMMathVector& direction, double length, int count);

}  // namespace vkm
