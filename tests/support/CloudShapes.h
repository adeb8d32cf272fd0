#pragma once

#include <vector>

#include "platform/cloud/CloudModel.h"
#include "platform/poly/IndexedMesh.h"

// Cloud entities made from arrays, such as those of MeshShapes.h, and read back as arrays. Point i
// of an array is position i + 1 of its cell, and triangle i is triangle i + 1.
namespace vkm::test {

enum class Precision { Float, Double };

/// Without cells, on a new point set.
VKMCldBody* MakeCloudBody(VKMGeoFactory* factory, Precision precision = Precision::Double);

/// A new cell on the body's point set, added to the body.
VKMCldPolygon* AddMesh(VKMCldBody* body, const IndexedMesh& arrays);
VKMCldScan* AddScan(VKMCldBody* body, const std::vector<VKMMathPoint>& points,
                    bool isClosed = false);
VKMCldCloud* AddCloud(VKMCldBody* body, const std::vector<VKMMathPoint>& points);

/// A cell on a new point set, in no body.
VKMCldPolygon* MakeMesh(VKMGeoFactory* factory, const IndexedMesh& arrays,
                        Precision precision = Precision::Double);
VKMCldScan* MakeScan(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                     bool isClosed = false, Precision precision = Precision::Double);
VKMCldCloud* MakeCloud(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                       Precision precision = Precision::Double);

/// A body of one such cell.
VKMCldBody* MakeMeshBody(VKMGeoFactory* factory, const IndexedMesh& arrays,
                         Precision precision = Precision::Double);
VKMCldBody* MakeScanBody(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                         bool isClosed = false, Precision precision = Precision::Double);
VKMCldBody* MakeCloudBody(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points,
                          Precision precision = Precision::Double);

/// The valid vertices and triangles of a mesh, or of all meshes of a body, merging nothing.
IndexedMesh ArraysOf(const VKMCldGenEntity& entity);
/// The points of a scan, or of each scan of a body or set.
std::vector<std::vector<VKMMathPoint>> PolylinesOf(const VKMCldGenEntity& entity);
/// Summed over those scans, with the closing segment of the closed ones.
double ScanLength(const VKMCldGenEntity& entity);

/// Three coordinates for each point, and back, for the calls that take raw arrays.
template <class Real = double>
std::vector<Real> Flattened(const std::vector<VKMMathPoint>& points) {
  std::vector<Real> xyz(3 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) points[i].CopyTo(&xyz[3 * i]);
  return xyz;
}
template <class Real>
std::vector<VKMMathPoint> PointsOf(const Real* xyz, int count) {
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < count; ++i) points.emplace_back(xyz + 3 * i);
  return points;
}

}  // namespace vkm::test
