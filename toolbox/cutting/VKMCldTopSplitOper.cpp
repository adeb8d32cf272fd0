#include "VKMCldTopSplitOper.h"

#include "VKMCldPolygonServices.h"
#include "VKMCldTopBooleanOper.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/boolean/VKMPolyBooleanOper.h"
#include "platform/meshops/trim/VKMPolyTrimOper.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "toolbox/cutting/IntersectionLines.h"

namespace {

constexpr const char* kNoFallbackSwitch = "TEST_POLY_BOOLEAN_Kvr";

VKMCldBody* Wrapped(VKMGeoFactory& factory, VKMCldPolygon* mesh) {
  VKMCldBody* body = mesh ? factory.CreateCldBody(mesh) : nullptr;
  if (body) body->AddCell(mesh);
  return body;
}

VKMCldBody* SplitByBoolean(VKMGeoFactory& factory, VKMCldPolygon* mesh, VKMCldPolygon* tool,
                           bool keepsBehind) {
  // The wrappers go alone, or they would keep both meshes alive after the caller removes them.
  const vkm::ScopedGeometry meshBody(&factory, Wrapped(factory, mesh), VKMRemoval::Alone);
  const vkm::ScopedGeometry toolBody(&factory, Wrapped(factory, tool), VKMRemoval::Alone);
  VKMCldTopBooleanOper oper;
  oper.DoNotAddSecondOperand(1);
  try {
    return oper.RunNew(meshBody.Get(), toolBody.Get(), 1, keepsBehind ? 1 : 0);
  } catch (const VKMError&) {
    return nullptr;
  }
}

/// The side of the tool on which a piece of the trim lies: 1 in front of the tool's outward
/// normals, -1 behind, 0 when nothing tells. It is read where the piece leaves the tool, along its
/// borders on the tool, each by its length; a piece that no cut reaches, or whose cuts disagree
/// evenly, goes by the side of the tool's nearest point at its clearest triangle.
int SideOfPiece(const vkm::TriangleStore& piece, const vkm::TriangleStore& tool, double onTool) {
  double vote = 0;
  std::vector<VKMMathPoint> centroids;
  for (const int triangle : piece.Triangles()) {
    const auto corners = piece.CornerPositions(triangle);
    centroids.push_back(Lerp(Lerp(corners[0], corners[1], 0.5), corners[2], 1.0 / 3));
    const std::array<int, 3> neighbours = piece.Neighbours(triangle);
    for (int side = 0; side < 3; ++side) {
      if (neighbours[side] != 0) continue;
      const VKMMathPoint& from = corners[side];
      const VKMMathPoint& to = corners[vkm::NextCorner(side)];
      const VKMMathPoint& off = corners[vkm::PreviousCorner(side)];
      const VKMMathPoint middle = Lerp(from, to, 0.5);
      const std::optional<VKMMathVector> normal = vkm::NormalAtNearest(tool, middle, onTool);
      if (!normal) continue;
      const double height = Dot(off - middle, *normal);
      if (height != 0) vote += (height > 0 ? 1 : -1) * from.DistanceTo(to);
    }
  }
  if (vote != 0) return vote > 0 ? 1 : -1;
  return vkm::SideOfSurface(tool, centroids);
}

/// Mode 0 keeps what lies in front of the tool, as the boolean route does with the tool reversed.
HRESULT SplitByTrim(VKMGeoFactory& factory, const VKMCldPolygon& mesh, const VKMCldPolygon& tool,
                    bool keepsBehind, VKMCldBody*& result) {
  const auto copy = vkm::MakePolyMesh(mesh.GetArrays());
  const auto toolMesh = tool.GetPolyMesh();
  const auto orientedTool = vkm::MakePolyMesh(tool.GetArrays());
  if (!copy || !toolMesh || !orientedTool) return E_FAIL;
  if (!vkm::OrientOutwards(orientedTool->Store())) return E_FAIL;
  const auto lines = vkm::IntersectionLines(*copy, *toolMesh, VKMPolyBooleanOper::Intersection);
  if (!lines) return E_FAIL;
  if (lines->empty()) return S_OK;

  VKMPolyTrimOper trim(copy, &factory.GetTolerance());
  if (trim.AddTrimPoints(lines->data(), static_cast<int>(lines->size())) != 0) return E_FAIL;
  if (trim.Run() != 0) return E_FAIL;
  int count = 0;
  VKMIPolyMesh** pieces = nullptr;
  trim.GetComponents(count, pieces);

  vkm::ScopedGeometry body(&factory, factory.CreateCldBody());
  if (!body) return E_FAIL;
  const double onTool = factory.GetTolerance().GetResolution();
  const int keptSide = keepsBehind ? -1 : 1;
  for (int piece = 0; piece < count; ++piece) {
    if (SideOfPiece(pieces[piece]->Store(), orientedTool->Store(), onTool) != keptSide) continue;
    VKMCldPolygon* cell = VKMCldPolygonServices::CreatePolygonFromPolyMesh(
        VKMGeoFactoryProtected::GetFactoryProtectedInterface(&factory), pieces[piece], body.Get());
    if (!body->AddCell(cell)) return E_FAIL;
  }
  result = body.Keep();
  return S_OK;
}

}  // namespace

HRESULT VKMCldTopSplitOper::Run(VKMCldPolygon* mesh, VKMCldPolygon* tool) {
  if (!_factory) return E_FAIL;
  _result = SplitByBoolean(*_factory, mesh, tool, _mode != 0);
  if (_result) return S_OK;
  if (VKMGetEnv(kNoFallbackSwitch) || !mesh || !tool) return E_FAIL;
  try {
    return SplitByTrim(*_factory, *mesh, *tool, _mode != 0, _result);
  } catch (const VKMError&) {
    return E_FAIL;
  }
}

VKMCldBody* VKMCldTopSplitOper::GetResult() { return vkm::DiscardIfEmpty(_result); }
