/*
 * Cuts a limited surface into nearly flat cells and finds how far it extends in a direction. The
 * constructor first splits the limits at the surface's breaks, then halves each patch until its
 * nine samples pass a flatness test or the depth runs out. The cells land in one sequence, and the
 * box hierarchy is built over it last, since it takes its boxes from the finished cells. Reach
 * then minimises locally in just those cells whose boxes could still beat the best point so far.
 * The surface is kept by pointer, so it must outlive the partition.
 */
#include "platform/geometry/internal/SurfacePartition.h"

#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

/// The turn of a tangent across a cell, in radians.
constexpr double kLargestTurn = 0.4;

/// The distance of a cell's parameter line from its cubic, over its length.
constexpr double kLargestDeviation = 2e-3;

/// Halvings of a patch in one direction. Only a fold needs them all.
constexpr int kMaxDepth = 7;

/// The samples see only part of the second derivatives.
constexpr double kBulgeMargin = 2;

/// How far the samples are from flat along a direction; 1 is the most that a cell may have.
double Roughness(const SurfaceSamples& samples, int direction) {
  // Sample i sits at step i / 3 in u and i % 3 in v, so a step in u moves the index by 3 and a
  // step in v by 1.
  const int along = direction == 0 ? 3 : 1;
  const int across = direction == 0 ? 1 : 3;
  double size = 0;
  for (const SurfaceJet& jet : samples.jets)
    for (const int d : {0, 1})
      size = std::max(size, Tangent(jet, d).Norm() * samples.range[d].GetSpan());
  constexpr double kVanishing = 1e-9;
  // A tangent shorter than this, as at a pole, has a direction made of rounding, and its angle
  // would force needless cuts.
  const double negligible = kVanishing * size + RoundingAt(samples.jets[0].point);

  double roughness = 0;
  for (int line = 0; line < 3; ++line) {
    const SurfaceJet& start = samples.jets[line * across];
    const SurfaceJet& middle = samples.jets[line * across + along];
    const SurfaceJet& end = samples.jets[line * across + 2 * along];
    // Both tangents are followed, because on a twisted surface the one across the line can turn
    // while the line itself stays straight.
    for (const int d : {0, 1}) {
      const auto turn = [&](const SurfaceJet& a, const SurfaceJet& b) {
        const double shorter = std::min(Tangent(a, d).Norm(), Tangent(b, d).Norm());
        if (shorter * samples.range[d].GetSpan() <= negligible) return 0.0;
        return Tangent(a, d).GetAngleTo(Tangent(b, d));
      };
      // Turns of 0.3 and 0.3 give 0.6 / 0.4 = 1.5, which is above 1 and asks for a cut.
      roughness = std::max(roughness, (turn(start, middle) + turn(middle, end)) / kLargestTurn);
    }
    // The cubic with these ends and end tangents passes its middle here; a middle sample far from
    // it shows shape that the ends miss.
    const VKMMathVector bend = Tangent(start, direction) - Tangent(end, direction);
    const VKMMathPoint cubic =
        Midpoint(start.point, end.point) + samples.range[direction].GetSpan() / 8 * bend;
    const double allowed = kLargestDeviation * start.point.DistanceTo(end.point) + negligible;
    if (allowed > 0) roughness = std::max(roughness, cubic.DistanceTo(middle.point) / allowed);
  }
  return roughness;
}

}  // namespace

SurfaceSamples::SurfaceSamples(const ParametricSurface& surface, const VKMSurLimits& part)
    : range(part) {
  for (int i = 0; i < kCount; ++i) jets[i] = EvalInside(surface, part, ParameterOf(part, i));
}

VKMCrvLimits SurfaceSamples::Extent(const VKMMathPoint& origin,
                                    const VKMMathVector& direction) const {
  double low = VKMdoubleMax;
  double high = -VKMdoubleMax;
  double bulgeU = 0;
  double bulgeV = 0;
  for (const SurfaceJet& jet : jets) {
    low = std::min(low, Dot(jet.point - origin, direction));
    high = std::max(high, Dot(jet.point - origin, direction));
    bulgeU = std::max(bulgeU, std::abs(Dot(jet.duu, direction)));
    bulgeV = std::max(bulgeV, std::abs(Dot(jet.dvv, direction)));
  }
  // The error of bilinear interpolation between the samples.
  const double bulge =
      (bulgeU * Square(range[0].GetSpan() / 2) + bulgeV * Square(range[1].GetSpan() / 2)) / 8;
  // The samples are half a span apart, and linear interpolation errs by at most spacing² / 8 times
  // the second derivative. A span of 2 with a second derivative of 1 in one direction gives 1 / 8,
  // so each end moves out by 0.25.
  return {low - kBulgeMargin * bulge, high + kBulgeMargin * bulge};
}

SurfacePartition::SurfacePartition(const ParametricSurface& surface, const VKMSurLimits& limits)
    : _surface(&surface) {
  Require(limits.IsFinite(), "The limits of a surface are not finite.");
  CutAtBreaks(limits);
  // The hierarchy needs at least one part; Cut ends in a stored cell or an error.
  _boxes = SequenceBoxHierarchy(_cells);
}

/// Halving, unlike row after row, keeps neighbouring cells together in the sequence.
void SurfacePartition::CutAtBreaks(const VKMSurLimits& range) {
  const std::vector<double> breaks[] = {_surface->GetBreaks(0, range[0]),
                                        _surface->GetBreaks(1, range[1])};
  const int direction = breaks[1].size() > breaks[0].size();
  const std::vector<double>& most = breaks[direction];
  // Taking the middle break keeps the recursion shallow: breaks 1, 2, 3 split at 2, then the
  // halves at 1 and 3. It ends only if GetBreaks leaves out the ends of its range.
  if (most.empty()) return Cut(range, {0, 0});
  for (const VKMSurLimits& half : SplitAt(range, direction, most[most.size() / 2]))
    CutAtBreaks(half);
}

void SurfacePartition::Cut(const VKMSurLimits& range, std::array<int, 2> depths) {
  const SurfaceSamples samples(*_surface, range);
  SurfaceCell cell{range, {}, {}};
  for (int i = 0; i < SurfaceSamples::kCount; ++i) {
    cell.points[i] = samples.jets[i].point;
    // Roughness would not notice a NaN point, since std::max keeps its first argument when the
    // comparison fails, and the cell would pass as flat.
    Require(cell.points[i].IsFinite(), "A surface is not finite within its limits.");
  }

  double roughness[2];
  // A direction that has used up its halvings counts as flat, so the other one can still be cut.
  // This bounds a patch to 2^7 * 2^7 cells.
  for (const int d : {0, 1}) roughness[d] = depths[d] < kMaxDepth ? Roughness(samples, d) : 0;
  if (const int direction = roughness[1] > roughness[0]; roughness[direction] > 1) {
    ++depths[direction];
    for (const VKMSurLimits& half : SplitAt(range, direction, range[direction].At(0.5)))
      Cut(half, depths);
    return;
  }

  VKMMathPoint low, high;
  for (int axis = 0; axis < 3; ++axis) {
    const VKMCrvLimits extent = samples.Extent({}, VKMMathVector::Axis(axis));
    low[axis] = extent.GetLow();
    high[axis] = extent.GetHigh();
  }
  cell.box = VKMMathBox(low, high);
  _cells.push_back(cell);
}

double SurfacePartition::Reach(const VKMMathVector& direction) const {
  const VKMMathVector down = -direction;
  const auto depthOf = [&](const VKMMathPoint& point) { return Dot(point.AsVector(), down); };
  const auto modelOf = [&](const SurfaceJet& jet) {
    return LocalModel{depthOf(jet.point),
                      {Dot(jet.du, down), Dot(jet.dv, down)},
                      {Dot(jet.duu, down), Dot(jet.dvv, down)},
                      Dot(jet.duv, down),
                      RoundingAt(jet.point)};
  };
  double lowest = VKMdoubleMax;
  // The bound is the least depth that a box allows. If a box reaches 3 along the direction and a
  // point at 4 is known, -3 exceeds -4 and the box is skipped.
  _boxes.Search([&](const VKMMathBox& box) { return -vkm::Reach(box, direction); }, lowest,
                [&](int index) {
                  const SurfaceCell& cell = _cells[index];
                  cell.ForEachSeed(depthOf, [&](const VKMSurParam& seed) {
                    const Minimum found = MinimizeIn(cell.range, seed, modelOf);
                    // The depth is taken from the surface at the found parameter, because
                    // EvalInside stops just below the high sides.
                    lowest = std::min(lowest, depthOf(_surface->EvalPoint(found.at)));
                  });
                });
  return -lowest;
}

}  // namespace vkm
