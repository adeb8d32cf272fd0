#pragma once

#include <vector>

#include "VKMCldGeoCurveOnSupportOper.h"
#include "platform/math/VKMMathPoint.h"

struct VKMCldGeoCurveOnSupportOper::S_PointOnSupport {
  // What the user gives.
  VKMMathPoint userPoint;
  VKMMathVector viewDirection;
  bool isPassingThru = false;
  bool isTangentToAdjust = false;
  bool isTangentImposed = false;
  VKMMathVector tangent;  ///< Computed by a run unless it is imposed, like its norm.
  double tangentNorm = 0;
  bool isCurvatureImposed = false;
  VKMMathVector curvatureVector;
  double curvatureValue = 0;

  // Where it falls on the result.
  int smoothingIndex = 0;  ///< From 1, among the points to smooth.
  double parameter = 0;
  VKMMathPoint position;
  VKMMathVector curveTangent;

  // Where it falls on the support.
  bool isOnSupport = false;
  VKMMathPoint supportPoint;  ///< The user's point when it is off the support or passed through.
  VKMMathVector normal;       ///< Unit; zero off the support, and on scans and clouds.
};

namespace vkm::onsupport {

using UserPoint = VKMCldGeoCurveOnSupportOper::S_PointOnSupport;

/// The points and settings from which a curve on a support is built.
struct Sketch {
  std::vector<UserPoint> points;
  double tolerance2D = 0.1;
  double tolerance3D = 0.1;
  int maxDegree = 6;
  int maxArcs = 20;
  double sag = 0.2;
  double step = -1.0;  ///< None unless positive.
  bool isOnlyDriftedCurve = false;
  bool areTangentsAdjusted = true;
};

}  // namespace vkm::onsupport
