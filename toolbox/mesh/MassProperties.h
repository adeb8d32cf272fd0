#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"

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
};

/// The volume is summed over tetrahedra with their tips at `reference`, which only affects
/// rounding. With `inwards`, indexed by triangle number, the triangles marked there count turned
/// over in the volume: given those that face into the matter, every closed zone then faces out of
/// it, whatever its stored winding.
MassProperties MeasureMesh(const VKMCldPolygon& mesh, const VKMMathPoint& reference,
                           bool onlyActive, const std::vector<bool>* inwards = nullptr);

/// `MeasureMesh` of each mesh, with the meshes taken as one solid: the closed pieces of all of them
/// nest together and each faces out of the matter, so that a cavity takes its volume out and a
/// piece wound inwards adds it, whatever the winding. A mesh that cannot be oriented keeps its own
/// reading. Active triangles count, and only they make the pieces that nest.
std::vector<MassProperties> MeasureSolid(const std::vector<const VKMCldPolygon*>& meshes,
                                         const VKMMathPoint& reference);

/// The volume that `MeasureMesh` gives, to the last bit, for a mesh that is one closed connected
/// piece when every valid triangle counts (`onlyActive` false, or every point active), without
/// looking for its zones.
double ClosedPieceVolume(const VKMCldPolygon& piece, const VKMMathPoint& reference);

/// Whether a mesh that is one connected piece is closed and faces inwards, judged on its active
/// triangles, with the origin as the reference, as `MeasureMesh` would judge it.
bool IsClosedAndFacesInwards(const VKMCldPolygon& piece);

}  // namespace vkm
