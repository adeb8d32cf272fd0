/*
 * Turns the parameters recorded at a triangle's corners into one consistent set and blends them.
 * The constructor finds a period for each direction; Align uses the periods to undo seam jumps and
 * gives corners at a pole a value from the others. Interpolate runs Align first, takes the
 * weighted sum and wraps it back into the face's range. FaceCharts keeps one chart per face, so
 * the period search runs once.
 */
#include "toolbox/projection/FaceChart.h"

#include <algorithm>
#include <optional>

#include "platform/geometry/VKMSurface.h"
#include "platform/math/VKMTolerance.h"
#include "platform/topology/VKMFace.h"

namespace vkm {
namespace {

/// Where along the two sides of a range they are compared to tell a seam.
constexpr std::array kSeamSamples = {0.2, 0.5, 0.9};

/// Moves the corners that are not at a pole next to the first of them, and the others to their
/// mean.
void AlignDirection(std::span<FaceChart::Corner> corners, int direction, double period,
                    const std::array<bool, 3>& isPole) {
  // The first corner off a pole becomes a range of zero length to wrap the others around. With
  // period 1, an anchor at 0.05 turns 0.95 into -0.05, so that their mean is 0 and not 0.5.
  std::optional<VKMCrvLimits> anchor;
  double sum = 0.0;
  double weight = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (isPole[i]) continue;
    double& value = corners[i].param[direction];
    if (!anchor) anchor.emplace(value, value);
    value = anchor->Wrap(value, period);
    sum += corners[i].weight * value;
    weight += corners[i].weight;
  }
  // With every corner at a pole, or no weight off it, there is no mean to take; the pole values
  // stay and a division by zero is avoided.
  if (!(weight > 0)) return;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (isPole[i]) corners[i].param[direction] = sum / weight;
  }
}

}  // namespace

FaceChart::FaceChart(const VKMFace& face)
    : _surface(*face.GetSurface()),
      _range(face.GetParamBox()),
      _resolution(face.GetTolerance().GetResolution()),
      _periods{FindPeriod(0), FindPeriod(1)} {}

// A NURBS surface may close on itself without being periodic. Its range then serves as the period.
double FaceChart::FindPeriod(int direction) const {
  if (const double period = _surface.GetPeriod(direction); period > 0) return period;
  // The first argument runs across the tested direction, from 0 at one side of the range to 1 at
  // the other; the second runs along those sides.
  const auto pointAt = [&](double across, double along) {
    return _surface.EvalPoint(direction == 0 ? _range.At(across, along) : _range.At(along, across));
  };
  const bool isClosed = std::ranges::all_of(kSeamSamples, [&](double along) {
    return pointAt(0, along).DistanceTo(pointAt(1, along)) < _resolution;
  });
  return isClosed ? _range[direction].GetSpan() : 0.0;
}

void FaceChart::Align(std::span<Corner> corners) const {
  std::array<std::array<bool, 3>, 2> isPole{};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const SurfaceJet jet = _surface.Eval(corners[i].param);
    // Where the derivative, stretched over the whole range, stays below the resolution, the
    // parameter hardly moves the point and its recorded value means nothing.
    isPole[0][i] = jet.du.Norm() * _range[0].GetSpan() < _resolution;
    isPole[1][i] = jet.dv.Norm() * _range[1].GetSpan() < _resolution;
  }
  for (const int direction : {0, 1}) {
    AlignDirection(corners, direction, _periods[direction], isPole[direction]);
  }
}

VKMSurParam FaceChart::Inside(const VKMSurParam& param) const {
  return {_range[0].Wrap(param[0], _periods[0]), _range[1].Wrap(param[1], _periods[1])};
}

VKMSurParam FaceChart::Interpolate(std::span<Corner> corners) const {
  Align(corners);
  VKMSurParam mean;
  for (const int direction : {0, 1}) {
    // The sum is not divided by the weights, so they must add up to one.
    for (const Corner& corner : corners) mean[direction] += corner.weight * corner.param[direction];
  }
  // Aligned corners may lie outside the range, and their mean with them.
  return Inside(mean);
}

const FaceChart* FaceCharts::Of(const VKMFace* face) {
  // Null is never stored, so it falls through to the check below. Pointers handed out stay valid
  // as the map grows, since rehashing does not move its elements.
  if (const auto known = _charts.find(face); known != _charts.end()) return &known->second;
  if (!face || !face->GetSurface()) return nullptr;
  return &_charts.try_emplace(face, *face).first->second;
}

}  // namespace vkm
