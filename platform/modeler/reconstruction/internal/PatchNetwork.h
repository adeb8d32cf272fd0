#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/VKMMap.h"
#include "platform/modeler/reconstruction/internal/BorderCurves.h"
#include "platform/poly/IndexedMesh.h"
#include "platform/poly/VKMPolyBody.h"

class VKMBody;

namespace vkm {

/// The exact surfaces, curves and corners of a polyhedral body's patches, which count from 0.
/// Each curve and corner is computed once, so that neighbours agree on it.
class PatchNetwork {
public:
  /// `keptBodies` has an entry for each patch: null, or a body whose face stands for it. The other
  /// patches take over its edges. Free-form patches aim at `freeFormTolerance`, or at a
  /// thousandth of their size if that is less.
  PatchNetwork(VKMGeoFactory& factory, const VKMPolyBody& body, const VKMMapOfPtrToPtr& formsByFace,
               const std::vector<VKMBody*>& keptBodies, double freeFormTolerance);

  /// A new body of one face, which faces as the patch's mesh does; null when that fails.
  VKMBody* BuildPatch(int index);

private:
  /// An edge of a patch, and whether the patch is on its left.
  struct Use {
    const VKMPolyEdge* edge;
    bool isForward;
  };
  struct Patch {
    IndexedMesh mesh;
    std::vector<Use> uses;
    std::optional<Support> support;
  };

  void AdoptEdges(const Patch& patch, const VKMBody& keptBody);
  void AddSupportsOf(const VKMPolyEdge& edge, std::vector<const Support*>& supports) const;
  const VKMMathPoint& CornerAt(const VKMPolyVertex& vertex);
  const BorderPath& PathOf(const VKMPolyEdge& edge);
  std::vector<BorderPath> LoopsOf(const Patch& patch);

  VKMGeoFactory& _factory;
  std::vector<Patch> _patches;
  std::unordered_map<const VKMPolyFace*, int> _patchOfFace;
  std::unordered_map<const VKMPolyVertex*, VKMMathPoint> _corners;
  std::unordered_map<const VKMPolyEdge*, BorderPath> _paths;  // from start to end
};

}  // namespace vkm
