#pragma once

#include <array>

#include "platform/geometry/plain/ParametricSurface.h"
#include "platform/modeler/filling/internal/GuideCurve.h"

namespace vkm {

/// A point that a surface is to meet, and where in its parameter plane.
struct FillSample {
  VKMMathPoint point;
  double tolerance = 0;
  VKMMathVector normal{};     ///< Unit, or zero for none.
  double angleTolerance = 0;  ///< In radians.
  VKMSurParam at{};
  std::array<bool, 2> isLocked{};  ///< The parameters that stay on the border.
  double t = 0;                    ///< On its curve.
};

/// The samples of one curve, by rising parameter.
struct FillTrack {
  std::vector<FillSample> samples;
  bool isImposed = true;
  bool isDetached = false;  ///< Its feet jump on the surface, so the samples have stayed put.
};

/// All that a filling is to meet.
struct FillConstraints {
  std::vector<FillSample> points;
  std::vector<GuideCurve> loop;
  std::vector<GuideCurve> innerCurves;
};

/// The constraints as samples in a parameter plane.
struct FillLayout {
  VKMSurLimits domain;
  bool isBorder = false;  ///< The loop is the border of the domain.
  std::vector<FillSample> points;

  /// Counter-clockwise. Each track ends on the parameters at which the next starts.
  std::vector<FillTrack> loop;
  std::vector<FillTrack> innerTracks;

  /// Moves every sample to its foot on the surface.
  void Correct(const ParametricSurface& surface);

  /// The nodes of a grid over the domain that lie on the face.
  std::vector<VKMSurParam> InnerNodes() const;
};

/// Points that outline the constraints.
std::vector<VKMMathPoint> OutlineOf(const FillConstraints& constraints);

/// Samples the curves finely enough for that many spans, and projects all on the start surface. The
/// loop of the constraints is turned round if it runs clockwise. Empty when it encloses nothing.
std::optional<FillLayout> LayOut(FillConstraints& constraints, const ParametricSurface& start,
                                 const VKMSurLimits& limits, int spansAcross);

/// Moves the free parameters of a sample, within the domain, to within `accuracy` of its foot.
void SlideToFoot(const ParametricSurface& surface, const VKMSurLimits& domain, double accuracy,
                 FillSample& sample);

/// The mean length that one unit of each parameter covers.
std::array<double, 2> MeanSpeeds(const ParametricSurface& surface, const VKMSurLimits& domain);

}  // namespace vkm
