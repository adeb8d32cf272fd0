#pragma once

#include "platform/poly/IndexedMesh.h"

namespace vkm::holes {

/// Splits the patch's inner edges longer than `longest` at their middles, in rounds, where each
/// is the longest edge of both its triangles, until none is, the patch holds `mostPoints` points
/// or 64 rounds have passed. Points 0 to `loopSize - 1` are the loop's, whose
/// edges are never split; the shape stays the same.
IndexedMesh Refined(IndexedMesh patch, int loopSize, double longest, int mostPoints);

/// Moves each inner point towards the mean of its neighbours, in turns, so that the patch hangs
/// like a membrane from the loop, whose points stay.
IndexedMesh Faired(IndexedMesh patch, int loopSize);

}  // namespace vkm::holes
