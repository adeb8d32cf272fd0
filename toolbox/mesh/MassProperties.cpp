/*
 * Sums area, volume and their moments over triangles, taking the volume as signed tetrahedra that
 * share one reference point as their tip. `MeasureMesh` works zone by zone and counts volume for
 * closed zones alone; the solid variants first have `InwardTriangles` tell which triangles to turn
 * over, so that cavities subtract. Bodies are measured mesh by mesh about one common reference and
 * then added up. Moments stay undivided until a centroid is asked for, which is what lets partial
 * results be added. The service functions at the end choose the reference and copy the sums to
 * plain output arguments.
 */
#include "toolbox/mesh/MassProperties.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "toolbox/defects/UsableTriangles.h"

namespace {

constexpr double kNoMeshSize = -1.0;

/// The volume of the tetrahedron on a triangle; negative when its normal points away from the tip.
double VolumeTerm(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c,
                  const VKMMathPoint& tip) {
  // A triangle with two unit legs at a right angle and a tip one unit up its normal gives 1/6;
  // with the tip one unit below it gives -1/6.
  return Dot(TriangleCross(a, b, c), tip - a) / 6;
}

// The plain mean of the points, not weighted by area. A null entity, or one without points, gives
// the origin, and the empty case must not reach the division.
VKMMathPoint BarycenterOf(const VKMCldGenEntity* entity) {
  if (!entity) return {};
  const std::vector<VKMMathPoint> points = entity->GetPoints();
  VKMMathVector sum;
  for (const VKMMathPoint& point : points) sum += point.AsVector();
  return VKMMathPoint(points.empty() ? sum : sum / static_cast<double>(points.size()));
}

/// The sums over the meshes of a body, with meshes counted in place of zones.
vkm::MassProperties SumOverMeshes(const std::vector<vkm::MassProperties>& meshes) {
  // Adding moments rather than centroids weighs each mesh by its size: areas 1 and 3 with
  // centroids at x = 0 and x = 4 give a moment of 12 over an area of 4, so x = 3.
  vkm::MassProperties total;
  for (const vkm::MassProperties& mesh : meshes) {
    total.area += mesh.area;
    total.volume += mesh.volume;
    total.areaMoment += mesh.areaMoment;
    total.volumeMoment += mesh.volumeMoment;
    ++total.zoneCount;
    // A mesh adds at most one here, however many of its zones are closed.
    if (mesh.closedZoneCount > 0) ++total.closedZoneCount;
  }
  return total;
}

// Each mesh is measured by its stored winding, without nesting, so a cavity kept as a separate
// mesh subtracts only if it is wound opposite to the outer one.
vkm::MassProperties MeasureBody(const VKMCldBody& body, const VKMMathPoint& reference,
                                bool onlyActive) {
  std::vector<vkm::MassProperties> meshes;
  for (const VKMCldPolygon* mesh : body.GetMeshes()) {
    meshes.push_back(vkm::MeasureMesh(*mesh, reference, onlyActive));
  }
  return SumOverMeshes(meshes);
}

/// `MeasureMesh` of each mesh on its active triangles, with the closed zones of all of them nested.
std::vector<vkm::MassProperties> MeasureNested(std::span<const VKMCldPolygon* const> meshes,
                                               const VKMMathPoint& reference) {
  std::vector<const vkm::TriangleStore*> stores;
  // Hidden triangles bound no matter, so they neither hold a piece nor close one.
  vkm::TriangleStore::Scope scope = vkm::TriangleStore::Scope::Valid;
  // One mesh with hidden triangles switches the scope for all of them, since a single scope is
  // passed for the whole nesting.
  for (const VKMCldPolygon* mesh : meshes) {
    stores.push_back(&mesh->GetTriangleStore());
    if (vkm::UsableTriangles(*mesh, true).Scope() == vkm::TriangleStore::Scope::Active) {
      scope = vkm::TriangleStore::Scope::Active;
    }
  }
  // All stores go into one call so that a zone of one mesh can nest inside a zone of another. The
  // results are read back by the index of the mesh.
  const std::vector<std::optional<std::vector<bool>>> inwards = vkm::InwardTriangles(stores, scope);
  std::vector<vkm::MassProperties> measures;
  for (std::size_t index = 0; index < meshes.size(); ++index) {
    // Without an orientation for this mesh the null pointer makes `MeasureMesh` fall back on the
    // stored winding. The pointer refers into `inwards`, which must outlive the call.
    const std::vector<bool>* const inwardsOfMesh = inwards[index] ? &*inwards[index] : nullptr;
    measures.push_back(vkm::MeasureMesh(*meshes[index], reference, true, inwardsOfMesh));
  }
  return measures;
}

void WriteTotals(const vkm::MassProperties& mass, double& area, double& volume, int& count,
                 int& closedCount) {
  area = mass.area;
  volume = mass.volume;
  count = mass.zoneCount;
  closedCount = mass.closedZoneCount;
}

void WriteCentroids(const vkm::MassProperties& mass, double areaCentroid[3],
                    double volumeCentroid[3]) {
  mass.AreaCentroid().CopyTo(areaCentroid);
  mass.VolumeCentroid().CopyTo(volumeCentroid);
}

}  // namespace

vkm::MassProperties vkm::MeasureMesh(const VKMCldPolygon& mesh, const VKMMathPoint& reference,
                                     bool onlyActive, const std::vector<bool>* inwards) {
  const UsableTriangles usable(mesh, onlyActive);
  // A neighbour outside the usable set counts as a gap, so with `onlyActive` hiding one triangle
  // opens the zone around it.
  const auto isSurrounded = [&](int triangle) {
    return std::ranges::all_of(mesh.GetNeighbours(triangle),
                               [&](int neighbour) { return usable.Contains(neighbour); });
  };

  MassProperties mass;
  for (const std::vector<int>& zone : mesh.GetTriangleStore().ConnectedPieces(usable.Scope())) {
    // This must be settled for the whole zone before its first triangle is summed, because one gap
    // takes the volume from all of it.
    const bool isClosed = std::ranges::all_of(zone, isSurrounded);
    ++mass.zoneCount;
    if (isClosed) ++mass.closedZoneCount;
    for (const int triangle : zone) {
      auto [a, b, c] = mesh.GetCornerPoints(triangle);
      // A false flag means that the stored corners run against the mesh's orientation. Swapping
      // two of them turns the normal over and leaves the area and the corner sum as they are.
      if (!mesh.GetOrientationFlag(triangle)) std::swap(b, c);
      const VKMMathVector cornerSum = a.AsVector() + b.AsVector() + c.AsVector();
      const double area = TriangleArea(a, b, c);
      mass.area += area;
      mass.areaMoment += area * cornerSum / 3;
      // The tetrahedra of an open zone would add up to a value that depends on the reference, so
      // such a zone gives area only.
      if (!isClosed) continue;
      const bool isTurned = inwards && (*inwards)[triangle];
      // Changing the sign equals turning the triangle over, and the area terms above need no such
      // change.
      const double volume = (isTurned ? -1 : 1) * VolumeTerm(a, b, c, reference);
      mass.volume += volume;
      // The centroid of a tetrahedron is the mean of its four corners, the tip included. Parts
      // outside the solid are covered with both signs and cancel.
      mass.volumeMoment += volume * (cornerSum + reference.AsVector()) / 4;
    }
  }
  return mass;
}

vkm::MassProperties vkm::MeasureSolid(const VKMCldPolygon& mesh, const VKMMathPoint& reference) {
  const VKMCldPolygon* const meshes[] = {&mesh};
  return MeasureNested(meshes, reference).front();
}

vkm::MassProperties vkm::MeasureSolid(const VKMCldBody& body, const VKMMathPoint& reference) {
  const std::vector<VKMCldPolygon*> meshes = body.GetMeshes();
  // Each closed zone already faces out of the matter here, so a plain sum is enough: an outer box
  // of 8 with a cavity of 1 gives -8 + 1 = -7.
  return SumOverMeshes(
      MeasureNested(std::vector<const VKMCldPolygon*>(meshes.begin(), meshes.end()), reference));
}

double vkm::ClosedPieceVolume(const VKMCldPolygon& piece, const VKMMathPoint& reference) {
  double volume = 0.0;
  // Triangle numbers start at 1 and may have gaps. Rounding depends on the order of the terms, so
  // changing the walk, the swap or the term could cost the exact match with `MeasureMesh`.
  for (int triangle = 1; triangle <= piece.GetTriangleStore().MaxTriangleNumber(); ++triangle) {
    if (!piece.IsTriangleValid(triangle)) continue;
    auto [a, b, c] = piece.GetCornerPoints(triangle);
    if (!piece.GetOrientationFlag(triangle)) std::swap(b, c);
    volume += VolumeTerm(a, b, c, reference);
  }
  return volume;
}

bool vkm::IsClosedAndFacesInwards(const VKMCldPolygon& piece) {
  // With every point active all triangles count, and the one piece is the one zone.
  if (UsableTriangles(piece, true).Scope() == TriangleStore::Scope::Valid) {
    // A positive sum means normals towards the inside. Closedness is tested first because the sign
    // says nothing for an open piece, and a volume of zero counts as not inwards.
    return piece.IsClosed() && ClosedPieceVolume(piece, BarycenterOf(&piece)) > 0;
  }
  const MassProperties mass = MeasureMesh(piece, BarycenterOf(&piece), true);
  // Hiding triangles can split the piece into several zones. Open ones add no volume, so with
  // exactly one closed zone the sign is that zone's own.
  return mass.closedZoneCount == 1 && mass.volume > 0;
}

void VKMCldPolygonServices::ComputeAreaVolume(double triangle[3][3], unsigned char withVolume,
                                              double* area, double* volume) {
  // The helper gives the square of twice the area: for an area of 3 that is 36, whose root 6 is
  // halved.
  if (area) *area = std::sqrt(DoubleSquareArea(triangle[0], triangle[1], triangle[2])) / 2;
  if (volume && withVolume) {
    *volume = VolumeTerm(VKMMathPoint(triangle[0]), VKMMathPoint(triangle[1]),
                         VKMMathPoint(triangle[2]), {});
  }
}

void VKMCldPolygonServices::ComputeBarycenter(const VKMCldGenEntity* entity, double barycenter[3]) {
  BarycenterOf(entity).CopyTo(barycenter);
}

void VKMCldPolygonServices::ComputePolygonAreaVolume(VKMCldPolygon* mesh, double& area,
                                                     double& volume, int& nbZones,
                                                     int& nbClosedZones, unsigned char onlyActive) {
  area = volume = 0.0;
  if (!mesh) return;
  // The volume of a closed zone is the same about any point, and is exact only about a near one.
  WriteTotals(vkm::MeasureMesh(*mesh, BarycenterOf(mesh), onlyActive), area, volume, nbZones,
              nbClosedZones);
}

void VKMCldPolygonServices::ComputeBodyAreaVolume(VKMCldBody* body, double& area, double& volume,
                                                  int& nbMeshes, int& nbMeshesWithClosedZone,
                                                  unsigned char onlyActive) {
  area = volume = 0.0;
  if (!body) return;
  WriteTotals(MeasureBody(*body, BarycenterOf(body), onlyActive), area, volume, nbMeshes,
              nbMeshesWithClosedZone);
}

void VKMCldPolygonServices::ComputePolygonGeometricalProperties(
    VKMCldPolygon* mesh, double barycenter[3], double areaCentroid[3], double volumeCentroid[3],
    double& area, double& volume, int& nbZones, int& nbClosedZones) {
  // The barycenter is written first because the measurement reads it back as its reference. A null
  // mesh gives zero sums and counts.
  ComputeBarycenter(mesh, barycenter);
  const auto mass =
      mesh ? vkm::MeasureMesh(*mesh, VKMMathPoint(barycenter), true) : vkm::MassProperties();
  WriteTotals(mass, area, volume, nbZones, nbClosedZones);
  WriteCentroids(mass, areaCentroid, volumeCentroid);
}

void VKMCldPolygonServices::ComputeBodyGeometricalProperties(VKMCldBody* body, double barycenter[3],
                                                             double areaCentroid[3],
                                                             double volumeCentroid[3], double& area,
                                                             double& volume, int& nbMeshes,
                                                             int& nbMeshesWithClosedZone) {
  ComputeBarycenter(body, barycenter);
  const auto mass =
      body ? MeasureBody(*body, VKMMathPoint(barycenter), true) : vkm::MassProperties();
  WriteTotals(mass, area, volume, nbMeshes, nbMeshesWithClosedZone);
  WriteCentroids(mass, areaCentroid, volumeCentroid);
}

double VKMCldPolygonServices::GetMeanEdgeSize(VKMCldPolygon* mesh) {
  return mesh ? GetMeanEdgeSize(mesh->GetPolyMesh().Get()) : kNoMeshSize;
}

double VKMCldPolygonServices::GetMeanEdgeSize(VKMIPolyMesh* mesh) {
  if (!mesh) return kNoMeshSize;
  double length = 0.0;
  int count = 0;
  for (const int triangle : mesh->GetTriangles()) {
    const vkm::TriangleCorners corners = mesh->GetTriangleVertices(triangle);
    for (int side = 0; side < 3; ++side) {
      const int from = corners[side];
      const int to = corners[vkm::NextCorner(side)];
      // In a closed mesh of consistent winding two triangles walk a shared edge in opposite
      // directions, so this counts it once: 4 to 7 is measured, 7 to 4 is skipped.
      if (from >= to) continue;
      length += mesh->GetVertexPosition(from).DistanceTo(mesh->GetVertexPosition(to));
      ++count;
    }
  }
  // Zero stands for a mesh where no edge was counted, as distinct from the negative value for no
  // mesh.
  return count > 0 ? length / count : 0.0;
}
