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

  double GetRadius() const { return _radius; }

  static constexpr double kWidestRadius = 32;

private:
  VKMCldGenEntity& _support;
  VKMGeoFactory_var _factory;
  std::vector<VKMCldUniCell*> _loadedCells;
  VKMCldProjectionOper* _projector;
  double _radius;
};

}  // namespace vkm::onsupport
