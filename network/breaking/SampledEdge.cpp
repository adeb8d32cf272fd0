/*
 * Turns an edge into a polyline with its box and length, and measures against the curve itself on
 * demand. `Of` samples once, and a second time when the length found shows the error to be too
 * coarse. The distance and length helpers are built on first use and then kept, each over the
 * sampled limits or one segment's parameters.
 */
#include "network/breaking/SampledEdge.h"

#include <memory>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/topology/VKMEdge.h"

namespace vkm::breaking {
namespace {

constexpr int kLeastPoints = 5;
constexpr double kErrorShareOfShortEdge = 0.1;

}  // namespace

std::optional<SampledEdge> SampledEdge::Of(const VKMCldEdgeFaceServices& services,
                                           const VKMEdge* edge, double chordalError) {
  const VKMCurve* curve = services.ExtractCurve(edge);
  if (!curve) return std::nullopt;
  SampledEdge sampled(*curve);
  if (!sampled.Sample(services, edge->GetLimits(), chordalError)) return std::nullopt;
  const double length = sampled._length;
  // With an error of 0.05, an edge 0.08 long is below 0.1 and is sampled again at 0.008, which
  // `ChordalError` then reports. A zero length keeps the first polyline, as a tenth of it would be
  // no error at all.
  if (length > 0 && length < 2 * chordalError &&
      !sampled.Sample(services, edge->GetLimits(), kErrorShareOfShortEdge * length)) {
    return std::nullopt;
  }
  return sampled;
}

bool SampledEdge::Sample(const VKMCldEdgeFaceServices& services, const VKMCrvLimits& limits,
                         double chordalError) {
  int count = 0;
  VKMMathPoint* positions = nullptr;
  VKMCrvParam* parameters = nullptr;
  _box = {};
  services.DiscretiseCurveChordalError(_curve, &limits, chordalError, count, positions, parameters,
                                       _box, _length, kLeastPoints);
  // Owned before the null test, so that one array is freed even when the other is missing.
  const std::unique_ptr<VKMMathPoint[]> ownedPositions(positions);
  const std::unique_ptr<VKMCrvParam[]> ownedParameters(parameters);
  if (!positions || !parameters) return false;
  _chordalError = chordalError;
  _points.clear();
  for (int i = 0; i < count; ++i) _points.push_back({parameters[i], positions[i]});
  _pieces.resize(SegmentCount());
  return true;
}

const CurveDistance& SampledEdge::Whole() const {
  if (!_whole) _whole.emplace(*_curve, Limits());
  return *_whole;
}

const CurveLength& SampledEdge::Lengths() const {
  if (!_lengths) _lengths.emplace(*_curve, Limits());
  return *_lengths;
}

const CurveDistance& SampledEdge::Piece(int segment) const {
  std::optional<CurveDistance>& piece = _pieces[segment];
  if (!piece) {
    piece.emplace(*_curve,
                  VKMCrvLimits(_points[segment].parameter, _points[segment + 1].parameter));
  }
  return *piece;
}

}  // namespace vkm::breaking
