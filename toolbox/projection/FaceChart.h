#pragma once

#include <array>
#include <span>
#include <unordered_map>

#include "platform/geometry/VKMSurLimits.h"

class VKMFace;
class VKMSurface;

namespace vkm {

/// Interpolates the parameters of a face between the vertices of its tessellation.
///
/// A vertex has one (u, v) for a face, even where the surface has several: on a seam it is that of
/// either side, and at a pole one of the two is arbitrary.
class FaceChart {
public:
  struct Corner {
    VKMSurParam param;
    double weight = 1.0;
  };

  /// The face has a surface.
  explicit FaceChart(const VKMFace& face);

  const VKMSurface& Surface() const { return _surface; }

  /// Gives up to three corners of a triangle the parameters that lie closest together.
  void Align(std::span<Corner> corners) const;
  /// The parameter, moved by whole periods into the face's range.
  VKMSurParam Inside(const VKMSurParam& param) const;
  /// The weighted mean of the corners, which it aligns, in that range.
  VKMSurParam Interpolate(std::span<Corner> corners) const;

private:
  double FindPeriod(int direction) const;

  const VKMSurface& _surface;
  VKMSurLimits _range;
  double _resolution;
  std::array<double, 2> _periods;
};

/// The charts of faces, each made at its first use.
class FaceCharts {
public:
  /// Null for a null face and for one without a surface.
  const FaceChart* Of(const VKMFace* face);

private:
  std::unordered_map<const VKMFace*, FaceChart> _charts;
};

}  // namespace vkm
