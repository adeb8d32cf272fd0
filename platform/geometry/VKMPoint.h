#pragma once

#include <span>

#include "platform/geometry/VKMEdgeCurve.h"

/// A point in a factory. The factory's creation calls make each kind.
class VKM_EXPORT VKMPoint : public VKMGeometry {
  VKM_DECLARE_GEOMETRY(VKMPoint, VKMGeometry, 0x4000002)

  virtual VKMMathPoint GetMathPoint() const = 0;
  VKMMathBox GetBoundingBox() const override;

protected:
  VKMPoint() = default;

private:
  friend class vkm::GeometryCloner;
  virtual VKMPoint* Clone(vkm::GeometryCloner& cloner) const = 0;
};

/// A free point that can be moved.
class VKM_EXPORT VKMCartesianPoint final : public VKMPoint {
  VKM_DECLARE_GEOMETRY(VKMCartesianPoint, VKMPoint, 0x4100003)

  explicit VKMCartesianPoint(const VKMMathPoint& position) : _position(position) {}

  VKMMathPoint GetMathPoint() const override { return _position; }
  void SetMathPoint(const VKMMathPoint& position) { _position = position; }

private:
  VKMPoint* Clone(vkm::GeometryCloner& cloner) const override;

  VKMMathPoint _position;
};

/// The point of a curve at a parameter. It uses the curve.
class VKM_EXPORT VKMPointOnCurve : public VKMPoint {
  VKM_DECLARE_GEOMETRY(VKMPointOnCurve, VKMPoint, 0x4200003)

  VKMPointOnCurve(VKMCurve& curve, const VKMCrvParam& param) : _curve(&curve), _param(param) {
    Use(_curve);
  }

  VKMCurve* GetCurve() const { return _curve; }
  const VKMCrvParam& GetParam() const { return _param; }
  VKMMathPoint GetMathPoint() const override { return _curve->EvalPoint(_param); }

private:
  VKMPoint* Clone(vkm::GeometryCloner& cloner) const override;

  VKMCurve* _curve;
  VKMCrvParam _param;
};

/// A point on an edge curve. Its parameter holds on every curve that the edge curve gathers.
class VKM_EXPORT VKMPointOnEdgeCurve final : public VKMPointOnCurve {
  VKM_DECLARE_GEOMETRY(VKMPointOnEdgeCurve, VKMPointOnCurve, 0x4210004)

  VKMPointOnEdgeCurve(VKMEdgeCurve& curve, const VKMCrvParam& param)
      : VKMPointOnCurve(curve, param) {}

  VKMEdgeCurve* GetEdgeCurve() const { return static_cast<VKMEdgeCurve*>(GetCurve()); }

private:
  VKMPoint* Clone(vkm::GeometryCloner& cloner) const override;
};

/// The geometry of a vertex: it gathers and uses the points that meet there.
class VKM_EXPORT VKMMacroPoint final : public VKMPoint {
  VKM_DECLARE_GEOMETRY(VKMMacroPoint, VKMPoint, 0x4300003)

  VKMMacroPoint() = default;

  /// Ignores null, a macro point, and a point that is gathered already.
  void Append(VKMPoint* point);
  std::span<VKMPoint* const> GetPoints() const { return _points; }

  /// The position of the first point; the origin when there is none.
  VKMMathPoint GetMathPoint() const override;
  VKMMathBox GetBoundingBox() const override;

private:
  VKMPoint* Clone(vkm::GeometryCloner& cloner) const override;

  std::vector<VKMPoint*> _points;
};

using VKMPoint_var = VKMRef<VKMPoint>;
