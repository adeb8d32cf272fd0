/*
 * Runs one finder of peaks, troughs and saddles on two kinds of mesh, a polyhedral mesh and a
 * cloud cell. An adapter answers the finder's questions about points and triangles, and each
 * facade owns both the finder and the adapter that it reads through a plain pointer. Both facades
 * start from the same default slope, but only the one for cells derives a ring radius from the
 * mesh it loads.
 */
#include <algorithm>
#include <optional>

#include "VKMCldDTMCharacteristicPoints.h"
#include "VKMCldMeshCleanerOpr.h"
#include "VKMMshDTMCharacteristicPoints.h"
#include "meshedit/ScopedNeighbours.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace {

constexpr double kDefaultSlope = 0.1;
constexpr double kRadiusInEdges = 1.5;
constexpr double kRadiusInDiagonals = 0.02;

class VKMMshDTMMeshAdapter : public VKMCldResCharacteristicPoints::T_Mesh {
public:
  explicit VKMMshDTMMeshAdapter(VKMIPolyMesh& mesh) : _mesh(&mesh) {}

  // This is the highest vertex number, not how many vertices there are. Numbers may have gaps, so
  // a loop up to it has to ask IsPointUsable about each one.
  int GetPointCount() const override { return _mesh->GetMaxVertexNumber(); }
  VKMMathPoint GetPoint(int point) const override { return _mesh->GetVertexPosition(point); }
  bool IsPointUsable(int point) const override { return _mesh->IsVertexValid(point); }
  int GetTriangleCount() const override { return _mesh->GetMaxTriangleNumber(); }
  std::array<int, 3> GetTriangleCorners(int triangle) const override {
    return _mesh->GetTriangleVertices(triangle);
  }

private:
  // Holds the mesh for as long as the finder may read it through this adapter.
  VKMRef<VKMIPolyMesh> _mesh;
};

/// Reads the cell through its polyhedral view, which also keeps it from being freed.
class VKMCldDTMCellMeshAdapter final : public VKMMshDTMMeshAdapter {
public:
  explicit VKMCldDTMCellMeshAdapter(VKMCldPolygon& cell)
      : VKMMshDTMMeshAdapter(*cell.GetPolyMesh()), _cell(cell), _neighbours(cell) {}

  // For a cell, the point's own active state decides, in place of the validity of the vertex in
  // the polyhedral view.
  bool IsPointUsable(int point) const override { return _cell.IsActiveAt(point); }

private:
  const VKMCldPolygon& _cell;
  vkm::ScopedNeighbours _neighbours;
};

class VKMMshDTMCharacteristicPointsImpl final : public VKMMshDTMCharacteristicPoints {
public:
  VKMMshDTMCharacteristicPointsImpl() { _finder.SetSlopeValue(kDefaultSlope); }

  void SetMesh(VKMIPolyMesh* mesh) override {
    // A null mesh changes nothing: the finder keeps the mesh loaded before.
    if (!mesh) return;
    _mesh = VKMMshDTMMeshAdapter(*mesh);
    // The finder receives the address of the adapter inside the optional, so a replaced adapter
    // has to be loaded again.
    _finder.LoadMesh(&*_mesh);
  }
  unsigned char Run() override { return _finder.Run(); }
  void SetSlopeValue(double slope) override { _finder.SetSlopeValue(slope); }
  void SetRingRadius(double radius) override { _finder.SetRingRadius(radius); }

  int GetPeaks(double*& xyz) override { return _finder.GetPeaks(xyz); }
  int GetPeaks(int*& vertices) override { return _finder.GetPeaks(vertices); }
  int GetTroughs(double*& xyz) override { return _finder.GetTroughs(xyz); }
  int GetTroughs(int*& vertices) override { return _finder.GetTroughs(vertices); }
  int GetSaddles(double*& xyz) override { return _finder.GetSaddles(xyz); }
  int GetSaddles(int*& vertices) override { return _finder.GetSaddles(vertices); }

private:
  VKMCldResCharacteristicPoints _finder;
  std::optional<VKMMshDTMMeshAdapter> _mesh;
};

}  // namespace

VKMMshDTMCharacteristicPoints* VKMMshDTMCharacteristicPoints::NewOper() {
  return new VKMMshDTMCharacteristicPointsImpl;
}

VKMMshDTMCharacteristicPoints::~VKMMshDTMCharacteristicPoints() = default;

VKMCldDTMCharacteristicPoints::VKMCldDTMCharacteristicPoints() {
  _finder.SetSlopeValue(kDefaultSlope);
}

void VKMCldDTMCharacteristicPoints::LoadMesh(VKMCldPolygon* mesh) {
  if (!mesh) return;
  _mesh = std::make_shared<VKMCldDTMCellMeshAdapter>(*mesh);
  _finder.LoadMesh(_mesh.get());

  const VKMMathBox box = mesh->GetBoundingBox();
  // An empty box gives no scale to measure by. The mesh is loaded all the same, and the finder
  // keeps the radius it had.
  if (box.IsEmpty()) return;
  const double longestEdge = VKMCldMeshCleanerOpr::GetMaxEdgeLength(mesh, true);
  // The smaller limit wins: a longest edge of 2 and a diagonal of 100 give min(3, 2) = 2. The
  // diagonal thus caps the radius when a mesh has a few very long edges.
  _finder.SetRingRadius(
      std::min(kRadiusInEdges * longestEdge, kRadiusInDiagonals * box.GetDiagonal().Norm()));
}
