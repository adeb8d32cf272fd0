#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/base/VKMExport.h"

class VKMBody;
class VKMCldBody;
class VKMCldPolygon;
class VKMGeoFactory;
class VKMPolyDetectPrimitivesInCloud;
class VKMSoftwareConfiguration;
class VKMTopData;

/// Makes a bounded face, or a mesh, for each primitive that a detector has found.
///
/// The results stay in the factory and belong to the caller.
class VKM_EXPORT VKMReconstructPointCloud {
public:
  enum Mode : int { Faces = 0, Meshes = 1 };

  /// The detector has run, and outlives `Run`. The data and the configuration have no effect.
  VKMReconstructPointCloud(VKMGeoFactory* factory, VKMTopData* /*data*/,
                           VKMSoftwareConfiguration* /*configuration*/,
                           const VKMPolyDetectPrimitivesInCloud* detector)
      : _factory(factory), _detector(detector) {}

  /// A primitive with fewer points gets no result.
  void SetMinPrimitiveNbrPoints(int count) { _leastPointCount = count; }
  void SetComputeMode(int mode) { _mode = mode; }
  /// The meshes lie on the point set of `source`. The map leads from **the detector's point number
  /// minus 1** to a point of that body; a point without a valid entry is left out.
  void SetBodyMapReconstruction(VKMCldBody* source, std::map<int, int> sourcePoints) {
    _source = source;
    _sourcePoints = std::move(sourcePoints);
  }

  /// Answers 0 when done, and 1 without a factory, a detector or, for meshes, a source.
  int Run();

  /// By the detector's primitive number; null where nothing was made. A mesh is in no body.
  VKMBody* GetBody(int primitive) const;
  VKMCldPolygon* GetPolygon(int primitive) const;

private:
  VKMBody* MakeFace(int primitive) const;
  VKMCldPolygon* MakeMesh(int primitive) const;

  VKMGeoFactory* _factory;
  const VKMPolyDetectPrimitivesInCloud* _detector;
  int _leastPointCount = 0;
  int _mode = Faces;
  VKMCldBody* _source = nullptr;
  std::map<int, int> _sourcePoints;
  std::map<int, VKMBody*> _faces;
  std::map<int, VKMCldPolygon*> _meshes;
};
