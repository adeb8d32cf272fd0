#pragma once

#include <memory>

#include "platform/meshops/offset/VKMFuzError.h"
#include "platform/poly/VKMIPolyMesh.h"

class VKMHWBProgressBar;
class VKMSoftwareConfiguration;
class VKMTolerance;

/// The surface at a distance from a mesh, contoured in a narrow band of voxels. The mesh may be
/// open or non-manifold; its triangles without area are ignored. The side of a point is that of
/// the nearest triangle, so one side alone is open where the mesh crosses itself.
///
/// With D the longest side of the box that holds the input's finite vertices along their
/// principal axes (`SidesAlongPrincipalAxes`, which picks the axes of a cube or a square plate by
/// the box of least volume), grown by the offset on every side, level L has the voxel size
/// D / 2^(L - 4), whatever the mesh's pose. On a part that lies along the world's axes D is the
/// longest side of its box there. Level 15 is the finest that runs.
///
/// Both sides of an open mesh meet round its border, unless the offset is under one voxel: they
/// then end apart, within a voxel of the border.
class VKM_EXPORT VKMPolyMeshOffset {
public:
  static constexpr int kFinestLevel = 15;

  /// The meshes must outlive the operator, and may be one.
  VKMPolyMeshOffset(const VKMIPolyMesh& input, VKMIPolyMesh& output, double offset,
                    double voxelSize);

  /// The lowest level whose voxels are no larger than these; 16 for anything finer than level 15,
  /// and for a size that is not positive.
  HRESULT GetLevel(int& level) const;
  /// Fails, and leaves `size` as it is, when the size is not positive and finite.
  HRESULT GetVoxelSize(double& size) const;

  /// Which side a one-sided offset takes: that of the normals, or the other. A negative offset
  /// swaps them. The second flag has no effect. A closed piece's normals face out of the matter it
  /// bounds (outwards, or into a cavity), whatever the winding or the order of its triangles; an
  /// open piece's follow the winding of the triangles that hold the larger part of its area (of
  /// its lowest-numbered triangle at a tie). The input itself is never turned. One side of a mesh
  /// that cannot be oriented, as a Moebius band cannot, is refused as invalid input.
  void SetSide(bool isAlongNormals, bool /*flag*/ = false) { _isAlongNormals = isAlongNormals; }
  /// One side alone is wound the way those normals face; both together, the default, away from
  /// the input.
  void SetOneSided(bool isOneSided) { _isOneSided = isOneSided; }
  /// Not owned; may be null.
  void SetProgressBar(VKMHWBProgressBar* bar) { _progressBar = bar; }

  /// Replaces the contents of the output mesh, by nothing if there is no such surface. A failure is
  /// negative and leaves an error.
  HRESULT Run();
  VKMFuzError::ErrorCode GetError() const { return _error; }

private:
  VKMFuzError::ErrorCode Compute();

  const VKMIPolyMesh& _input;
  VKMIPolyMesh& _output;
  double _offset;
  double _voxelSize;
  bool _isAlongNormals = true;
  bool _isOneSided = false;
  VKMHWBProgressBar* _progressBar = nullptr;
  VKMFuzError::ErrorCode _error = VKMFuzError::NoError;
};

/// With a voxel size, or with a level. Configuration and tolerance have no effect.
VKM_EXPORT std::unique_ptr<VKMPolyMeshOffset> VKMCreateVKMPolyMeshOffset(
    VKMSoftwareConfiguration* configuration, const VKMTolerance& tolerance,
    const VKMIPolyMesh& input, VKMIPolyMesh& output, double offset, double voxelSize);
VKM_EXPORT std::unique_ptr<VKMPolyMeshOffset> VKMCreateVKMPolyMeshOffset(
    VKMSoftwareConfiguration* configuration, const VKMTolerance& tolerance,
    const VKMIPolyMesh& input, VKMIPolyMesh& output, double offset, int level);
