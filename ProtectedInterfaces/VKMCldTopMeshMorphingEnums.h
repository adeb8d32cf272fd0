#pragma once

/// The status codes of `VKMCldTopMeshMorphingOper`.
class VKMCldTopMeshMorphingEnums {
public:
  enum ErrorCode : int {
    NoError = 0,
    NoBody = 2,
    /// There are several limits, or the one is null, or neither a cloud body nor a wire body.
    BadLimit = 3,
    /// The deformation cannot be defined, computed or applied.
    DeformationFailed = 6,
    /// The limit gives no polyline on the mesh.
    TrimmingFailed = 7,
    /// No target projects on the mesh clear of the limit, the limit separates two, or two ask
    /// different things of one place.
    BadTargets = 8,
    /// The body has no mesh, or several.
    NotOneMesh = 9,
    /// There are more than 2000 target points.
    TooManyTargets = 10,
  };
};
