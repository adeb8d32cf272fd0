#pragma once

#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/plain/NurbsSurfaceData.h"

/// A NURBS surface. Its maximum limits are the ranges of its knots.
class VKM_EXPORT VKMNurbsSurface final : public VKMSurface {
  VKM_DECLARE_GEOMETRY(VKMNurbsSurface, VKMSurface, 0x6200003)

  explicit VKMNurbsSurface(const vkm::NurbsSurfaceData& shape)
      : VKMSurface(shape.GetRange()), _shape(shape) {}

  const vkm::NurbsSurfaceData& GetShape() const { return _shape; }

  /// Replaces the shape, to extend it say. The current limits stay as far as the new knots reach.
  void SetShape(const vkm::NurbsSurfaceData& shape);

  const VKMKnotVector* GetKnotVector(int direction) const override {
    return &_shape.GetKnotVector(direction);
  }

private:
  VKMSurface* Clone(vkm::GeometryCloner& cloner) const override;
  const vkm::ParametricSurface& Shape() const override { return _shape; }

  vkm::NurbsSurfaceData _shape;
};

using VKMNurbsSurface_var = VKMRef<VKMNurbsSurface>;
