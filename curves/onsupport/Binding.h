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

  /// The nearest hit along the whole line.
  std::optional<Hit> Project(const VKMMathPoint& point, const VKMMathVector& direction) const;

private:
  VKMCldGenEntity& _support;
  VKMGeoFactory_var _factory;
  std::vector<VKMCldUniCell*> _loadedCells;
  VKMCldProjectionOper* _projector;
};

}  // namespace vkm::onsupport
