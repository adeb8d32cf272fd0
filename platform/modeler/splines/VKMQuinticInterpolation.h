#pragma once

#include <array>
#include <optional>

#include "platform/geometry/plain/NurbsCurveData.h"

class VKMGeoFactory;
class VKMMathSetOfPointsND;
class VKMNurbsCurve;
class VKMSoftwareConfiguration;

/// One arc of degree 5 between two points, with derivatives imposed as full vectors.
///
/// The parameter runs from 0 to the chord divided by the mean length of the two first derivatives,
/// or to 1 when either is zero. A second derivative that is not imposed is that of the cubic
/// Hermite arc. Equal points with zero derivatives give a constant curve.
class VKM_EXPORT VKMQuinticInterpolation {
public:
  /// What is imposed at a point besides its position.
  static constexpr int kFirstDerivative = 1;
  static constexpr int kBothDerivatives = 3;

  VKMQuinticInterpolation(const std::array<vkm::CurveJet, 2>& ends, const std::array<int, 2>& codes)
      : _ends(ends), _codes(codes) {}

  /// 0 when done; 1 when a value is not finite.
  int Run();

  /// Each call makes a new curve in the factory. Null without a result or a factory.
  VKMNurbsCurve* GetResult(VKMGeoFactory* factory) const;

private:
  std::array<vkm::CurveJet, 2> _ends;
  std::array<int, 2> _codes;
  std::optional<vkm::NurbsCurveData> _result;
};

/// Copies the sets, which hold two entries each; the second derivatives may be null when no code
/// asks for them. Null for any other input or code, or without a factory. `Remove` deletes it.
VKM_EXPORT VKMQuinticInterpolation* VKMCreateCrvQuinticInterpolation(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration,
    const VKMMathSetOfPointsND* points, const VKMMathSetOfPointsND* firstDerivatives,
    const VKMMathSetOfPointsND* secondDerivatives, const std::array<int, 2>& codes);
inline void Remove(VKMQuinticInterpolation* interpolation) { delete interpolation; }
