#pragma once

#include "platform/geometry/internal/Minimize.h"
#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

/// The jet within a part of one patch: on its high sides too, the derivatives are that patch's.
inline SurfaceJet EvalInside(const ParametricSurface& surface, const VKMSurLimits& range,
                             const VKMSurParam& at) {
  return surface.Eval({std::min(at[0], JustBelow(range[0])), std::min(at[1], JustBelow(range[1]))});
}

/// The jets at the corners, the middles of the sides and the centre of a part of one patch.
struct SurfaceSamples {
  static constexpr int kCount = 9;

  SurfaceSamples(const ParametricSurface& surface, const VKMSurLimits& part);

  static VKMSurParam ParameterOf(const VKMSurLimits& part, int index) {
    return part.At(index / 3 / 2.0, index % 3 / 2.0);
  }

  /// A range that holds `direction . (point - origin)` over the part, if that is nearly flat.
  VKMCrvLimits Extent(const VKMMathPoint& origin, const VKMMathVector& direction) const;

  VKMSurLimits range;
  std::array<SurfaceJet, kCount> jets;
};

/// A part of one patch that is nearly flat.
struct SurfaceCell {
  VKMSurLimits range;
  std::array<VKMMathPoint, SurfaceSamples::kCount> points;
  VKMMathBox box;

  /// Visits the parameter of each sample whose `cost(point)` none of its neighbours undercuts.
  template <class Cost, class Visit>
  void ForEachSeed(const Cost& cost, const Visit& visit) const {
    std::array<double, SurfaceSamples::kCount> costs;
    std::ranges::transform(points, costs.begin(), cost);
    for (int i = 0; i < SurfaceSamples::kCount; ++i) {
      const bool undercut =
          (i % 3 > 0 && costs[i - 1] <= costs[i]) || (i / 3 > 0 && costs[i - 3] <= costs[i]) ||
          (i % 3 < 2 && costs[i + 1] < costs[i]) || (i / 3 < 2 && costs[i + 3] < costs[i]);
      if (!undercut) visit(SurfaceSamples::ParameterOf(range, i));
    }
  }
};

/// A limited surface cut into cells, on which local methods find global answers.
class SurfacePartition {
public:
  /// Raises a `VKMError` unless the limits and the surface are finite.
  SurfacePartition(const ParametricSurface& surface, const VKMSurLimits& limits);

  const std::vector<SurfaceCell>& Cells() const { return _cells; }
  const SequenceBoxHierarchy& Boxes() const { return _boxes; }

  /// The minimum of `modelOf(jet)` in a part of one patch.
  template <class ModelOf>
  Minimum MinimizeIn(const VKMSurLimits& range, const VKMSurParam& start,
                     const ModelOf& modelOf) const {
    return Minimize(
        [&](const VKMSurParam& at) { return modelOf(EvalInside(*_surface, range, at)); }, range,
        start);
  }

  /// The largest value of `direction . point` on the surface, for a unit direction.
  double Reach(const VKMMathVector& direction) const;

private:
  void CutAtBreaks(const VKMSurLimits& range);
  void Cut(const VKMSurLimits& range, std::array<int, 2> depths);

  const ParametricSurface* _surface;
  std::vector<SurfaceCell> _cells;
  SequenceBoxHierarchy _boxes;
};

/// The two parts of a box on either side of a parameter.
inline std::array<VKMSurLimits, 2> SplitAt(const VKMSurLimits& box, int direction, double at) {
  std::array parts{box, box};
  parts[0][direction] = {box[direction].GetLow(), at};
  parts[1][direction] = {at, box[direction].GetHigh()};
  return parts;
}

inline const VKMMathVector& Tangent(const SurfaceJet& jet, int direction) {
  return direction == 0 ? jet.du : jet.dv;
}

}  // namespace vkm
