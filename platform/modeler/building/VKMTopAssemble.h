#pragma once

#include "platform/modeler/building/BodyOperator.h"
#include "platform/topology/TopologyLists.h"

/// Joins the wires, and sews the skins, of several bodies into a new body, also from one input.
///
/// **Wires** are joined where their ends lie within the resolution, whichever way each runs, into
/// one wire for each chain, with one vertex at each joint. A chain stops where three ends meet, and
/// keeps the direction of its first input.
///
/// **Skins** are sewn along free edges of different faces that agree from end to end within the
/// tolerance, into one shell for each connected piece, whose senses agree with its first face's.
/// Their cells are always new, on the same surfaces. The edge curve of a sewn edge gathers exactly
/// two p-curves: each face's own border, brought to one parameter.
///
/// Lumps and lone vertices join the result as they are. Polyhedral skins raise a `VKMError`.
class VKM_EXPORT VKMTopAssemble final : public vkm::BodyOperator {
public:
  /// What the wires of the result are made of.
  enum class Edges { OfInputs, New };

  VKMTopAssemble(VKMGeoFactory& factory, VKMTopData* data, const VKMListPtrVKMBody& bodies,
                 Edges edges)
      : BodyOperator(&factory, data), _bodies(bodies), _edges(edges) {}

  /// The tolerance of sewing. It is at least the resolution, and counts for at most half the
  /// length of an edge.
  void SetTolerance(double tolerance) { _tolerance = tolerance; }

private:
  VKMBody* Build() override;

  VKMListPtrVKMBody _bodies;
  Edges _edges;
  double _tolerance = 0;
};

/// The result holds the very edges of the input wires, and binds them to the shared vertices: the
/// inputs change, and are meant to be removed. Null bodies are skipped.
VKM_EXPORT VKMTopAssemble* VKMPGMCreateTopAssemble(VKMGeoFactory* factory, VKMTopData* data,
                                                   const VKMListPtrVKMBody& bodies);

/// The result has new cells on the same geometry, and the inputs never change.
VKM_EXPORT VKMTopAssemble* VKMPGMCreateNewTopAssemble(VKMGeoFactory* factory, VKMTopData* data,
                                                      const VKMListPtrVKMBody& bodies);
