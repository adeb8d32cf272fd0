#pragma once

#include <optional>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/model/VKMGeoFactory.h"

class VKMCldGenEntity;
class VKMCldProjectionOper;
class VKMCldUniCell;

namespace vkm::onsupport {

/// What a curve holds of its support: the factory, the loaded cells and the shared projector.
class Binding {
public:
  struct Hit {
    VKMMathPoint point;
    VKMMathVector normal;  ///< Unit; zero on scans and clouds.
  };

  /// The support has a factory. Scans and clouds are hit within `radius` of a line of sight.
  Binding(VKMCldGenEntity& support, double radius);
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding();

  /// False when there is nothing to project on, or the support has gone since.
  bool IsUsable() const;

  VKMCldGenEntity& GetSupport() const { return _support; }
  VKMGeoFactory& GetFactory() const { return *_factory; }

  /// The nearest hit along the whole line through the point, refused when it lies farther than
  /// `reach` from the point: through a hole, past a silhouette or across a cloud, such a hit is on
  /// another part of the support. Where a scan or a cloud offers no near hit within the radius of
  /// the line, points up to `kWidestRadius` radii from it are searched, nearest first.
  std::optional<Hit> Project(const VKMMathPoint& point, const VKMMathVector& direction,
                             double reach = VKMMathInfinite) const;

  /// The first surface that an eye looking along `direction` through the point sees from outside
  /// the support: on a mesh the first crossing of the line, on a scan or a cloud the point nearest
  /// the eye of those within `tolerance` of the line, or failing any, within up to
  /// `kWidestSightRadius` tolerances, taken where the line passes it. Refused when it lies farther
  /// than `reach` from the point; unless `isOneSided`, the eye on the other side of the support is
  /// then asked.
  std::optional<Hit> FirstInSight(const VKMMathPoint& point, const VKMMathVector& direction,
                                  double tolerance, double reach, bool isOneSided = false) const;

  /// The nearest point of the support: a point of a scan or a cloud, or of a mesh's triangles.
  std::optional<VKMMathPoint> Nearest(const VKMMathPoint& point) const;
  std::optional<double> DistanceTo(const VKMMathPoint& point) const;

  double GetRadius() const { return _radius; }
  /// Follows Tolerance3D, which may change after the binding.
  void SetRadius(double radius) { _radius = radius; }

  static constexpr double kWidestRadius = 32;
  static constexpr double kWidestSightRadius = 4;

private:
  VKMCldGenEntity& _support;
  VKMGeoFactory_var _factory;
  std::vector<VKMCldUniCell*> _loadedCells;
  VKMCldProjectionOper* _projector;
  double _radius;
};

}  // namespace vkm::onsupport
