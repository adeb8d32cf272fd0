#pragma once

/// Why a mesh offset failed.
struct VKMFuzError {
  enum ErrorCode {
    NoError = 0,
    VoxelSizeRefused = 1,  ///< It is not positive, or finer than level 15.
    InvalidInput = 2,      ///< The offset, or a corner of a triangle, is not finite; or one
                           ///< side is asked of a mesh that cannot be oriented.
    OutOfMemory = 3,
    MissingMesh = 4,
    EmptyResult = 5  ///< For callers that need a surface: to the offset this is a success.
  };
};
