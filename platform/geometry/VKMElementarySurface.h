#pragma once

#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/plain/AnalyticSurface.h"

/// A plane, cylinder, cone, sphere or torus. `vkm::AnalyticSurface` tells what its parameters mean
/// and gives its frame and radii. It starts with its natural limits, cut at `size`, for which the
/// factory gives the model size.
class VKM_EXPORT VKMElementarySurface : public VKMSurface {
  VKM_DECLARE_GEOMETRY(VKMElementarySurface, VKMSurface, 0x6010003)

  const vkm::AnalyticSurface& GetShape() const { return _shape; }

protected:
  VKMElementarySurface(const vkm::AnalyticSurface& shape, double size);
  void SetShape(const vkm::AnalyticSurface& shape) { _shape = shape; }

private:
  VKMSurface* Clone(vkm::GeometryCloner& cloner) const final;
  const vkm::ParametricSurface& Shape() const final { return _shape; }

  vkm::AnalyticSurface _shape;
};

class VKM_EXPORT VKMPlane final : public VKMElementarySurface {
  VKM_DECLARE_GEOMETRY(VKMPlane, VKMElementarySurface, 0x6090004)

  VKMPlane(const VKMMathPlane& plane, double size)
      : VKMElementarySurface(vkm::AnalyticSurface::Plane(plane), size) {}

  const VKMMathPlane& GetPlane() const { return GetShape().GetFrame(); }

  /// Redefines the plane. Its limits stay, and its p-curves move with it.
  void SetPlane(const VKMMathPlane& plane) { SetShape(vkm::AnalyticSurface::Plane(plane)); }
};

class VKM_EXPORT VKMCylinder final : public VKMElementarySurface {
  VKM_DECLARE_GEOMETRY(VKMCylinder, VKMElementarySurface, 0x60a0004)

  VKMCylinder(const VKMMathPlane& frame, double radius, double size)
      : VKMElementarySurface(vkm::AnalyticSurface::Cylinder(frame, radius), size) {}
};

class VKM_EXPORT VKMCone final : public VKMElementarySurface {
  VKM_DECLARE_GEOMETRY(VKMCone, VKMElementarySurface, 0x60b0004)

  VKMCone(const VKMMathPlane& frame, double radius, double halfAngle, double size)
      : VKMElementarySurface(vkm::AnalyticSurface::Cone(frame, radius, halfAngle), size) {}
};

class VKM_EXPORT VKMSphere final : public VKMElementarySurface {
  VKM_DECLARE_GEOMETRY(VKMSphere, VKMElementarySurface, 0x60c0004)

  VKMSphere(const VKMMathPlane& frame, double radius, double size)
      : VKMElementarySurface(vkm::AnalyticSurface::Sphere(frame, radius), size) {}
};

class VKM_EXPORT VKMTorus final : public VKMElementarySurface {
  VKM_DECLARE_GEOMETRY(VKMTorus, VKMElementarySurface, 0x60d0004)

  VKMTorus(const VKMMathPlane& frame, double majorRadius, double minorRadius, double size)
      : VKMElementarySurface(vkm::AnalyticSurface::Torus(frame, majorRadius, minorRadius), size) {}
};

using VKMPlane_var = VKMRef<VKMPlane>;
