/*
 * Runs the partitioner on a whole mesh or a selection and keeps the outcome for the getters. Both
 * entry points end in one routine, which sends each region either to the sliver list or to a
 * subset with its form. The outcome is stored as the last step, so the getters see a complete
 * result or none.
 */
#include "platform/meshops/regions/VKMPolyBuildPartitionOfMesh.h"

#include <algorithm>
#include <utility>

#include "platform/meshops/regions/internal/Partitioner.h"

VKMPolyBuildPartitionOfMesh::VKMPolyBuildPartitionOfMesh(VKMIPolyMesh* mesh,
                                                         const VKMSoftwareConfiguration*)
    : _mesh(mesh) {}

int VKMPolyBuildPartitionOfMesh::Run() {
  // A null mesh passes an empty list, and RunOn then reports the error.
  return RunOn(_mesh ? _mesh->GetTriangles() : std::vector<int>());
}

int VKMPolyBuildPartitionOfMesh::RunOnSelectedTriangles(const VKMRawCollint& triangles) {
  return RunOn({triangles.begin(), triangles.end()});
}

int VKMPolyBuildPartitionOfMesh::RunOn(std::vector<int> triangles) {
  _result.reset();
  if (!_mesh) return E_INVALIDARG;
  std::optional<vkm::RegionMesh> mesh = vkm::RegionMesh::Of(_mesh->Store(), std::move(triangles));
  if (!mesh) return E_FAIL;

  Result result;
  std::vector<std::pair<std::vector<int>, VKMPolyGeometricForm>> segments;
  for (const vkm::Region& region : vkm::PartitionIntoRegions(*mesh)) {
    std::vector<int> numbers = vkm::TriangleNumbers(*mesh, region);
    // One triangle that is no sliver is enough to make the region a segment.
    if (std::ranges::all_of(region.patch.triangles, [&](int t) { return mesh->IsSliver(t); })) {
      result.slivers.insert(result.slivers.end(), numbers.begin(), numbers.end());
    } else {
      segments.emplace_back(std::move(numbers), vkm::FinalForm(*mesh, region));
    }
  }
  std::ranges::sort(result.slivers);
  // Has to precede the loop below, because subsets are numbered as they are made.
  std::ranges::sort(segments, {}, [](const auto& segment) { return segment.first.front(); });
  for (auto& [numbers, form] : segments) {
    result.layer.SetForm(result.partition.MakeSubSet(std::move(numbers)), form);
  }
  _result = std::move(result);
  return S_OK;
}

void VKMPolyBuildPartitionOfMesh::GetResult(VKMPolyIntegerSetPartition*& partition,
                                            VKMPolySegmentLayer*& layer) {
  // These point into the stored result, so the next run invalidates them.
  partition = _result ? &_result->partition : nullptr;
  layer = _result ? &_result->layer : nullptr;
}

void VKMPolyBuildPartitionOfMesh::GetSmallAngleTriangles(VKMRawCollint& triangles) const {
  triangles = _result ? VKMRawCollint(_result->slivers) : VKMRawCollint();
}
