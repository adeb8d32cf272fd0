#pragma once

#include "VKMCldPrimitive.h"
#include "VKMCldPrimitiveConstraint.h"

/// A sphere. Its axis, (1, 0, 0) at first, only orients the growth and the constraints. It makes
/// no hypotheses, so a consensus run leaves its equation as it is.
class VKM_EXPORT VKMCldSphere : public VKMCldPrimitive {
public:
  explicit VKMCldSphere(VKMCldBody& body);

  double Radius() const { return _radius; }
  void SetRadius(double radius) { _radius = radius; }

  bool RespectEquation(const VKMMathVector& offset) const override;
  bool RespectNSCstr(const VKMMathVector& offset) const override;
  bool RespectEWCstr(const VKMMathVector& offset) const override;
  void ConvertDir(Direction direction, const VKMMathVector& offset,
                  VKMMathVector& growth) const override;
  using VKMCldPrimitive::InitEquation;
  bool InitEquation(int count, double* xyz) override;
  void ResetNSCstr(const VKMMathVector& offset) override;
  void InitNSCstr(const VKMMathVector& offset) override;
  void ResetEWCstr(const VKMMathVector& offset) override;
  void InitEWCstr(const VKMMathVector& offset) override;
  void AxisUpdated() override;
  bool CalcEquationWithNormals(const int*) override { return true; }
  void SaveEquation() override;
  void LoadEquation() override;

protected:
  double Deviation(const VKMMathVector& offset) const override;

private:
  double _radius = 0;
  double _savedRadius = 0;
  VKMMathVector _secondAxis;
  VKMCldExtentConstraint _alongAxis;
  VKMCldExtentConstraint _alongSecondAxis;
};
