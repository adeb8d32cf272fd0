/*
 * Welds the face meshes of a polyhedral body into one mesh, rebuilds a clean body from that, and
 * on request converts it to exact shells. Run takes the steps in a fixed order: Clean makes the
 * body and a map of blank forms, RecogniseForms fills these in place, and Convert reads both. Each
 * source face with a mesh becomes one subset of the welded mesh, which the builder then splits
 * into connected pieces.
 */
#include "platform/modeler/reconstruction/VKMConvertPolyBodyToBrep.h"

#include "platform/math/PointGrid.h"
#include "platform/meshops/recognition/VKMPolyCanonicRecognizePolyFace.h"
#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/reconstruction/VKMBuildPolyBodyFromSegm.h"
#include "platform/modeler/reconstruction/VKMPolyBodySegToBrep.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/VKMBody.h"

namespace {

/// Gathers meshes into one, in which a vertex on the border of each is that of an earlier one that
/// lies within the resolution.
class MeshWelder {
public:
  explicit MeshWelder(double resolution) : _resolution(resolution), _borderPoints(resolution) {}

  /// Answers the numbers that its triangles get.
  std::vector<int> Add(const VKMIPolyMesh& mesh) {
    const std::vector<int> triangles = mesh.GetTriangles();
    std::vector<bool> isOnBorder(mesh.GetMaxVertexNumber() + 1);
    for (const int triangle : triangles) {
      const vkm::TriangleCorners corners = mesh.GetTriangleVertices(triangle);
      const std::array<int, 3> neighbours = mesh.GetTriangleNeighbours(triangle);
      for (int side = 0; side < 3; ++side) {
        if (neighbours[side] != 0) continue;
        isOnBorder[corners[side]] = isOnBorder[corners[(side + 1) % 3]] = true;
      }
    }
    // Leads from vertex numbers of the added mesh to those of the welded one. Inner vertices
    // always get a new vertex, so nothing is merged inside a mesh.
    std::vector<int> images(isOnBorder.size());
    for (const int vertex : mesh.GetVertices()) {
      const VKMMathPoint position = mesh.GetVertexPosition(vertex);
      images[vertex] = isOnBorder[vertex] ? WeldedVertex(position) : _welded->AddVertex(position);
    }
    std::vector<int> added;
    for (const int triangle : triangles) {
      vkm::TriangleCorners corners = mesh.GetTriangleVertices(triangle);
      for (int& corner : corners) corner = images[corner];
      const auto [a, b, c] = corners;
      // Welding can bring two corners of a narrow triangle together; such a triangle is dropped
      // and its number is missing from the answer.
      if (a != b && b != c && c != a) added.push_back(_welded->AddTriangle(a, b, c));
    }
    return added;
  }

  VKMIPolyMesh* Result() const { return _welded; }

private:
  // Compares with stored points only, so welding does not creep along a row. With a resolution of
  // 0.001, a point at 1.0004 joins one at 1.0000, but one at 1.0012 becomes new, although it is
  // 0.0008 from the second.
  int WeldedVertex(const VKMMathPoint& position) {
    if (const auto near = _borderPoints.Nearest(position, _resolution)) return _vertices[*near];
    _borderPoints.Add(position);
    return _vertices.emplace_back(_welded->AddVertex(position));
  }

  double _resolution;
  VKMRef<VKMIPolyMesh> _welded = vkm::MakePolyMesh();
  vkm::PointGrid _borderPoints;
  std::vector<int> _vertices;  // in step with the border points
};

}  // namespace

int VKMConvertPolyBodyToBrep::Run() {
  _cleaned.Reset();
  _formsByFace.reset();
  _result = nullptr;
  if (!_factory || !_source) return 1;
  Clean();
  if (!_cleaned) return 1;
  // Must be the condition under which Clean attaches forms, because RecogniseForms writes through
  // the pointers in the map.
  if (_converts || _attachesForms) RecogniseForms();
  if (_converts) Convert();
  // A run that only cleans succeeds once there is a cleaned body.
  return _converts && !_result ? 1 : 0;
}

void VKMConvertPolyBodyToBrep::Clean() {
  MeshWelder welder(_factory->GetResolution());
  VKMPolyIntegerSetPartition partition;
  for (const VKMPolyFace* face : _source->GetFaces()) {
    if (face->GetMesh()) partition.MakeSubSet(welder.Add(*face->GetMesh()));
  }
  VKMBuildPolyBodyFromSegm builder(_factory, _data, welder.Result());
  builder.SetTrimFillets(1);
  builder.AttachCanonicSurfaces(_converts || _attachesForms);
  builder.SetPartition(&partition, nullptr);
  // The status can be ignored: without a result GetResult gives nulls, and Run stops on a null
  // body.
  builder.Run();
  VKMPolyBody* body = nullptr;
  VKMMapOfPtrToPtr* formsByFace = nullptr;
  builder.GetResult(body, formsByFace);
  _cleaned = VKMRef<VKMPolyBody>::Adopt(body);
  _formsByFace.reset(formsByFace);
}

void VKMConvertPolyBodyToBrep::RecogniseForms() {
  for (const VKMPolyFace* face : _cleaned->GetFaces()) {
    VKMPolyCanonicRecognizePolyFace recogniser(face->GetMesh());
    recogniser.SetFiltreAlignPts(1);
    recogniser.Run();
    // Overwrites the form that the body owns, so the map needs no change.
    recogniser.GetType(*static_cast<VKMPolyGeometricForm*>((*_formsByFace)[face]));
  }
}

void VKMConvertPolyBodyToBrep::Convert() {
  VKMPolyBodySegToBrep converter(_factory, _data, nullptr, _cleaned, _formsByFace.get());
  converter.Run();
  _result = converter.GetResult();
  VKMMapOfIntToPtr patchBodies;
  converter.GetResult(patchBodies);
  // The one-face bodies were needed only for sewing. The result has cells of its own, so they are
  // removed from the factory even when the sewing gave nothing.
  for (const auto& [patch, body] : patchBodies) {
    _factory->Remove(static_cast<VKMBody*>(body), VKMRemoval::WithDependencies);
  }
}
