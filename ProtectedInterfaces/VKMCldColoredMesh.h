#pragma once

#include "platform/base/VKMExport.h"

class VKMCldPolygon;

/// Gives a display one colour for each corner of the triangles of a mesh.
class VKM_EXPORT VKMCldColoredMesh {
public:
  virtual VKMCldPolygon* GetMesh() { return _mesh; }
  /// The mesh stays the caller's. The colours stay as they are until `Compute`.
  virtual void SetMesh(VKMCldPolygon* mesh) { _mesh = mesh; }
  /// Answers 1 when done.
  virtual unsigned char Compute() = 0;
  /// Each output is three values from 0 to 255, in corner order. Nothing is written for a triangle
  /// beyond those computed. The last argument is not read.
  virtual void GetTriangleColor(int triangle, unsigned int* red, unsigned int* green,
                                unsigned int* blue, unsigned int* alpha, const int* extra) = 0;
  virtual ~VKMCldColoredMesh() = default;

private:
  VKMCldPolygon* _mesh = nullptr;
};
