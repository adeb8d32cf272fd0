#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMMap.h"
#include "platform/base/VKMRef.h"
#include "platform/poly/VKMIPolyMesh.h"
#include "platform/poly/VKMPolyBody.h"

class VKMGeoFactory;
class VKMPolyIntegerSetPartition;
class VKMPolySegmentLayer;
class VKMTopData;

/// Makes a polyhedral body with one face for each subset of a mesh's triangles, in subset order.
///
/// Its edges are the chains of mesh edges between two faces or along a border, and its vertices lie
/// where chains meet; a closed chain has one. Each face has a mesh of its own, in oriented corner
/// order. Triangles of no subset are left out, and one of several subsets goes to the first. A
/// subset without a valid triangle gives no face.
class VKM_EXPORT VKMBuildPolyBodyFromSegm {
public:
  /// Holds a reference on the mesh. Factory and topological data may be null.
  VKMBuildPolyBodyFromSegm(VKMGeoFactory* factory, VKMTopData* data, VKMIPolyMesh* mesh);

  /// Both must last until the run. Without a layer every form is of kind 0.
  void SetPartition(const VKMPolyIntegerSetPartition* partition, const VKMPolySegmentLayer* layer) {
    _partition = partition;
    _layer = layer;
  }
  /// When on, each connected piece of a subset is a face of its own. It starts off.
  void SetTrimFillets(int isOn) { _splitsPieces = isOn != 0; }
  /// When off, the values of the face map are null. It starts on.
  void AttachCanonicSurfaces(int isOn) { _attachesForms = isOn != 0; }

  /// Answers 0 when there is a result. A null mesh or an empty partition gives none.
  int Run();

  /// The caller releases the body and deletes the map; both are null without a result. The map
  /// leads from each `VKMPolyFace` to its `VKMPolyGeometricForm`, which lives as long as the body.
  void GetResult(VKMPolyBody*& body, VKMMapOfPtrToPtr*& formsByFace) const;

  /// For each subset, the numbers of the faces that it became.
  void GetMapOldToNewPatches(int& subsetCount, std::vector<VKMRawCollint>& facesBySubset) const;

private:
  VKMRef<VKMIPolyMesh> _mesh;
  const VKMPolyIntegerSetPartition* _partition = nullptr;
  const VKMPolySegmentLayer* _layer = nullptr;
  bool _splitsPieces = false;
  bool _attachesForms = true;
  VKMRef<VKMPolyBody> _body;
  VKMMapOfPtrToPtr _formsByFace;
  std::vector<VKMRawCollint> _facesBySubset;
};
