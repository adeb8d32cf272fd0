#pragma once

#include <optional>
#include <vector>

#include "platform/geometry/measure/CurveDistance.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/math/VKMMathBox.h"

class VKMCldEdgeFaceServices;
class VKMCurve;
class VKMEdge;

namespace vkm::breaking {

/// How far the polyline of an edge strays from its curve, in G0 tolerances: 0.05 for the usual
/// tolerance of 1, and alike at every scale.
inline constexpr double kChordalErrorInTolerances = 0.05;

struct DiscretPoint {
  double parameter;
  VKMMathPoint position;
};

/// An edge as a polyline that runs with its curve. Segment s, from 0, joins the points s and s + 1.
class SampledEdge {
public:
  /// Nothing for an edge that is null, has no curve or cannot be sampled. An edge shorter than
  /// twice the chordal error is sampled with a tenth of its length instead.
  static std::optional<SampledEdge> Of(const VKMCldEdgeFaceServices& services, const VKMEdge* edge,
                                       double chordalError);

  const VKMCurve& Curve() const { return *_curve; }
  const std::vector<DiscretPoint>& Points() const { return _points; }
  int SegmentCount() const { return static_cast<int>(_points.size()) - 1; }
  VKMCrvLimits Limits() const { return {_points.front().parameter, _points.back().parameter}; }
  double Length() const { return _length; }
  /// How far the polyline may stray from the curve.
  double ChordalError() const { return _chordalError; }
  const VKMMathBox& Box() const { return _box; }
  VKMMathBox SegmentBox(int segment) const {
    return {_points[segment].position, _points[segment + 1].position};
  }

  /// Distances to the curve, or to its piece along one segment; prepared when first asked for.
  const CurveDistance& Whole() const;
  const CurveDistance& Piece(int segment) const;
  /// Lengths along the curve between the limits; prepared when first asked for.
  const CurveLength& Lengths() const;

private:
  explicit SampledEdge(const VKMCurve& curve) : _curve(&curve) {}
  bool Sample(const VKMCldEdgeFaceServices& services, const VKMCrvLimits& limits,
              double chordalError);

  const VKMCurve* _curve;
  std::vector<DiscretPoint> _points;
  VKMMathBox _box;
  double _length = 0;
  double _chordalError = 0;
  mutable std::optional<CurveDistance> _whole;
  mutable std::optional<CurveLength> _lengths;
  mutable std::vector<std::optional<CurveDistance>> _pieces;
};

}  // namespace vkm::breaking
