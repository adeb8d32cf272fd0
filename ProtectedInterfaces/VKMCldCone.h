#pragma once

#include "VKMCldPrimitive.h"
#include "VKMCldPrimitiveConstraint.h"

/// A cone that opens along the axis from its apex, the centre. A fit spans its points with two
/// circles, of which the **small** one is the base; `Finalize` moves both circles to the ends of
/// the selection along the axis. The NS constraint runs along the axis, and there is no EW
/// constraint. It makes no hypotheses, so a consensus run leaves its equation.
class VKM_EXPORT VKMCldCone : public VKMCldPrimitive {
public:
  explicit VKMCldCone(VKMCldBody& body);

  /// The apex.
  const VKMMathPoint& RealCenter() const { return Center(); }
  const VKMMathPoint& BaseCenter() const { return _shape.baseCenter; }
  /// The distance between the two circles.
  double Height() const { return _shape.height; }
  /// Of the base.
  double Radius() const { return _shape.radius; }
  /// The half-angle in radians.
  double Angle() const { return _shape.angle; }
  void SetRealCenter(const VKMMathPoint& apex) { SetCenter(apex); }
  void SetBaseCenter(const VKMMathPoint& center) { _shape.baseCenter = center; }
  void SetHeight(double height) { _shape.height = height; }
  void SetRadius(double radius) { _shape.radius = radius; }
  void SetAngle(double angle);

  bool RespectEquation(const VKMMathVector& offset) const override;
  bool RespectNSCstr(const VKMMathVector& offset) const override;
  bool RespectEWCstr(const VKMMathVector&) const override { return true; }
  void ConvertDir(Direction direction, const VKMMathVector& offset,
                  VKMMathVector& growth) const override;
  using VKMCldPrimitive::InitEquation;
  bool InitEquation(int count, double* xyz) override;
  /// False, with nothing changed, without a selection or without a finite apex.
  bool Finalize() override;
  void ResetNSCstr(const VKMMathVector& offset) override;
  void InitNSCstr(const VKMMathVector& offset) override;
  void ResetEWCstr(const VKMMathVector&) override {}
  void InitEWCstr(const VKMMathVector&) override {}
  bool CalcEquationWithNormals(const int*) override { return true; }
  void SaveEquation() override;
  void LoadEquation() override;

protected:
  double Deviation(const VKMMathVector& offset) const override;
  /// Does nothing: the constraint does not depend on the equation.
  void UpdateConstraintEquation() {}

private:
  struct Shape {
    VKMMathPoint baseCenter;
    double height = 0;
    double radius = 0;
    double angle = 0;
    double cosine = 1;
    double sine = 0;
  };

  Shape _shape;
  Shape _savedShape;
  VKMCldExtentConstraint _alongAxis;
};
