#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/topology/TopologyLists.h"

class VKMCldPolygon;
class VKMGeoFactory;
class VKMTopData;

/// Reads the regions that a network of curves marks out on a mesh.
class VKM_EXPORT VKMCldNetworkOperServices {
public:
  /// The region of the mesh that each wire body marks out: the strip of triangles under the wire
  /// and, for a closed one, the side with the smaller box, measured along the side's own principal
  /// axes so that a turn of the mesh does not change it; of sides alike in box and area, neither.
  /// The mesh is not changed.
  ///
  /// Both outputs become new arrays, to free with `delete[]`. Entry i holds the rising numbers for
  /// curve i, from 1, and entry 0 is empty. For a null argument, an empty list or a failure the
  /// answer is 0 and both are null. The flag does not change the regions.
  static unsigned char MeshSegmentation(VKMGeoFactory* factory, VKMTopData* data,
                                        VKMCldPolygon* mesh, VKMListPtrVKMBody& curves,
                                        const unsigned char& flag, VKMRawCollint*& vertices,
                                        VKMRawCollint*& triangles);
};
