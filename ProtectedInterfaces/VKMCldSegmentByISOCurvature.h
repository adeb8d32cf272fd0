#pragma once

#include <vector>

#include "platform/base/VKMExport.h"

class VKMCldPolygon;

/// Cuts a mesh into connected zones of flat and of sharp triangles, by a threshold on curvature.
///
/// Call `LoadMesh`, `GetMinMaxCurvatures`, then `Run` as often as needed. Both of these answer 0
/// when done and 1 when refused. A copy has its own curvatures and zones.
class VKM_EXPORT VKMCldSegmentByISOCurvature {
public:
  /// Another mesh resets the curvatures to 0 and drops the zones. Null changes nothing.
  void LoadMesh(VKMCldPolygon* mesh);

  /// Computes a `VKMCldCSMCurvatures::CurvatureType` at each vertex, and gives the range. A vertex
  /// whose estimate fails keeps its value. When all fail, the range is inside out.
  int GetMinMaxCurvatures(double radius, int type, double& min, double& max);

  /// A triangle is sharp when a corner reaches the threshold. Only active ones join a zone.
  int Run(double threshold);

  int GetNbSharpZones() const { return static_cast<int>(_sharpZones.size()); }
  int GetNbFlatZones() const { return static_cast<int>(_flatZones.size()); }

  /// Zones count from 1. Answers the number of triangles, or 0 and null for an unknown zone. The
  /// array is lent until the next `LoadMesh` or `Run`.
  int GetTrianglesOfSharpZone(int zone, int*& triangles);
  int GetTrianglesOfFlatZone(int zone, int*& triangles);

private:
  VKMCldPolygon* _mesh = nullptr;
  std::vector<double> _curvatures;  // by vertex
  std::vector<std::vector<int>> _sharpZones;
  std::vector<std::vector<int>> _flatZones;
};
