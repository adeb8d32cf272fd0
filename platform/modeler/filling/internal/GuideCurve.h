#pragma once

#include <optional>
#include <vector>

#include "platform/geometry/VKMSurParam.h"
#include "platform/geometry/plain/NurbsCurveData.h"

class VKMCContactDerivative;
class VKMEdge;
class VKMFace;
class VKMPCurve;
class VKMSurface;

namespace vkm {

/// A copy of an edge that a surface is to follow, with what is asked along it.
struct GuideCurve {
  struct Normal {
    double t;
    VKMMathVector direction;
  };

  /// A point of the edge's p-curve.
  struct Anchor {
    VKMMathPoint point;
    VKMSurParam at;
  };

  /// Empty for an edge that is null, has no curve or is no longer than the resolution.
  static std::optional<GuideCurve> FromEdge(VKMEdge* edge, double tolerance, double resolution);

  /// Both answer false when the source gives no normals.
  bool TakeNormals(const VKMFace& support);
  bool TakeNormals(VKMCContactDerivative& contact);

  VKMCrvLimits GetRange() const { return curve.GetRange(); }

  /// The curve with its ends drawn to the corners of its loop.
  VKMMathPoint Target(double t) const;

  /// Unit, of either sign; zero when no tangency is asked.
  VKMMathVector NormalAt(double t) const;

  void Reverse();

  NurbsCurveData curve;
  VKMEdge* source = nullptr;  ///< Null for a bridge.
  double tolerance = 0;
  bool isImposed = true;
  double angleTolerance = 0;      ///< In radians.
  std::vector<Normal> normals{};  ///< By rising parameter.
  VKMMathVector startShift{}, endShift{};
  const VKMSurface* anchorSurface = nullptr;  ///< Only compared.
  std::vector<Anchor> anchors{};
};

/// A gap of up to this many tolerances is a corner.
inline constexpr double kCornerGapTolerances = 10;

/// The curves as one loop, each turned to run with it, starting with the first as it is. Corners
/// are closed by shifts, and wider gaps by straight bridges that are not imposed.
std::vector<GuideCurve> ChainIntoLoop(const std::vector<GuideCurve>& curves);

/// The angle between two lines, in radians.
double AngleBetweenLines(const VKMMathVector& first, const VKMMathVector& second);

struct GuideError {
  double distance = 0;
  double angle = 0;  ///< In radians.
};

/// How far the curve as it was given, ends included, lies from the edge that was made for it.
GuideError MeasureAgainst(const GuideCurve& guide, const VKMPCurve& made);

}  // namespace vkm
