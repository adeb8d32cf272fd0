#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathConstants.h"
#include "platform/topology/TopologyLists.h"

class VKMCldBody;
class VKMGeoFactory;
class VKMTopData;

/// Turns B-rep bodies into one cloud body with a single mesh. Skins are first sewn within the sag.
///
/// The configuration's level for `VKMCldOperatorsConfigurations::GetTessellateVersionUUID` chooses
/// the algorithm. **The two levels wind their meshes opposite ways**: level 1 faces outwards, and
/// level 0, which runs when none is set, inwards. A body whose faces are meshes keeps their winding
/// at both levels, even inside out. Level 0 also gives scans for wires.
class VKM_EXPORT VKMCldTopTessellateOper {
public:
  /// Owns neither.
  VKMCldTopTessellateOper(VKMGeoFactory* factory, VKMTopData* data)
      : _factory(factory), _data(data) {}
  VKMCldTopTessellateOper(const VKMCldTopTessellateOper&) = default;
  VKMCldTopTessellateOper& operator=(const VKMCldTopTessellateOper&) = default;
  virtual ~VKMCldTopTessellateOper();

  /// A step that is not positive sets no limit. At first: a sag of 0.1, no step, and floats.
  void SetParameters(double sag, double step, bool doublePrecision);

  /// A new body, which is the caller's to remove. Null without a factory or a configuration, for
  /// an unknown level, and for fewer than three points. Null also, before any work, when the faces'
  /// area would take more than 400,000 triangles with sides of one step, or of the chord that
  /// strays by the sag (at least the resolution) from the faces' bending. A body that cannot be
  /// meshed is left out; errors of the tessellators pass to the caller.
  VKMCldBody* Tessellate(const VKMListPtrVKMBody& bodies);
  VKMCldBody* Tesselate(const VKMListPtrVKMBody& bodies) { return Tessellate(bodies); }

private:
  VKMCldBody* _Tessellate0(const VKMListPtrVKMBody& bodies) const;
  VKMCldBody* _Tessellate1(const VKMListPtrVKMBody& bodies) const;

  VKMGeoFactory* _factory;
  VKMTopData* _data;
  double _sag = 0.1;
  double _step = VKMMathInfinite;
  bool _doublePrecision = false;
};
