#pragma once

#include "VKMCldPrimitive.h"
#include "VKMCldPrimitiveConstraint.h"

/// A torus whose equation comes from the setters: the fit only tells whether one can be fitted,
/// and reads nothing back. The NS constraint runs along the tube, from the point that resets it;
/// the EW constraint is a sector round the tube.
class VKM_EXPORT VKMCldTorus : public VKMCldPrimitive {
public:
  explicit VKMCldTorus(VKMCldBody& body);

  /// The radius of the circle of tube centres.
  double InnerRadius() const { return _radii.inner; }
  /// The radius of the tube.
  double OuterRadius() const { return _radii.outer; }
  void SetInnerRadius(double radius) { _radii.inner = radius; }
  void SetOuterRadius(double radius) { _radii.outer = radius; }
  /// The narrowest sector that holds the selection: `angle` radians, counter-clockwise about the
  /// axis from the unit vector `start` to `end`. A single direction gives a full turn. False, with
  /// angle 0, when no selected point lies off the axis. The first argument has no effect.
  bool GetFace(double margin, VKMMathVector& start, VKMMathVector& end, double& angle) const;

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
  bool CalcEquationWithNormals(const int*) override { return true; }
  void SaveEquation() override;
  void LoadEquation() override;

protected:
  double Deviation(const VKMMathVector& offset) const override;
  /// The tube centre nearest to a point, and the vector from there to the point.
  VKMMathPoint CircleCenter(const VKMMathVector& offset) const;
  VKMMathVector CircleCtrToIdx(const VKMMathVector& offset) const;

private:
  struct Radii {
    double inner = 0;
    double outer = 0;
  };

  VKMMathVector InMeridian(const VKMMathVector& offset) const;

  Radii _radii;
  Radii _savedRadii;
  VKMMathVector _tubeOriginToCenter;
  VKMMathVector _tubeTangent;
  VKMCldExtentConstraint _alongTube;
  VKMCldSectorConstraint _roundTube;
};
