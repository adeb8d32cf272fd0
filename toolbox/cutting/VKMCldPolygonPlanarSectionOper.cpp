/*
 * Cuts the meshes of a polygon or body with a plane and hands out the resulting polylines one at a
 * time as x, y, z triples. The constructors gather the meshes, Run replaces the sections with one
 * per mesh, and the getters move a cursor through them until they answer null. The float and
 * double getters share that cursor, so mixing them divides one sequence between them.
 * InitGetResult rewinds it without cutting again.
 */
#include "VKMCldPolygonPlanarSectionOper.h"

#include <optional>
#include <vector>

#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/section/VKMPolyPlanarSectionOper.h"

struct VKMCldPolygonPlanarSectionOper::Impl {
  struct Section {
    std::unique_ptr<VKMPolyPolygon2D> polygon;
    std::unique_ptr<VKMPolyPolygonVertex3DPositionLayer> positions;
    // Optional because the iterator can be built only once the polygon has been filled.
    std::optional<VKMPolyWireIter2D> wires;
  };

  void Add(const VKMCldPolygon* mesh) {
    if (auto view = mesh ? mesh->GetPolyMesh() : nullptr) meshes.push_back(std::move(view));
  }

  template <class Real>
  Real* NextPolyline(std::vector<Real>& buffer, int& count) {
    count = 0;
    for (; current < sections.size(); ++current) {
      const VKMPolyWire2D* wire = sections[current].wires->Next();
      if (!wire) continue;
      buffer.resize(3 * wire->vertices.size());
      VKMPolyWireVertexIter2D vertices(*wire);
      // Zero ends the walk, so it cannot stand for a vertex.
      while (const int vertex = vertices.Next()) {
        sections[current].positions->Get(vertex).CopyTo(&buffer[3 * count++]);
      }
      // The buffer is reused, so the next call of the same getter overwrites these coordinates or
      // moves them elsewhere.
      return buffer.data();
    }
    return nullptr;
  }

  /// Which triangles of each mesh face into the matter of a closed piece, its meshes' pieces
  /// nesting together; judged once, at the first section.
  const std::vector<std::optional<std::vector<bool>>>& Inwards() {
    // Only the constructors fill the list of meshes, so this cached answer keeps matching it by
    // index from one plane to the next.
    if (!inwards) {
      std::vector<const vkm::TriangleStore*> stores;
      for (const auto& mesh : meshes) stores.push_back(&mesh->Store());
      inwards = vkm::InwardTriangles(stores);
    }
    return *inwards;
  }

  std::vector<VKMRef<VKMIPolyMesh>> meshes;
  std::optional<std::vector<std::optional<std::vector<bool>>>> inwards;
  std::vector<Section> sections;
  std::size_t current = 0;
  std::vector<float> floats;
  std::vector<double> doubles;
};

VKMCldPolygonPlanarSectionOper::VKMCldPolygonPlanarSectionOper(VKMCldPolygon* mesh)
    : _impl(std::make_unique<Impl>()) {
  _impl->Add(mesh);
}

VKMCldPolygonPlanarSectionOper::VKMCldPolygonPlanarSectionOper(VKMCldBody* body)
    : _impl(std::make_unique<Impl>()) {
  if (!body) return;
  for (const VKMCldPolygon* mesh : body->GetMeshes()) _impl->Add(mesh);
}

VKMCldPolygonPlanarSectionOper::~VKMCldPolygonPlanarSectionOper() = default;

void VKMCldPolygonPlanarSectionOper::Run(VKMMathPlane* plane) {
  _impl->sections.clear();
  _impl->current = 0;
  if (!plane || !plane->IsValid()) return;
  const auto& inwards = _impl->Inwards();
  for (std::size_t index = 0; index < _impl->meshes.size(); ++index) {
    Impl::Section section;
    VKMPolyPlanarSectionOper().Run(*_impl->meshes[index], 0, *plane, section.polygon,
                                   section.positions, inwards[index] ? &*inwards[index] : nullptr);
    // Moving the section into the list moves only the pointer, so the polygon under the iterator
    // keeps its address.
    section.wires.emplace(*section.polygon);
    _impl->sections.push_back(std::move(section));
  }
}

void VKMCldPolygonPlanarSectionOper::InitGetResult() {
  for (Impl::Section& section : _impl->sections) section.wires->Reset();
  _impl->current = 0;
}

float* VKMCldPolygonPlanarSectionOper::GetResult(int& count) {
  return _impl->NextPolyline(_impl->floats, count);
}

double* VKMCldPolygonPlanarSectionOper::GetResultInDouble(int& count) {
  return _impl->NextPolyline(_impl->doubles, count);
}
