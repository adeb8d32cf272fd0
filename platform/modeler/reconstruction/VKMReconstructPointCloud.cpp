/*
 * Turns each primitive of a detector that has enough points into a bounded face or, in mesh mode,
 * into a mesh on the source body's points. Run fills the map for its mode under the primitive's
 * number, and the two getters look results up there without building anything.
 */
#include "platform/modeler/reconstruction/VKMReconstructPointCloud.h"

#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/detection/FormTriangulation.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "platform/modeler/reconstruction/VKMPolyBuildCanonicFace.h"

int VKMReconstructPointCloud::Run() {
  // Emptied ahead of the check, so a run that answers 1 leaves no earlier result to be looked up.
  _faces.clear();
  _meshes.clear();
  if (!_factory || !_detector || (_mode == Meshes && !_source)) return 1;
  for (int primitive = 1; primitive <= _detector->GetNbPrimitives(); ++primitive) {
    if (std::ssize(_detector->GetPrimitiveContent(primitive)) < _leastPointCount) continue;
    if (_mode == Meshes) {
      _meshes[primitive] = MakeMesh(primitive);
    } else {
      // A null from the builder is stored too, and Run still answers 0: success has to be judged
      // per primitive, through the getters.
      _faces[primitive] = MakeFace(primitive);
    }
  }
  return 0;
}

VKMBody* VKMReconstructPointCloud::GetBody(int primitive) const {
  return _faces.contains(primitive) ? _faces.at(primitive) : nullptr;
}

VKMCldPolygon* VKMReconstructPointCloud::GetPolygon(int primitive) const {
  return _meshes.contains(primitive) ? _meshes.at(primitive) : nullptr;
}

VKMBody* VKMReconstructPointCloud::MakeFace(int primitive) const {
  const std::span<const int> content = _detector->GetPrimitiveContent(primitive);
  std::vector<double> xyz(3 * content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    _detector->GetPoints()[content[i] - 1].CopyTo(&xyz[3 * i]);
  }
  return VKMPolyBuildCanonicFace::MakeFace(_factory, _detector->GetGeometricForm(primitive),
                                           static_cast<int>(content.size()), xyz.data(),
                                           /*boundsAngle=*/1);
}

VKMCldPolygon* VKMReconstructPointCloud::MakeMesh(int primitive) const {
  std::vector<int> numbers;
  for (const int point : _detector->GetPrimitiveContent(primitive)) {
    const auto entry = _sourcePoints.find(point - 1);
    if (entry != _sourcePoints.end() && _source->IsListedByNumber(entry->second)) {
      numbers.push_back(entry->second);
    }
  }
  const auto triangles = vkm::TriangulateOnForm(_detector->GetGeometricForm(primitive),
                                                _source->GetPointsByNumber(numbers));
  VKMCldPolygon* mesh = triangles.empty() ? nullptr : _factory->CreateCldPolygon(_source);
  if (!mesh) return nullptr;

  std::vector<int> vertices(numbers.size());
  for (auto corners : triangles) {
    for (int& corner : corners) {
      // Zero means not yet added, so a point shared by several triangles enters the mesh once, and
      // one that no triangle uses stays out. The corner changes here from an index into `numbers`
      // to the mesh's own point number.
      if (vertices[corner] == 0) vertices[corner] = mesh->AddPointByNumber(numbers[corner]);
      corner = vertices[corner];
    }
    mesh->AddTriangle(corners);
  }
  return mesh;
}
