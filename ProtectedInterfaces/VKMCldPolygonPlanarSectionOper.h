#pragma once

#include <memory>

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMMathPlane;

/// Cuts meshes by a plane, and hands the section out polyline by polyline.
///
/// Inactive triangles are cut too. A polyline has two points or more, and a closed one repeats its
/// first point exactly. It ends at a border and where the section branches. Round a solid it turns
/// counter-clockwise about the plane's normal, and round a cavity clockwise, whatever the winding
/// of the triangles: the side that each closed piece faces is told by its volume, the pieces of all
/// the meshes nesting together, once, at the first `Run`. On an open piece a polyline runs as the
/// store reads its triangles: the same way across a piece of mixed winding, the other way once
/// every triangle is turned. A piece with a hole, with a triangle that is not finite or with an
/// edge of more than two triangles is open. The sides are those of the meshes as they stand at the
/// first `Run`: after an edit of a mesh, a new operator reads it afresh. Further planes cost only
/// the triangles near them.
class VKM_EXPORT VKMCldPolygonPlanarSectionOper {
public:
  /// Null leaves nothing to cut.
  explicit VKMCldPolygonPlanarSectionOper(VKMCldPolygon* mesh);
  /// Takes the meshes that the body holds now.
  explicit VKMCldPolygonPlanarSectionOper(VKMCldBody* body);
  ~VKMCldPolygonPlanarSectionOper();
  VKMCldPolygonPlanarSectionOper(const VKMCldPolygonPlanarSectionOper&) = delete;
  VKMCldPolygonPlanarSectionOper& operator=(const VKMCldPolygonPlanarSectionOper&) = delete;

  /// Replaces the section; a null plane, or one that is not valid (`VKMMathPlane::IsValid`), leaves
  /// none.
  void Run(VKMMathPlane* plane);

  /// Goes back to the first polyline.
  void InitGetResult();
  /// The next polyline, mesh by mesh, as three coordinates for each of `count` points; null and 0
  /// after the last. The two calls walk one sequence. The array is the operator's, and lasts until
  /// the next of either call.
  float* GetResult(int& count);
  double* GetResultInDouble(int& count);

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
