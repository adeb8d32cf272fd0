#pragma once

#include <array>
#include <vector>

#include "platform/math/Simplex.h"
#include "platform/modeler/tessellation/internal/Fineness.h"
#include "platform/topology/FaceRegion.h"

namespace vkm {

class AnalyticSurface;

/// Measures segments and triangles of a face's parameter plane against the sag and the angle.
class SurfaceGauge {
public:
  SurfaceGauge(const FaceRegion& region, const Fineness& fineness);

  VKMMathPoint Lift(const VKMMathPoint2D& uv) const;
  /// The parameter plane, stretched so that a fitting triangle is about as wide as it is high.
  VKMMathPoint2D Flatten(const VKMMathPoint2D& uv) const {
    return {(uv.x - _box[0].GetLow()) * _density[0], (uv.y - _box[1].GetLow()) * _density[1]};
  }

  double Load(const VKMMathPoint2D& from, const VKMMathPoint2D& to) const;
  /// Whether a counter-clockwise triangle keeps within the sag inside, and faces the same way as
  /// the surface.
  bool Fits(const std::array<VKMMathPoint2D, 3>& corners) const;

private:
  void SetSpanLimits(const FaceRegion& region);
  void SetProbeLines();
  void SetDensities();

  VKMMathVector Normal(const VKMMathPoint2D& uv) const;
  std::vector<double> ProbeFractions(const VKMMathPoint2D& from, const VKMMathPoint2D& to) const;
  double Deviation(const Simplex& flat, const VKMMathPoint& onFlat, const VKMMathPoint2D& uv) const;
  bool CrossesCrease(VKMMathPoint2D from, VKMMathPoint2D to) const;

  const VKMSurface* _surface;
  VKMSurLimits _box;
  Fineness _fineness;
  bool _isPlane = false;
  /// Set when distances to the surface have a closed form.
  const AnalyticSurface* _projectable = nullptr;
  double _segmentSag;
  std::array<double, 2> _maxSpan{VKMMathInfinite, VKMMathInfinite};
  /// Parameters through every patch, so that no bump hides between the probes of a long segment.
  std::array<std::vector<double>, 2> _probeLines;
  std::array<double, 2> _density{};
};

}  // namespace vkm
