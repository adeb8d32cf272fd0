#pragma once

#include "platform/modeler/building/BodyOperator.h"

/// Makes a new body in which each run of a wire's edges without a sharp kink is one new edge, on
/// one new NURBS that runs with the wire.
///
/// Nothing is smoothed: the pieces are concatenated, so a kink stays as a C0 knot, and a gap closes
/// at its middle. The ends of a run and their tangents do not move. An edge between two corners is
/// copied on its own curve, and the input never changes. A closed wire with at most one corner
/// becomes one closed edge, which starts at the corner. Domains other than wires are left out; a
/// body without a wire gives no result, and an edge without a curve raises a `VKMError`.
class VKM_EXPORT VKMTopCleanCrvOperator final : public vkm::BodyOperator {
public:
  VKMTopCleanCrvOperator(VKMGeoFactory& factory, VKMTopData* data, const VKMBody& body)
      : BodyOperator(&factory, data), _body(&body) {}

  /// How far a merged edge may stray. One that is not positive, as at first, is the resolution.
  void SetDistanceTolerance(double distance) { _distance = distance; }
  /// The largest kink that is merged, in degrees along the wire; half a degree at first.
  void SetAngularTolerance(double degrees) { _degrees = degrees; }

private:
  VKMBody* Build() override;

  const VKMBody* _body;
  double _distance = 0;
  double _degrees = 0.5;
};

inline VKMTopCleanCrvOperator* VKMHWBCreateTopCleanCrvOperator(VKMGeoFactory* factory,
                                                               VKMTopData* data,
                                                               const VKMBody* body) {
  return factory && body ? new VKMTopCleanCrvOperator(*factory, data, *body) : nullptr;
}
