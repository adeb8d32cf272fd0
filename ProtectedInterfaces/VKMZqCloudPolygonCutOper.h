#pragma once

#include <memory>

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMMathPlane;

namespace vkm {
struct PolygonCutAccess;
}

/// Cuts the active triangles of all meshes of a cloud body by a plane, into polylines of floats.
///
/// For each plane call `Run`, `InitGetResult`, then `GetResult` until it gives null. Segments are
/// chained through the mesh edge or vertex that they share. Ends that share none, on borders and
/// on seams where meshes, or triangles on points of their own, meet, are chained where they lie
/// within half the resolution of the body's factory (0.0005 model units at the default
/// resolution). A polyline starts only from a segment longer than that, so a mesh whose edges are
/// all shorter gives none. A closed polyline repeats its first point exactly at the end.
///
/// A vertex whose height over the plane is within what rounding of its coordinates explains lies
/// in the plane. A triangle that lies in the plane gives nothing of its own. An edge in the plane
/// gives one segment where its triangles lie on both sides, and none where they all lie on one side
/// (the surface only touches the plane); border edges of meshes that lie on one another count as
/// one edge. The rim of a patch of triangles lying in the plane is the section, except where the
/// surface crosses the plane through the patch: then only the shorter of the rim's two sides, the
/// one along triangles below and the one along triangles above, is kept. Of two sides that only
/// rounding tells apart, the one below (opposite the plane's normal) is kept, so a plane of the
/// other sense may keep the other. Where the section crosses itself at a vertex, each polyline goes
/// straight on across it. So a closed mesh cut through vertices and along edges gives closed
/// polylines, the same ones whatever the order, winding and numbering of its triangles. The cut
/// and the chaining are done in double precision; `GetResult` hands out floats.
class VKM_EXPORT VKMZqCloudPolygonCutOper {
public:
  /// Borrows the meshes that the body has now; null stands for none.
  explicit VKMZqCloudPolygonCutOper(const VKMCldBody* body);
  VKMZqCloudPolygonCutOper(const VKMZqCloudPolygonCutOper& other);
  VKMZqCloudPolygonCutOper& operator=(const VKMZqCloudPolygonCutOper& other);
  ~VKMZqCloudPolygonCutOper();

  /// Null is ignored. A plane that is not valid (`VKMMathPlane::IsValid`) cuts nothing. Exhausted
  /// memory raises a `VKMCloudOperError` and leaves no segment.
  void Run(const VKMMathPlane* plane);

  /// Starts, or restarts, the extraction. Leaving it out after a `Run` that cut something is a
  /// programming error, which ends the program in `GetResult`.
  void InitGetResult();

  /// The next polyline, three floats for each of `count` points, or null and 0. The operator owns
  /// the array, which lasts until the next call.
  float* GetResult(int& count);

  /// The same, with the point numbers of the two ends of the mesh edge that each point lies on; a
  /// point on a vertex names it twice. The two arrays come in null or from the last call, and are
  /// replaced: free them with `delete[]`. They are null when there is no polyline.
  float* GetResult(int& count, int*& oIdxNeighVtx1, int*& oIdxNeighVtx2);

private:
  friend struct vkm::PolygonCutAccess;  // the library's own walk in double precision
  struct State;
  std::unique_ptr<State> _state;
};
