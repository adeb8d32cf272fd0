#include "curves/WireGauge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/VKMError.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/math/BoxTree.h"
#include "platform/modeler/tessellation/VKMCurveTessellator.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"

namespace vkm {
namespace {

/// Enough for a wire that folds on itself; past it the wire is refused.
constexpr double kMostWirePoints = 1 << 18;
/// The polyline strays from the edge by at most this share of its spacing, so that a point of the
/// edge lies within about half the spacing of the polyline's points.
constexpr double kSagShare = 0.125;

/// Points of the edge no more than `spacing` apart.
std::optional<std::vector<VKMMathPoint>> Sampled(const VKMEdge& edge, double spacing) {
  const double length = edge.CalcLength();
  if (!(length / spacing <= kMostWirePoints)) return std::nullopt;
  VKMCurveTessellator tessellator(kSagShare * spacing);
  tessellator.SetStep(spacing);
  const VKMCurve* curve = edge.GetCurve();
  tessellator.AddCurve(curve, edge.GetLimits());
  tessellator.Run();
  int count = 0;
  const double* xyz = nullptr;
  tessellator.GetCurve(curve, count, xyz);
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < count; ++i) {
    points.emplace_back(xyz + 3 * i);
    if (!points.back().IsFinite()) return std::nullopt;
  }
  if (points.empty()) return std::nullopt;
  return points;
}

/// The segments between consecutive points of each polyline, and a lone point as itself.
BoxTree PolylineTree(std::span<const std::vector<VKMMathPoint>> polylines) {
  std::vector<VKMMathPoint> points;
  std::vector<BoxTree::Element> segments;
  for (const std::vector<VKMMathPoint>& polyline : polylines) {
    const int first = static_cast<int>(points.size());
    points.insert(points.end(), polyline.begin(), polyline.end());
    const int last = static_cast<int>(points.size()) - 1;
    if (first == last) segments.push_back({first, {first, first, first}, 1});
    for (int i = first; i < last; ++i) segments.push_back({i, {i, i + 1, i + 1}, 2});
  }
  return BoxTree(std::move(points), segments);
}

double DistanceTo(const BoxTree& tree, const VKMMathPoint& point) {
  const auto hit = tree.Nearest(point);
  return hit ? std::sqrt(hit->squareDistance) : VKMMathInfinite;
}

/// Between two samples a wire on a curved surface bends away from their chord: by less than this
/// share of the chord up to a turn of 90 degrees.
constexpr double kChordBend = 0.25;

/// From the polyline of the samples, less the bend that its nearest chord allows.
double StrayFrom(const BoxTree& tree, std::span<const VKMMathPoint> samples,
                 const VKMMathPoint& point) {
  const auto hit = tree.Nearest(point);
  if (!hit) return VKMMathInfinite;
  const std::size_t first = hit->number;
  const double chord =
      first + 1 < samples.size() ? samples[first].DistanceTo(samples[first + 1]) : 0;
  return std::max(0.0, std::sqrt(hit->squareDistance) - kChordBend * chord);
}

}  // namespace

std::optional<double> WireDeviation(const VKMBody& wire, std::span<const VKMMathPoint> samples,
                                    double spacing, const DistanceToSurface& toSurface,
                                    bool isFollowing) {
  if (!(spacing > 0) || samples.empty()) return std::nullopt;
  std::vector<std::vector<VKMMathPoint>> edgePoints;
  try {
    for (const VKMEdge* edge : wire.GetAllEdges()) {
      auto sampled = Sampled(*edge, spacing);
      if (!sampled) return std::nullopt;
      edgePoints.push_back(std::move(*sampled));
    }
  } catch (const VKMError&) {
    return std::nullopt;
  }
  if (edgePoints.empty()) return std::nullopt;
  // Between two measured points the distance to anything changes by at most half their spacing.
  double largest = 0;
  const std::vector<VKMMathPoint> fittedPoints(samples.begin(), samples.end());
  const BoxTree fitted = PolylineTree({&fittedPoints, 1});
  for (const std::vector<VKMMathPoint>& points : edgePoints) {
    for (const VKMMathPoint& point : points) {
      if (isFollowing) largest = std::max(largest, StrayFrom(fitted, samples, point));
      if (!toSurface) continue;
      const auto distance = toSurface(point);
      if (!distance) return std::nullopt;
      largest = std::max(largest, *distance);
    }
  }
  const BoxTree made = PolylineTree(edgePoints);
  for (const VKMMathPoint& sample : samples) largest = std::max(largest, DistanceTo(made, sample));
  return largest + spacing / 2;
}

std::optional<std::vector<VKMMathPoint>> WirePoints(const VKMBody& wire, double spacing) {
  if (!(spacing > 0)) return std::nullopt;
  std::vector<VKMMathPoint> points;
  try {
    for (const VKMEdge* edge : wire.GetAllEdges()) {
      const auto sampled = Sampled(*edge, spacing);
      if (!sampled) return std::nullopt;
      points.insert(points.end(), sampled->begin(), sampled->end());
    }
  } catch (const VKMError&) {
    return std::nullopt;
  }
  return points;
}

}  // namespace vkm
