/*
 * Sums up the defects of a mesh in one number, running the detectors of the mesh cleaner and
 * adding a distinct power of ten for each kind found. Several zones together with a non-manifold
 * edge give 1 + 100 = 101.
 */
#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldTolerance.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace {

// Callers read the decimal digits of the sum.
constexpr int kNoMesh = -1;
constexpr int kSeveralZones = 1;
constexpr int kBadTriangles = 10;
constexpr int kNonManifold = 100;
constexpr int kDegenerateBox = 10000;

bool HasDegenerateBox(const VKMCldPolygon& mesh, bool onlyActive) {
  const VKMMathBox box = onlyActive ? mesh.GetActiveBoundingBox() : mesh.GetBoundingBox();
  const VKMMathVector extents = box.GetDiagonal();
  // The longest extent is compared, so a flat mesh is not degenerate as long as it is wide enough
  // in some direction.
  return box.IsEmpty() || extents[extents.DominantAxis()] < VKMCldTolerance::Scale(&mesh);
}

}  // namespace

int VKMCldPolygonServices::CollectCldDefaults(VKMCldPolygon* mesh, unsigned char onlyActive) {
  if (!mesh) return kNoMesh;
  using Detect = VKMCldMeshCleanerOpr;
  Detect::VKMHWBBucketsOfZones zones;
  Detect::VKMHWBBucketsOfEdges edges;
  Detect::VKMHWBBucketsOfInt numbers;

  int code = 0;
  if (Detect::GetConnectedZones(mesh, zones, onlyActive) > 1) code += kSeveralZones;
  // Either detector adds the same 10 once, so the digit never becomes 2; the second search is
  // skipped when the first finds something.
  if (Detect::GetCorruptedTriangles(mesh, numbers, onlyActive) > 0 ||
      Detect::GetDuplicatedTriangles(mesh, numbers, onlyActive) > 0) {
    code += kBadTriangles;
  }
  if (Detect::GetNonManifoldEdges(mesh, edges, onlyActive) > 0 ||
      Detect::GetNonManifoldVertices(mesh, numbers, onlyActive) > 0) {
    code += kNonManifold;
  }
  if (HasDegenerateBox(*mesh, onlyActive)) code += kDegenerateBox;
  return code;
}
