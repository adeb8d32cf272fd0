#pragma once

/// How a morphing spreads its displacements. Callers exchange the values.
enum VKMFDFPropagationType : int {
  VKMFDFSmoothPropagation = 0,  ///< Rounded at the targets. Any unknown value means this too.
  VKMFDFLinearPropagation = 1,  ///< Pointed at the targets.
};
