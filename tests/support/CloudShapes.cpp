/*
 * Turns plain arrays into cloud cells and bodies, and reads them back as arrays. Every cell is
 * made on a geometry object: a new point set for a cell that stands alone, or the body for a cell
 * that joins it. The cell helpers take their factory from that object, so a factory is passed in
 * only where a new point set is needed. The body makers chain the steps: point set, cell on it,
 * then a body of that cell. The readers go through the meshes or scans of an entity in the order
 * it gives them.
 */
#include "tests/support/CloudShapes.h"

namespace vkm::test {
namespace {

VKMCldSetOfPoints* MakePointSet(VKMGeoFactory* factory, Precision precision) {
  if (precision == Precision::Double) return factory->CreateCldSetOfPointsD();
  return factory->CreateCldSetOfPointsF();
}

VKMCldPolygon* MeshOn(const VKMGeometry* on, const IndexedMesh& arrays) {
  VKMCldPolygon* const mesh = on->GetFactory()->CreateCldPolygon(on);
  // AddArrays runs outside the assertion, so the mesh is filled whether or not the macro evaluates
  // its argument.
  const bool isFilled = mesh->AddArrays(arrays);
  VKM_ASSERT(isFilled);
  return mesh;
}

VKMCldScan* ScanOn(const VKMGeometry* on, const std::vector<VKMMathPoint>& points, bool isClosed) {
  VKMCldScan* const scan = on->GetFactory()->CreateCldScan(on);
  scan->AddPoints(points);
  scan->SetClosed(isClosed);
  return scan;
}

VKMCldCloud* CloudOn(const VKMGeometry* on, const std::vector<VKMMathPoint>& points) {
  VKMCldCloud* const cloud = on->GetFactory()->CreateCldCloud(on);
  cloud->AddPoints(points);
  return cloud;
}

// Hands the cell back with its own type, so that a caller can create, add and return it in one
// expression.
template <class Cell>
Cell* AddedTo(VKMCldBody* body, Cell* cell) {
  body->AddCell(cell);
  return cell;
}

VKMCldBody* BodyOf(VKMCldCell* cell) {
  // The cell itself is the geometry that the new body is created on; AddCell is still needed to
  // put it in the body.
  VKMCldBody* const body = cell->GetFactory()->CreateCldBody(cell);
  body->AddCell(cell);
  return body;
}

}  // namespace

VKMCldBody* MakeCloudBody(VKMGeoFactory* factory, Precision precision) {
  return factory->CreateCldBody(MakePointSet(factory, precision));
}

VKMCldPolygon* AddMesh(VKMCldBody* body, const IndexedMesh& arrays) {
  return AddedTo(body, MeshOn(body, arrays));
}

VKMCldScan* AddScan(VKMCldBody* body, const std::vector<VKMMathPoint>& points, bool isClosed) {
  return AddedTo(body, ScanOn(body, points, isClosed));
}

VKMCldCloud* AddCloud(VKMCldBody* body, const std::vector<VKMMathPoint>& points) {
  return AddedTo(body, CloudOn(body, points));
}

VKMCldPolygon* MakeMesh(VKMGeoFactory* factory, const IndexedMesh& arrays, Precision precision) {
  return MeshOn(MakePointSet(factory, precision), arrays);
}

VKMCldScan* MakeScan(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points, bool isClosed,
                     Precision precision) {
  return ScanOn(MakePointSet(factory, precision), points, isClosed);
}

VKMCldCloud* MakeCloud(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                       Precision precision) {
  return CloudOn(MakePointSet(factory, precision), points);
}

VKMCldBody* MakeMeshBody(VKMGeoFactory* factory, const IndexedMesh& arrays, Precision precision) {
  return BodyOf(MakeMesh(factory, arrays, precision));
}

VKMCldBody* MakeScanBody(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                         bool isClosed, Precision precision) {
  return BodyOf(MakeScan(factory, points, isClosed, precision));
}

VKMCldBody* MakeCloudBody(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                          Precision precision) {
  return BodyOf(MakeCloud(factory, points, precision));
}

IndexedMesh ArraysOf(const VKMCldGenEntity& entity) {
  IndexedMesh all;
  for (const VKMCldPolygon* mesh : entity.GetMeshes()) {
    const IndexedMesh arrays = mesh->GetArrays();
    // Must be taken before the points are appended. After a first mesh of 4 points the offset is
    // 4, and triangle {0, 1, 2} of the second becomes {4, 5, 6}.
    const int offset = static_cast<int>(all.points.size());
    all.points.insert(all.points.end(), arrays.points.begin(), arrays.points.end());
    for (const auto [a, b, c] : arrays.triangles) {
      all.triangles.push_back({a + offset, b + offset, c + offset});
    }
  }
  return all;
}

std::vector<std::vector<VKMMathPoint>> PolylinesOf(const VKMCldGenEntity& entity) {
  std::vector<std::vector<VKMMathPoint>> polylines;
  // A scan without points still gives an empty polyline, so polyline i belongs to scan i.
  for (const VKMCldScan* scan : entity.GetScans()) polylines.push_back(scan->GetPoints());
  return polylines;
}

double ScanLength(const VKMCldGenEntity& entity) {
  double length = 0.0;
  for (const VKMCldScan* scan : entity.GetScans()) {
    const std::vector<VKMMathPoint> points = scan->GetPoints();
    for (std::size_t i = 1; i < points.size(); ++i) length += points[i - 1].DistanceTo(points[i]);
    // back() and front() need at least one point. For (0,0,0), (3,0,0), (3,4,0) the open length is
    // 3 + 4 = 7, and closing the scan adds 5.
    if (scan->IsClosed() && !points.empty()) length += points.back().DistanceTo(points.front());
  }
  return length;
}

}  // namespace vkm::test
