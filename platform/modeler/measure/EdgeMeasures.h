#pragma once

// Lengths and ends of edges and wires.

#include "platform/modeler/measure/VKMIPGMMassProperties1D.h"
#include "platform/topology/operators/VKMTopOperator.h"

class VKMEdge;
class VKMVertex;
class VKMWire;

/// Lengths along an edge, in a new operator that the caller releases or deletes. Null for an edge
/// that is null or has no curve.
VKM_EXPORT VKMIPGMMassProperties1D* VKMDynCreateMassProperties1DOnEdge(const VKMTopData* data,
                                                                       const VKMEdge* edge);

/// The length along a wire from one vertex to another. A vertex that is not the wire's is projected
/// onto it. On a closed wire the length runs in the wire's direction.
class VKM_EXPORT VKMLengthFromBodyOnWire final : public VKMTopOperator {
public:
  VKMLengthFromBodyOnWire(VKMGeoFactory& factory, VKMTopData* data, const VKMVertex& origin,
                          const VKMVertex& target, const VKMWire& wire)
      : VKMTopOperator(&factory, data), _origin(&origin), _target(&target), _wire(&wire) {}

  /// Answers 0. Raises a `VKMError` for a wire without edges, or with one that has no curve.
  int Run() override;

  /// Never negative; 0 before a run.
  double GetLength() const { return _length; }

private:
  const VKMVertex* _origin;
  const VKMVertex* _target;
  const VKMWire* _wire;
  double _length = 0;
};

/// Evaluates the ends of edges. An edge without a curve raises a `VKMError`.
class VKM_EXPORT VKMTopMathEvalToolKit final {
public:
  struct End {
    VKMMathPoint point;
    /// Unit, in the edge's own direction; zero on an edge of no length.
    VKMMathVector tangent;
  };

  End EvalStart(const VKMEdge& edge) const;
  End EvalEnd(const VKMEdge& edge) const;
};

/// A new toolkit, which the caller deletes; null for a null factory.
inline VKMTopMathEvalToolKit* VKMPGMCreateTopMathEvalToolKit(const VKMGeoFactory* factory,
                                                             const VKMSoftwareConfiguration*) {
  return factory ? new VKMTopMathEvalToolKit : nullptr;
}
