#pragma once

#include "platform/base/VKMBaseUnknown.h"
#include "platform/meshops/offset/VKMFuzError.h"
#include "platform/meshops/offset/VKMHWBProgressBar.h"
#include "platform/poly/VKMIPolyMesh.h"

class VKMCldPolygon;

/// Offsets a cloud mesh on a grid of voxels, to within about one voxel. The input may be open or
/// non-manifold, and its inactive triangles take part.
class VKM_EXPORT VKMCldRoughOffsetOper : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMCldRoughOffsetOper, VKMBaseUnknown)

  /// Keeps both meshes alive. Either may be null, which makes the run fail.
  VKMCldRoughOffsetOper(VKMCldPolygon* input, VKMCldPolygon* output);

  /// A negative size swaps outside and inside.
  void SetOffsetSize(double size) { _offsetSize = size; }
  /// Must be set, to `GetVoxelMinSize` or more.
  void SetVoxelSize(double size) { _voxelSize = size; }
  /// Not owned; may be null.
  void SetProgressBar(VKMHWBProgressBar* bar) { _progressBar = bar; }

  /// Replaces the contents of the output mesh; the input keeps its winding. Mode 0 gives both
  /// sides, wound away from the input; 1 the side the input faces and 2 the other, wound the way
  /// the input faces. A closed piece faces out of the matter it bounds (outwards, or into a
  /// cavity), whatever the winding or the order of its triangles; an open piece the way the
  /// triangles that hold the larger part of its area are wound (its lowest-numbered triangle at a
  /// tie). Modes 1 and 2 refuse a mesh that cannot be oriented, as a Moebius band cannot. Answers
  /// whether the error is 0.
  unsigned char Run(int mode);
  /// 1 for a refused voxel size, 2 for a point or an offset size that is not finite or for one side
  /// of a mesh that cannot be oriented, 4 for a missing mesh, 5 for an empty result.
  VKMFuzError::ErrorCode GetError() const { return _error; }

  /// A 256th and a 2048th of the longest side of the input's box grown by the offset. Without the
  /// meshes both are the offset size / (2 sqrt 3).
  double GetVoxelAdvisedSize() const;
  double GetVoxelMinSize() const;

private:
  double _GetVoxelSize(int level) const;
  VKMFuzError::ErrorCode Offset(int mode) const;

  VKMCldPolygon* _outputCell;
  VKMRef<VKMIPolyMesh> _input;
  VKMRef<VKMIPolyMesh> _output;
  double _offsetSize = 0.0;
  double _voxelSize = 0.0;
  VKMFuzError::ErrorCode _error = VKMFuzError::NoError;
  VKMHWBProgressBar* _progressBar = nullptr;
};
