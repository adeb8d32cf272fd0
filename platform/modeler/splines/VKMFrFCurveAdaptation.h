#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/modeler/splines/VKMMathNurbsMultiForm.h"

class VKMMathSetOfPoints;

/// Deforms a curve by the C2 displacement of least bending that puts each given point exactly at
/// its parameter and meets the end derivatives exactly. The parameter range stays.
///
/// Degree and knots grow only as the displacement needs, so adapting a result again adds none. A
/// rational curve that has to move is first fitted within a hundredth of the resolution.
class VKM_EXPORT VKMFrFCurveAdaptation {
public:
  VKMFrFCurveAdaptation(VKMGeoFactory& factory, std::vector<VKMMathPoint> points,
                        std::vector<double> parameters, const vkm::NurbsCurveData& curve,
                        bool measuresDeviation);

  /// Full vectors, length included, which are copied. Null leaves that derivative free.
  void SetEndDerivatives(const VKMMathVector* startFirst, const VKMMathVector* startSecond,
                         const VKMMathVector* endFirst, const VKMMathVector* endSecond);

  /// 0 when done. 1, with no result, unless there are at least two points, each with a parameter,
  /// the parameters rise within the curve's range, and all values are finite.
  int Run();

  /// Each call makes a new curve in the factory. Null without a result.
  VKMNurbsCurve* GetResult() const;

  /// The largest displacement; 0 without a result or when it was not asked for.
  double GetDeviation() const { return _deviation; }

private:
  bool HasValidInput() const;

  VKMGeoFactory& _factory;
  std::vector<VKMMathPoint> _points;
  std::vector<double> _parameters;
  vkm::NurbsCurveData _curve;
  bool _measuresDeviation;
  std::optional<VKMMathVector> _derivatives[2][2];  // by end, then by order
  std::optional<vkm::NurbsCurveData> _result;
  double _deviation = 0;
};

/// Copies its inputs; null when one is null. `Remove` deletes it. The skill has no effect.
VKM_EXPORT VKMFrFCurveAdaptation* VKMFrFCreateCurveAdaptation(
    VKMGeoFactory* factory, const VKMMathSetOfPoints* points, std::span<const double> parameters,
    const VKMMathNurbsMultiForm* curve, int skill = 1, bool measuresDeviation = true);
inline void Remove(VKMFrFCurveAdaptation* adaptation) { delete adaptation; }
