#pragma once

#include <array>

#include "platform/modeler/building/BodyOperator.h"
#include "platform/topology/TopologyLists.h"

/// Makes a Coons-type NURBS patch whose border is four edges.
///
/// The edges come in any direction, and close within 5 resolutions; otherwise the run answers 1.
/// The face is the first cell of the first domain of the result. Its normal is the one about which
/// the loop turns counter-clockwise when it runs from the first edge to whichever of that edge's
/// neighbours comes first in the list: edges listed round the loop, in either direction each,
/// choose the side that the face faces by the order of the list alone. Its four edges lie on the
/// sides of the parameter rectangle, each with a general p-curve as its first curve.
class VKM_EXPORT VKMIPGMTopologicalFill final : public vkm::BodyOperator {
public:
  static constexpr int kSideCount = 4;

  /// `faces` holds the support of each edge, or null, and may be shorter.
  VKMIPGMTopologicalFill(VKMGeoFactory& factory, VKMTopData* data, const VKMListPtrVKMEdge& edges,
                         const VKMListPtrVKMFace& faces);

  /// Sides count from 1, by position in the list; others are ignored. A `continuity` of 1 or more
  /// asks for tangency with the side's face. A side without a face is met in position only.
  void SetSideContinuity(int side, int continuity);

  /// The largest distance between an edge and its side, ends included, and at least half a
  /// resolution. -1 without a result.
  double GetDeviation() const { return _deviation; }

  /// The largest angle on the tangent sides, in degrees; 0 without any, -1 without a result.
  double GetMaxAngle() const { return _maxAngle; }

private:
  VKMBody* Build() override;

  VKMListPtrVKMEdge _edges;
  VKMListPtrVKMFace _faces;
  std::array<bool, kSideCount> _isTangent{};
  double _deviation = -1;
  double _maxAngle = -1;
};

/// Null for a null factory. `body` has no effect, and may be null.
VKM_EXPORT VKMIPGMTopologicalFill* VKMPGMCreateTopologicalFill(VKMGeoFactory* factory,
                                                               VKMTopData* data,
                                                               const VKMListPtrVKMEdge& edges,
                                                               const VKMListPtrVKMFace& faces,
                                                               const VKMBody* body);
