#pragma once

#include <memory>

#include "platform/base/VKMExport.h"
#include "platform/meshops/terrain/VKMCldResCharacteristicPoints.h"

class VKMCldPolygon;

/// The peaks, troughs and saddles of the active part of a cloud mesh whose height is z, as
/// `VKMCldResCharacteristicPoints` defines them. A copy has its own settings and results.
class VKM_EXPORT VKMCldDTMCharacteristicPoints {
public:
  VKMCldDTMCharacteristicPoints();

  /// Also **sets the ring radius**, to 1.5 times the longest edge but at most 2 % of the diagonal
  /// of the mesh's box. The mesh's factory must outlive this object. Null changes nothing.
  void LoadMesh(VKMCldPolygon* mesh);
  void SetRingRadius(double radius) { _finder.SetRingRadius(radius); }
  /// The least slope, from a vertex to its ring, that counts; 0.1 at first.
  void SetSlopeValue(double slope) { _finder.SetSlopeValue(slope); }

  /// Answers 0 without a mesh.
  unsigned char Run() { return _finder.Run(); }

  /// Each answers the count, and a new array of rising vertex numbers or of three coordinates for
  /// each. Free it with `delete[]`; it is null when the count is 0.
  int GetPeaks(int*& vertices) const { return _finder.GetPeaks(vertices); }
  int GetPeaks(double*& xyz) const { return _finder.GetPeaks(xyz); }
  int GetSaddles(int*& vertices) const { return _finder.GetSaddles(vertices); }
  int GetSaddles(double*& xyz) const { return _finder.GetSaddles(xyz); }
  int GetTroughs(int*& vertices) const { return _finder.GetTroughs(vertices); }
  int GetTroughs(double*& xyz) const { return _finder.GetTroughs(xyz); }

private:
  VKMCldResCharacteristicPoints _finder;
  std::shared_ptr<const VKMCldResCharacteristicPoints::T_Mesh> _mesh;
};
