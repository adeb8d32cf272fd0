#pragma once

#include "VKMCldPrimitive.h"
#include "VKMCldPrimitiveConstraint.h"

/// A plane through the centre, whose normal is the axis. It grows, and is constrained, along its
/// first (NS) and second (EW) direction, which follow every change of the normal. A fit to points
/// keeps the sense of a fixed normal and gives a free one its component of largest magnitude
/// positive (the first of those equal to a millionth).
class VKM_EXPORT VKMCldPlane : public VKMCldPrimitive {
public:
  explicit VKMCldPlane(VKMCldBody& body);

  const VKMMathVector& Normal() const { return Axis(); }
  const VKMMathVector& FrstAxis() const { return _first; }
  const VKMMathVector& ScdAxis() const { return _second; }
  /// A display size: 100, whatever the points.
  double Lenght() const;
  /// The rectangle of least area round the selection, widened by `margin` on every side: `p1` to
  /// `p3` runs along a side of the selection's convex hull, `p1` to `p2` a quarter turn further
  /// about the normal, and `p1` is opposite `p4`. False, with nothing written, without a selection
  /// or with a point that is not finite.
  bool GetFace(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3, VKMMathPoint& p4,
               double margin) const;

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
  bool CalcEquationWithNormals(const int* sample) override;

protected:
  double Deviation(const VKMMathVector& offset) const override;
  void SetNormal(const VKMMathVector& normal) { SetAxis(normal); }
  void SetNormal(double x, double y, double z) { SetAxis(x, y, z); }

private:
  VKMMathVector _first;
  VKMMathVector _second;
  VKMCldExtentConstraint _alongFirst;
  VKMCldExtentConstraint _alongSecond;
};
