#pragma once

#include "VKMCldPrimitive.h"
#include "VKMCldPrimitiveConstraint.h"

/// A cylinder. A fit keeps the sense of a fixed axis and gives a free one its component of largest
/// magnitude positive (the first of those equal to a millionth), puts the centre at the foot of its
/// lowest point on the axis, and gives the
/// points' extent as the height, or 0.1 when they have none. The height limits no selection. The
/// NS constraint runs along the axis, and there is no EW constraint.
class VKM_EXPORT VKMCldCylinder : public VKMCldPrimitive {
public:
  explicit VKMCldCylinder(VKMCldBody& body);

  double Height() const { return _size.height; }
  double Radius() const { return _size.radius; }
  void SetHeight(double height) { _size.height = height; }
  void SetRadius(double radius) { _size.radius = radius; }
  /// Shifts both ends of the NS interval, which are signed squares, by the signed square of
  /// `shift`.
  void IncNSCstr(double shift);

  bool RespectEquation(const VKMMathVector& offset) const override;
  bool RespectNSCstr(const VKMMathVector& offset) const override;
  bool RespectEWCstr(const VKMMathVector&) const override { return true; }
  void ConvertDir(Direction direction, const VKMMathVector& offset,
                  VKMMathVector& growth) const override;
  using VKMCldPrimitive::InitEquation;
  bool InitEquation(int count, double* xyz) override;
  void ResetNSCstr(const VKMMathVector& offset) override;
  void InitNSCstr(const VKMMathVector& offset) override;
  void ResetEWCstr(const VKMMathVector&) override {}
  void InitEWCstr(const VKMMathVector&) override {}
  /// Takes the centre and the height from the selection. False when that is empty.
  bool Finalize() override;
  /// False, with nothing changed, when the two normal lines are parallel or meet further away than
  /// the cloud is long. The height stays.
  bool CalcEquationWithNormals(const int* sample) override;
  void SaveEquation() override;
  void LoadEquation() override;

protected:
  double Deviation(const VKMMathVector& offset) const override;

private:
  struct Size {
    double height = 0;
    double radius = 0;
  };

  Size _size;
  Size _savedSize;
  VKMCldExtentConstraint _alongAxis;
};
