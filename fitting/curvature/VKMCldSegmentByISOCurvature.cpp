/*
 * Splits a mesh into connected zones of sharp and flat triangles by a curvature per vertex.
 * GetMinMaxCurvatures fills the curvatures and answers their range, which can guide the threshold
 * for Run. Run marks the active triangles and floods equal marks into zones, which the getters
 * then lend out by number. Loading another mesh drops curvatures and zones; loading the same one
 * again keeps them.
 */
#include "VKMCldSegmentByISOCurvature.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "VKMCldCSMCurvatures.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/VKMMathConstants.h"
#include "toolbox/mesh/TriangleFlood.h"

namespace {

enum class Mark : unsigned char { Closed, Flat, Sharp };

/// The triangles of the seed's mark that neighbours connect to it, breadth first. Closes them.
std::vector<int> FloodZone(const VKMCldPolygon& mesh, int seed, std::vector<Mark>& marks) {
  // The seed is closed before the flood and the others as they are accepted, so no triangle enters
  // a zone twice.
  const Mark mark = std::exchange(marks[seed], Mark::Closed);
  return vkm::FloodTriangles(mesh, seed, [&](int triangle) {
    if (marks[triangle] != mark) return false;
    marks[triangle] = Mark::Closed;
    return true;
  });
}

// Zones count from 1. The pointer leads into the zone's own storage, so it holds until the next
// Run or the loading of another mesh.
int LendZone(std::vector<std::vector<int>>& zones, int zone, int*& triangles) {
  triangles = nullptr;
  if (zone < 1 || zone > std::ssize(zones)) return 0;
  triangles = zones[zone - 1].data();
  return static_cast<int>(zones[zone - 1].size());
}

}  // namespace

void VKMCldSegmentByISOCurvature::LoadMesh(VKMCldPolygon* mesh) {
  if (!mesh || mesh == _mesh) return;
  _mesh = mesh;
  _curvatures.clear();
  _sharpZones.clear();
  _flatZones.clear();
}

int VKMCldSegmentByISOCurvature::GetMinMaxCurvatures(double radius, int type, double& min,
                                                     double& max) {
  using Curvatures = VKMCldCSMCurvatures;
  if (!_mesh || type < Curvatures::Maximum || type > Curvatures::Gaussian) return 1;
  const std::unique_ptr<Curvatures> estimator(Curvatures::NewOper());
  estimator->LoadMesh(_mesh);
  // Vertices count from 1, so slot 0 stays unused.
  _curvatures.resize(_mesh->GetPointCount() + 1);
  min = VKMdoubleMax;
  max = -VKMdoubleMax;
  for (int vertex = 1; vertex <= _mesh->GetPointCount(); ++vertex) {
    double first = 0, second = 0;
    // If no vertex gets an estimate, min stays above max.
    if (estimator->GetCurvatures(vertex, radius, first, second, nullptr, nullptr) != 0) continue;
    _curvatures[vertex] = Curvatures::EvalCurvature(Curvatures::CurvatureType{type}, first, second);
    min = std::min(min, _curvatures[vertex]);
    max = std::max(max, _curvatures[vertex]);
  }
  return 0;
}

int VKMCldSegmentByISOCurvature::Run(double threshold) {
  if (!_mesh) return 1;
  _curvatures.resize(_mesh->GetPointCount() + 1);
  const auto isSharp = [&](int vertex) { return _curvatures[vertex] >= threshold; };
  std::vector<Mark> marks(_mesh->GetTriangleCount() + 1, Mark::Closed);
  for (const int triangle : _mesh->GetActiveTriangles()) {
    // One corner at the threshold is enough: with 0.5, corners of 0.1, 0.2 and 0.5 make a sharp
    // triangle.
    marks[triangle] =
        std::ranges::any_of(_mesh->GetCorners(triangle), isSharp) ? Mark::Sharp : Mark::Flat;
  }
  _sharpZones.clear();
  _flatZones.clear();
  for (int seed = 1; seed < std::ssize(marks); ++seed) {
    if (marks[seed] == Mark::Closed) continue;
    auto& zones = marks[seed] == Mark::Sharp ? _sharpZones : _flatZones;
    zones.push_back(FloodZone(*_mesh, seed, marks));
  }
  return 0;
}

int VKMCldSegmentByISOCurvature::GetTrianglesOfSharpZone(int zone, int*& triangles) {
  return LendZone(_sharpZones, zone, triangles);
}

int VKMCldSegmentByISOCurvature::GetTrianglesOfFlatZone(int zone, int*& triangles) {
  return LendZone(_flatZones, zone, triangles);
}
