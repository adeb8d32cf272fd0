#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMMap.h"
#include "platform/cloud/VKMCldGenEntity.h"
#include "platform/model/VKMTopData.h"
#include "platform/poly/VKMPolyBody.h"

class VKMCldBody;
class VKMCldSubPolygon;

/// Turns a segmented cloud body into a polyhedral body with one face for each segment, and tells
/// how the segments meet. A copy keeps the same result until either is built again.
class VKM_EXPORT VKMCldPolyBodyBuilder {
public:
  VKMCldPolyBodyBuilder();
  VKMCldPolyBodyBuilder(const VKMCldPolyBodyBuilder&) = default;
  VKMCldPolyBodyBuilder& operator=(const VKMCldPolyBodyBuilder&) = default;
  virtual ~VKMCldPolyBodyBuilder();

  /// A null body or a failure leaves the builder empty. **Segments are known to the queries only
  /// when every one of them has given exactly one face.**
  void BuildPolyBody(VKMCldBody* body);

  /// Appends six floats, two points, for each step of each edge. `vertices` becomes a new array of
  /// three floats for each vertex, to free with `delete[]`, unless their count is 0. An empty
  /// builder writes nothing.
  void AnalysePolyBody(VKMRawCollfloat& edgeSteps, int& vertexCount, float*& vertices) const;

  /// Replaces the list by the segments next to this one, each once for every edge that they share.
  void GetNeighbours(VKMCldSubPolygon* segment, VKMListPtrVKMCldCell& neighbours) const;
  /// The number of the segment's face, from 1, or -1.
  int GetNumFace(VKMCldSubPolygon* segment) const;

private:
  void CleanPolyBody();
  VKMCldSubPolygon* SegmentOf(const VKMPolyFace* face) const;

  VKMTopData _data;
  VKMRef<VKMPolyBody> _body;
  VKMMapOfPtrToPtr _segmentsByFace;
};
