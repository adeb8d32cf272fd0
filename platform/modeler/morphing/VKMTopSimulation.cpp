/*
 * Deforms a copy of a body of meshes and leaves the source points where they are. `Run` asks the
 * zone which points may move, copies the body cell by cell, then overwrites the copied positions
 * with their images. One table from source to copied point numbers links these steps, and all
 * cells share it. The result is stored only once every step has succeeded.
 */
#include "platform/modeler/morphing/VKMTopSimulation.h"

#include "platform/cloud/VKMCldCellAttributes.h"
#include "platform/cloud/VKMCldPointAttributes.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/modeler/morphing/VKMMarshDefine.h"

namespace {

/// The number of each point's copy, or 0.
using PointCopies = vkm::SlotTable<int>;

// Two meshes that use point 7 both get its single copy, because `copies` outlives the call;
// without that, neighbouring meshes would come apart when moved.
void CopyVertices(const VKMCldPolygon& mesh, VKMCldPolygon& copy, PointCopies& copies) {
  for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
    const int number = mesh.GetPointNumberAt(vertex);
    if (number == 0) {
      // Point number 0 marks an empty vertex. Adding and removing a placeholder uses up its
      // number, so later vertices keep theirs.
      copy.RemovePointAt(copy.AddPoint({}));
      continue;
    }
    if (copies.Get(number) == 0) {
      copies.Set(number, copy.GetPointSet()->AddPoint(mesh.GetPointByNumber(number)));
    }
    copy.CopyDataAt(copy.AddPointByNumber(copies.Get(number)), mesh, vertex);
  }
}

// Relies on rising triangle numbers and on a count that includes removed ones. For valid triangles
// 1 and 4, numbers 2 and 3 are added and removed before 4 is added.
void CopyTriangles(const VKMCldPolygon& mesh, VKMCldPolygon& copy) {
  const std::vector<int> triangles = mesh.GetValidTriangles();
  for (const int triangle : triangles) {
    // Any corners serve to take the number of a removed triangle.
    while (copy.GetTriangleCount() + 1 < triangle) {
      copy.RemoveTriangle(copy.AddTriangle(mesh.GetCorners(triangle)));
    }
    copy.AddTriangle(mesh.GetCorners(triangle));
  }
}

void CopyAttributes(const VKMCldPolygon& mesh, VKMCldPolygon& copy) {
  VKMCldCellAttributes::DuplicateCellAttributes(&mesh, &copy);
  for (const VKMHWBAttribute* attribute : mesh.GetAttributes()) {
    const auto* values = dynamic_cast<const VKMCldPointAttributes*>(attribute);
    VKMCldPointAttributes* const image = values ? values->CreateOfSameType() : nullptr;
    if (!image) continue;
    copy.PutAttribute(image);
    for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
      // The entry must exist before the copy by equal vertex number, which holds because
      // `CopyVertices` kept the numbering.
      image->AddAttribute();
      image->CopyAttribute(values, vertex, vertex);
    }
  }
}

/// Null when a cell is no mesh.
VKMCldBody* CopyBody(VKMGeoFactory& factory, const VKMCldBody& body, PointCopies& copies) {
  const bool isDouble = body.GetPointSet()->IsDoublePrecision();
  vkm::ScopedGeometry result(
      &factory, factory.CreateCldBody(isDouble ? factory.CreateCldSetOfPointsD() : nullptr));
  for (int rank = 1; rank <= body.GetCellCount(); ++rank) {
    const auto* mesh = dynamic_cast<const VKMCldPolygon*>(body.GetCell(rank));
    if (!mesh) return nullptr;
    VKMCldPolygon& copy = *factory.CreateCldPolygon(result.Get());
    CopyVertices(*mesh, copy, copies);
    CopyTriangles(*mesh, copy);
    CopyAttributes(*mesh, copy);
    result->AddCell(&copy);
  }
  return result.Keep();
}

}  // namespace

int VKMTopSimulation::Run() {
  _result = {};
  if (!_body || !_body->GetPointSet() || !_zone) return 1;
  // The zone needs its body before `Prepare`, and must be prepared before it lists points.
  _zone->SetBody(_body);
  VKMRawCollint movable;
  if (_zone->Prepare() != 0 || _zone->GetMovablePoints(movable) != 0) return 1;

  PointCopies copies;
  vkm::ScopedGeometry result(_factory, CopyBody(*_factory, *_body, copies));
  if (!result) return 1;
  for (const int number : movable) {
    const int copy = copies.Get(number);
    // A movable point that no mesh uses was never copied.
    if (copy == 0) continue;
    // The image is taken from the source position, so a number listed twice is not displaced
    // twice.
    const std::optional<VKMMathPoint> image =
        _definition->GetImage(_body->GetPointByNumber(number));
    if (!image) return 1;
    result->SetPointByNumber(copy, *image);
    // Read back, since a set of floats may overflow.
    if (!result->GetPointByNumber(copy).IsFinite()) return 1;
  }
  _result = std::move(result);
  return 0;
}

VKMTopSimulation* VKMCreateTopSimulation(VKMGeoFactory* factory, VKMTopData*,
                                         const VKMSpaceDeformationMapDefine* definition,
                                         VKMCldBody* body) {
  return factory && definition && body ? new VKMTopSimulation(*factory, *definition, body)
                                       : nullptr;
}
