#pragma once

#include <memory>

#include "platform/base/VKMExport.h"

class VKMGeoFactory;
class VKMGeometry;
class VKMSoftwareConfiguration;

/// Copies bodies, their parts, points, curves and surfaces deeply into a factory.
///
/// Order and parameters are kept, and what the originals share, the images share. An edge's p-curve
/// recorded for a face is copied when that face is. Every clonable attribute of an original has its
/// `ReportClonableAttributes` called once all images exist.
class VKM_EXPORT VKMCloneManager {
public:
  /// Every mode copies in the same way. With a null factory nothing is copied.
  explicit VKMCloneManager(VKMGeoFactory* target, int mode = 1,
                           const VKMSoftwareConfiguration* configuration = nullptr);
  ~VKMCloneManager();

  /// Null is ignored.
  void Add(const VKMGeometry* original);

  /// Copies what has been added since the last run.
  void Run();

  /// The image of anything copied, a cell of a body as well; else null.
  template <class Geometry>
  Geometry* ReadImage(const Geometry* original) const {
    return static_cast<Geometry*>(FindImage(original));
  }

private:
  class Copier;

  VKMGeometry* FindImage(const VKMGeometry* original) const;

  std::unique_ptr<Copier> _copier;
};
