#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/geometry/plain/NurbsCurveData.h"

namespace vkm {

/// What a smoothed curve meets exactly at one of its points.
struct PointConstraint {
  struct Curvature {
    VKMMathVector towards;  ///< Its part across the curve counts; zero leaves the side free.
    double value;
  };

  bool position = false;
  VKMMathVector tangent;  ///< Unit, in the order of the points; zero when free.
  double speedRatio = 1;  ///< With only two points, the derivative's length over the chord speed.
  std::optional<Curvature> curvature;
};

struct SmoothingRequest {
  std::vector<VKMMathPoint> points;
  std::vector<double> parameters;              ///< Imposed, one for each point; or none.
  std::map<int, PointConstraint> constraints;  ///< By point, from 0.
  double tolerance = 0;
  int maxDegree = 5;
  int maxArcs = 64;
  int continuity = 2;
  /// The polyline through the points is the shape itself, as a section or a sampled curve is: the
  /// curve is also held to it, and measured against it, between the points.
  bool holdsToPolyline = false;
};

struct SmoothedCurve {
  NurbsCurveData curve;
  std::vector<double> parameters;  ///< Of each point.
  std::vector<double> deviations;  ///< From each point to the curve at its parameter.
  /// When the request holds to the polyline, the farthest that the curve strays from it between two
  /// consecutive points, as sampled; with the deviations of the points it bounds the distance
  /// between curve and polyline. 0 otherwise.
  double largestGapDeviation = 0;
  int largestGapStart = 0;  ///< The point, from 0, after which that gap lies.
};

/// The computation behind `VKMIPGMBtoSmoothingOper`, which tells when there is no result.
VKM_EXPORT std::optional<SmoothedCurve> SmoothPoints(const SmoothingRequest& request);

}  // namespace vkm
