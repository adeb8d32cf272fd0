#pragma once

#include "platform/base/VKMExport.h"

class VKMCldPolygon;
class VKMCurve;
class VKMEdge;
class VKMFace;
class VKMGeoFactory;

namespace vkm::network {

/// A curve whose point at a parameter of an edge is the unit normal of the support there.
struct Ribbon {
  static constexpr int kMissingInput = 1;
  static constexpr int kNoCurve = 3;
  static constexpr int kSmoothingFailed = 101;
  static constexpr double kNoAngle = 1e30;

  int status = 0;
  VKMCurve* curve = nullptr;   ///< New, and the caller's to remove.
  double maxAngle = kNoAngle;  ///< Degrees, between the curve and the normals sampled.
  double meanAngle = kNoAngle;
};

/// Smooths the normals of `face` along the edge, or without one those of the mesh, made
/// perpendicular to the edge. The mesh is needed in both cases.
VKM_EXPORT Ribbon ComputeRubanOnEdge(VKMGeoFactory* factory, VKMCldPolygon* mesh,
                                     const VKMEdge* edge, const VKMFace* face, double tolerance,
                                     int maxDegree, int maxArcs);

}  // namespace vkm::network
