#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/geometry/VKMSurLimits.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathPoint2D.h"
#include "platform/topology/TopologyLists.h"

class VKMPCurve;
class VKMSurface;

namespace vkm {

/// Surface parameters as a point of the parameter plane, and back.
constexpr VKMMathPoint2D ToPlanePoint(const VKMSurParam& at) { return {at.GetU(), at.GetV()}; }
constexpr VKMSurParam ToSurParam(const VKMMathPoint2D& point) { return {point.x, point.y}; }

/// One stretch of a face's border in the parameter plane, with the face on its left.
struct VKM_EXPORT BorderPiece {
  enum class Kind {
    Edge,
    Seam,   ///< One of the two sides of a seam edge.
    Pole,   ///< A straight stretch without an edge, which is one point in space.
    Limit,  ///< A side of the surface's limits, for a face without loops.
  };

  Kind kind = Kind::Edge;
  VKMEdge* edge = nullptr;     ///< Null, like `curve`, for a pole or a limit.
  short orientation = 1;       ///< Of the edge in the loop.
  VKMPCurve* curve = nullptr;  ///< In the edge's parameter.
  VKMMathVector2D shift;       ///< Whole periods that bring `curve` next to the previous piece.

  /// The piece as a polyline in the loop's direction, both ends included. `params` holds the edge
  /// parameter of each point, falling when the loop runs against the curve; 0 to 1 without an edge.
  std::vector<VKMMathPoint2D> points;
  std::vector<double> params;

  /// The exact (u, v) at a parameter, shifted, and its derivative.
  VKMMathPoint2D Eval(double param) const;
  VKMMathVector2D EvalDeriv(double param) const;
};

/// The trimmed region of a face in the parameter plane, with seams and poles resolved: each loop is
/// a closed plane curve there, and the holes lie in the same period as the outer loop.
///
/// It is a snapshot, which costs a sampling of every p-curve: keep it for repeated queries.
class VKM_EXPORT FaceRegion {
public:
  /// A piece ends where the next starts, up to the accuracy of the p-curves.
  using Loop = std::vector<BorderPiece>;

  /// A point of an integration rule. The weight is for du dv, and may be negative.
  struct Sample {
    VKMSurParam param;
    double weight;
  };

  /// The polylines stray from the p-curves by at most about `sag`, measured on the surface; when it
  /// is not positive, by a thousandth of the face's size. Raises a `VKMError` for a face without a
  /// surface, with an edge that has no p-curve on it and cannot be given one, or with a loop that
  /// runs round a closed surface without a seam.
  explicit FaceRegion(const VKMFace& face, double sag = 0);

  const VKMSurface& GetSurface() const { return *_surface; }

  /// The outer loop comes first. There is always one.
  const std::vector<Loop>& GetLoops() const { return _loops; }

  /// The box of the exact p-curves.
  const VKMSurLimits& GetParamBox() const { return _box; }

  /// The box in space of the region's image, border included.
  VKMMathBox GetBoundingBox() const;

  /// Whether the polylines enclose a parameter, in any period. Within the sag of the border, and
  /// on a seam or a pole, the answer may be either.
  bool Contains(const VKMSurParam& param) const;

  /// A point inside, about as far from the border as any.
  VKMSurParam GetInnerParam() const;

  /// A rule that integrates a smooth function of (u, v) over the exact region. Its points lie in
  /// the box, but some outside the region. Where a loop crosses itself, the parts that it runs
  /// round clockwise count negatively.
  std::vector<Sample> GetIntegrationRule() const;

private:
  const VKMSurface* _surface;
  std::vector<Loop> _loops;
  /// Each loop as one closed polyline, whose first point is not repeated.
  std::vector<std::vector<VKMMathPoint2D>> _polylines;
  VKMSurLimits _box;
};

}  // namespace vkm
