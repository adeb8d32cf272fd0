#pragma once

#include "platform/base/VKMExport.h"

class VKMPolyBody;

/// Tells whether a polyhedral body is fit to become a B-rep body.
class VKM_EXPORT VKMPolyBodyToVKMBodyChecker {
public:
  /// Answers 0 for a sound body, and otherwise 1. The findings replace the body's two diagnoses.
  ///
  /// Every test is exact, so small and thin triangles are no defect, and neither is an open border.
  /// Only these codes are raised, once for each segment, triangle, side or pair at fault:
  /// - `kEdgeDegenerateBars`, `kFaceDegenerateTriangles`: no length or area, or not finite.
  /// - `kEdgeSelfIntersecting`, `kFaceSelfIntersecting`: two elements of one edge, or of one face,
  ///   have more in common than a corner or a side. Corners are compared by position.
  /// - `kFaceNonManifoldSurface`: a side of three or more triangles.
  /// - `kFaceNonConsistentOrientation`: a side that its two triangles run the same way.
  /// - `kFaceDuplicateTriangles`: a triangle on the vertices of an earlier one.
  static int Check(VKMPolyBody& body);
};
