#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/topology/TopologyLists.h"

class VKMCldPolygon;
class VKMGeoFactory;
class VKMTopData;

/// Finds the region of a mesh that each of some wires marks out. The mesh is not changed, and only
/// its active triangles count. Mesh and bodies must outlive the run.
///
/// A wire is projected on the mesh and followed as an unbroken *strip* of triangles, which goes
/// round holes. The region of an open wire is its strip. That of a closed wire also has the side
/// with the smaller box: the one whose vertices' box along their own principal axes
/// (`DiagonalAlongPrincipalAxes`) has the shorter diagonal, so that neither the way the wire runs
/// nor a turn, move or renumbering of the mesh changes it. Of two sides whose diagonals agree to a
/// billionth, the one of less area is taken; of two alike in area too, as the halves of a symmetric
/// shape, neither, and the region is the strip. It is empty when the wire parts nothing, as round a
/// handle. Pieces of the mesh that share no edge are treated apart.
class VKM_EXPORT VKMPGMSttSegmMeshFromCurvesNetwork {
public:
  /// Each body holds one wire.
  VKMPGMSttSegmMeshFromCurvesNetwork(const VKMCldPolygon& mesh, const VKMListPtrVKMBody& bodies)
      : _mesh(mesh), _bodies(bodies) {}

  /// These settings have no effect.
  void SetMode(int mode) { _mode = mode; }
  void SetOptions(int first, int second) { _options = {first, second}; }

  /// 0 when done. 1, with no region, for a mesh without active triangles, a body without a wire,
  /// an edge without a finite curve, or a wire that strays farther from the mesh than the diagonal
  /// of the mesh's box.
  int Run();

  /// The rising vertex or triangle numbers of the region of a body, from 1. Empty out of range.
  VKMRawCollint GetVertices(int body) const;
  VKMRawCollint GetTriangles(int body) const;

private:
  struct Region {
    VKMRawCollint vertices;
    VKMRawCollint triangles;
  };

  bool HasRegion(int body) const { return body >= 1 && body <= std::ssize(_regions); }

  const VKMCldPolygon& _mesh;
  VKMListPtrVKMBody _bodies;
  int _mode = 0;
  std::array<int, 2> _options{};
  std::vector<Region> _regions;
};

/// A new operator, which the caller deletes; null without a factory or a mesh.
inline VKMPGMSttSegmMeshFromCurvesNetwork* VKMPGMCreateSttSegmMeshFromCurvesNetwork(
    const VKMGeoFactory* factory, const VKMTopData*, const VKMCldPolygon* mesh,
    const VKMListPtrVKMBody& bodies) {
  return factory && mesh ? new VKMPGMSttSegmMeshFromCurvesNetwork(*mesh, bodies) : nullptr;
}
