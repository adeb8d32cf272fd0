/*
 * Grows a patch around one seed triangle and adds it to the caller's partition and layer if its
 * form is of the wanted kind. Growth first runs freely from the seed and from triangles near it,
 * then from a patch kept within creases, and asks for the wanted kind directly only when neither
 * finds a face.
 */
#include "platform/meshops/regions/VKMPolyDetectPatch.h"

#include <algorithm>

#include "platform/meshops/recognition/internal/Sampling.h"
#include "platform/meshops/regions/internal/Partitioner.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace {

using Kind = VKMPolyGeometricForm::Kind;

constexpr size_t kSurroundingPoints = 60;
// With the seed itself, at most 13 growths run in the first stage.
constexpr size_t kOtherSeeds = 12;

std::optional<vkm::Region> GrowPatch(vkm::RegionMesh& mesh, Kind kind, int seed) {
  // No triangle has an owner, so no earlier region limits the growth.
  const std::vector<int> owners(mesh.Size(), vkm::RegionMesh::kNone);
  vkm::RegionGrower grower(mesh, owners, mesh.Tolerance());
  // A region grown from another start may miss the seed, and such a region does not count.
  const auto holdsSeed = [seed](const std::optional<vkm::Region>& region) {
    return region && std::ranges::count(region->patch.triangles, seed) > 0;
  };

  // The surroundings of a seed beside a join span two faces, so those of its neighbours serve too.
  const vkm::Patch surroundings = mesh.Flood(
      seed, [](int) { return true; }, kSurroundingPoints);
  std::vector<int> starts = vkm::EvenSubset(surroundings.triangles, kOtherSeeds);
  starts.insert(starts.begin(), seed);
  bool isOnOtherFace = false;
  for (const int start : starts) {
    std::optional<vkm::Region> region = grower.GrowBest(grower.SeedPatch(start));
    if (!holdsSeed(region) || !grower.IsFace(*region)) continue;
    // The kind is compared only after this step, so the test applies to the simplified form.
    grower.Simplify(*region);
    if (region->form.GetType() == kind) return region;
    isOnOtherFace = true;
  }
  // The seed lies on a face of another kind, so the wanted kind is not forced onto it.
  if (isOnOtherFace) return std::nullopt;
  std::optional<vkm::Region> region = grower.GrowBest(grower.SeedPatchWithinCreases(seed));
  if (holdsSeed(region) && grower.IsExact(*region) && grower.IsFace(*region)) {
    grower.Simplify(*region);
    return region->form.GetType() == kind ? region : std::nullopt;
  }
  region = grower.Grow(kind, grower.SeedPatch(seed));
  return holdsSeed(region) && vkm::RegionGrower::HasEvidence(*region) ? region : std::nullopt;
}

}  // namespace

int VKMPolyDetectPatch::Run(int kind, int seedTriangle, const VKMIPolyMesh* mesh,
                            std::span<const int> facets, VKMPolyIntegerSetPartition& partition,
                            VKMPolySegmentLayer& layer) const {
  // Rejects kinds whose form has no parameters.
  if (!mesh || vkm::ParameterCount(static_cast<Kind>(kind)) == 0) return E_INVALIDARG;
  auto regionMesh = vkm::RegionMesh::Of(mesh->Store(), {facets.begin(), facets.end()});
  if (!regionMesh) return E_FAIL;
  // Growth works with indices into the chosen facets, not with the mesh's triangle numbers.
  const int seed = regionMesh->IndexOf(seedTriangle);
  if (seed == vkm::RegionMesh::kNone) return E_INVALIDARG;
  const std::optional<vkm::Region> region = GrowPatch(*regionMesh, static_cast<Kind>(kind), seed);
  if (!region) return E_FAIL;
  // The first change to the caller's objects, so the failures above leave them untouched.
  layer.SetForm(partition.MakeSubSet(vkm::TriangleNumbers(*regionMesh, *region)),
                vkm::FinalForm(*regionMesh, *region));
  return S_OK;
}
