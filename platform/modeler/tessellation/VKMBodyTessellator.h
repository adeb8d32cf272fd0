#pragma once

#include <unordered_map>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"

class VKMBody;
class VKMEdge;

namespace vkm {

/// At least two points, from an edge's start to its end, and the curve parameter of each.
struct EdgePolyline {
  std::vector<VKMMathPoint> points;
  std::vector<double> params;
};

}  // namespace vkm

/// Turns the edges of a body into polylines: the same ones that bound its tessellated faces. Each
/// holds its edge's corners, and ends at the positions of its vertices. See `VKMTessSettings`.
class VKM_EXPORT VKMBodyTessellator {
public:
  /// A null body has no edges.
  VKMBodyTessellator(const VKMBody* body, double sag, double angle = VKMMathInfinite)
      : _body(body), _settings(sag, VKMMathInfinite, angle) {}

  void SetStep(double step) { _settings.SetStep(step); }

  /// Raises a `VKMError` for millions of points on one edge.
  void Run();

  /// The tessellator keeps the polyline. Null before the run, for an edge of another body and for
  /// one without a curve.
  const vkm::EdgePolyline* GetEdge(const VKMEdge* edge) const;

private:
  const VKMBody* _body;
  VKMTessSettings _settings;
  std::unordered_map<const VKMEdge*, vkm::EdgePolyline> _edges;
};
