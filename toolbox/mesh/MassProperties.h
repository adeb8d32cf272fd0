#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"

class VKMCldBody;
class VKMCldPolygon;

namespace vkm {

/// Sums over the zones of a mesh. Only closed zones have a volume, which is negative when their
/// normals point outwards.
struct MassProperties {
  double area = 0.0;
  double volume = 0.0;
  VKMMathVector areaMoment;    ///< The centroid of the surface times the area.
  VKMMathVector volumeMoment;  ///< The centroid of the solid times the volume.
  int zoneCount = 0;
  int closedZoneCount = 0;

  /// The origin for what has no area, or no volume.
  VKMMathVector AreaCentroid() const { return area != 0.0 ? areaMoment / area : VKMMathVector(); }
  VKMMathVector VolumeCentroid() const {
    return volume != 0.0 ? volumeMoment / volume : VKMMathVector();
  }
};

/// The volume is summed over tetrahedra with their tips at `reference`, which only affects
/// rounding. With `inwards`, indexed by triangle number, the triangles marked there count turned
/// over in the volume: given those that face into the matter, every closed zone then faces out of
/// it, whatever its stored winding.
MassProperties MeasureMesh(const VKMCldPolygon& mesh, const VKMMathPoint& reference,
                           bool onlyActive, const std::vector<bool>* inwards = nullptr);

/// `MeasureMesh` of a mesh on its active triangles, with its closed zones nested and each facing
/// out of the matter, so that a cavity takes its volume out and a piece wound inwards adds it,
/// whatever the winding. Hidden triangles make no piece that nests. A mesh that cannot be oriented
/// keeps its own reading.
MassProperties MeasureSolid(const VKMCldPolygon& mesh, const VKMMathPoint& reference);

/// The same over the meshes of a body, whose closed zones all nest together: a cavity may be a
/// mesh of its own. Meshes count in place of zones, a mesh as closed when it has a closed zone.
MassProperties MeasureSolid(const VKMCldBody& body, const VKMMathPoint& reference);

/// The volume that `MeasureMesh` gives, to the last bit, for a mesh that is one closed connected
/// piece when every valid triangle counts (`onlyActive` false, or every point active), without
/// looking for its zones.
double ClosedPieceVolume(const VKMCldPolygon& piece, const VKMMathPoint& reference);

/// Whether a mesh that is one connected piece is closed and faces inwards, judged on its active
/// triangles, with the origin as the reference, as `MeasureMesh` would judge it.
bool IsClosedAndFacesInwards(const VKMCldPolygon& piece);

}  // namespace vkm
