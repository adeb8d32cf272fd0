#pragma once

#include <array>
#include <optional>

#include "platform/base/VKMExport.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/modeler/filling/VKMCContactDerivative.h"

class VKMCrvLimits;

/// Tangent contact along one boundary curve: its points and derivatives, and at each parameter the
/// plane normal to a curve of normals (a ribbon) parametrised like it.
///
/// Queries answer 0 when done, 1 for a missing output or curve, and 666 for what is not provided
/// (second order). The object is counted: create it with `new`, and call `Release`. It holds a
/// reference on each of its two curves.
class VKM_EXPORT VKMCContactNetwork final : public VKMCContactDerivative {
public:
  VKM_DECLARE_CLASS(VKMCContactNetwork, VKMCContactDerivative)

  static constexpr int kNotProvided = 666;

  /// The curve, its limits, the curve of normals, whether the contact is geometric, the highest
  /// contact order, and the distance and angle tolerances. **A null curve, limits or normal curve
  /// is a fatal error.**
  VKMCContactNetwork(VKMCurve* curve, const VKMCrvLimits* limits, VKMCurve* normalCurve,
                     unsigned char isGeometrical, short contactOrder, double toleranceG0,
                     double toleranceG1);
  VKMCContactNetwork(const VKMCContactNetwork&) = delete;
  VKMCContactNetwork& operator=(const VKMCContactNetwork&) = delete;

  /// The limits given at construction.
  int Bounds(double* low, double* high) const override;
  /// 1 in `answer` for an order up to the contact order.
  int HasContact(short order, unsigned char* answer) const override;
  /// The geometric flag, whatever the order.
  int IsGeometricalContact(short order, unsigned char* answer) const override;

  int D0(double t, VKMMathPoint* point) override;
  /// The point, and two unit directions orthogonal to the normal curve's direction brought normal
  /// to the tangent. 666 for a null output.
  int D1(double t, VKMMathPoint* point, VKMMathVector* u, VKMMathVector* v) override;
  /// 666; nothing is written.
  int D2(double t, VKMMathPoint* point, VKMMathVector* u, VKMMathVector* v, VKMMathVector* uu,
         VKMMathVector* uv, VKMMathVector* vv) override;
  /// Order 0 the point, 1 and 2 the derivatives; any other order answers 0 and writes nothing.
  int D0Derivative(int order, double t, VKMMathVector* derivative) override;

  /// The constant tolerances; `ToleranceG2` answers 666.
  int ToleranceG0(double t, double* tolerance) const override;
  int ToleranceG1(double t, double* tolerance) const override;
  int ToleranceG2(double t, double* tolerance) const override;
  /// Does nothing.
  void SetToleranceG2(const double& tolerance) override;

private:
  ~VKMCContactNetwork() override;

  using Functions = std::array<vkm::CoordinateFunction, 3>;

  VKMCurve* _curve = nullptr;
  VKMCurve* _normalCurve = nullptr;
  std::optional<Functions> _curveFunctions;
  std::optional<Functions> _normalFunctions;
  double _low = 0;
  double _high = 0;
  double _toleranceG0 = 0;
  double _toleranceG1 = 0;
  short _contactOrder = 0;
  unsigned char _isGeometrical = 0;
};
