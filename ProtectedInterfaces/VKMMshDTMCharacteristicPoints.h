#pragma once

#include "platform/base/VKMExport.h"

class VKMIPolyMesh;

/// The peaks, troughs and saddles of a polyhedral terrain whose height is z, as
/// `VKMCldResCharacteristicPoints` defines them.
class VKM_EXPORT VKMMshDTMCharacteristicPoints {
public:
  /// Never null. The caller deletes it.
  static VKMMshDTMCharacteristicPoints* NewOper();
  virtual ~VKMMshDTMCharacteristicPoints();

  /// Holds a reference on the mesh. Null changes nothing.
  virtual void SetMesh(VKMIPolyMesh* mesh) = 0;
  /// Answers 0 without a mesh.
  virtual unsigned char Run() = 0;
  /// The least slope, from a vertex to its ring, that counts; 0.1 at first.
  virtual void SetSlopeValue(double slope) = 0;
  /// Until it is set, 1.5 mean edge lengths.
  virtual void SetRingRadius(double radius) = 0;

  /// Each answers the count, and a new array of three coordinates for each vertex or of their
  /// rising numbers. Free it with `delete[]`; it is null when the count is 0.
  virtual int GetPeaks(double*& xyz) = 0;
  virtual int GetPeaks(int*& vertices) = 0;
  virtual int GetTroughs(double*& xyz) = 0;
  virtual int GetTroughs(int*& vertices) = 0;
  virtual int GetSaddles(double*& xyz) = 0;
  virtual int GetSaddles(int*& vertices) = 0;
};
