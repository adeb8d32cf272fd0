#include "VKMCldTopSplitOper.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "VKMCldTopBooleanOper.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/BoxTree.h"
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

/// The trim places its cuts no closer than the model's resolution: a kept piece whose cuts moved
/// more than this part of its area off the tool is refused, not handed out.
constexpr double kCutAreaPrecision = 1e-4;

/// What a piece of the trim tells of its place against the tool.
struct PieceReading {
  /// 1 in front of the tool's outward normals, -1 behind, 0 when nothing tells.
  int side = 0;
  double area = 0;
  /// The area that the cuts may have moved into or out of the piece: each border on the tool by
  /// its length and by how far its ends lie off the tool, as where the trim snapped them.
  double displacedArea = 0;
};

/// The side is read where the piece leaves the tool, along its borders on the tool, each by its
/// length; a piece that no cut reaches, or whose cuts disagree evenly, goes by the side of the
/// tool's nearest point at its clearest triangle.
PieceReading ReadPiece(const vkm::TriangleStore& piece, const vkm::TriangleStore& tool,
                       double onTool) {
  PieceReading reading;
  const auto offTool = [&](const VKMMathPoint& point) {
    const auto hit = tool.Tree().Nearest(point);
    return hit ? point.DistanceTo(hit->point) : 0.0;
  };
  double vote = 0;
  std::vector<VKMMathPoint> centroids;
  for (const int triangle : piece.Triangles()) {
    const auto corners = piece.CornerPositions(triangle);
    centroids.push_back(Lerp(Lerp(corners[0], corners[1], 0.5), corners[2], 1.0 / 3));
    reading.area += Cross(corners[1] - corners[0], corners[2] - corners[0]).Norm() / 2;
    const std::array<int, 3> neighbours = piece.Neighbours(triangle);
    for (int side = 0; side < 3; ++side) {
      if (neighbours[side] != 0) continue;
      const VKMMathPoint& from = corners[side];
      const VKMMathPoint& to = corners[vkm::NextCorner(side)];
      const VKMMathPoint& off = corners[vkm::PreviousCorner(side)];
      const VKMMathPoint middle = Lerp(from, to, 0.5);
      const std::optional<VKMMathVector> normal = vkm::NormalAtNearest(tool, middle, onTool);
      if (!normal) continue;
      const double length = from.DistanceTo(to);
      reading.displacedArea += length * std::max(offTool(from), offTool(to));
      const double height = Dot(off - middle, *normal);
      if (height != 0) vote += (height > 0 ? 1 : -1) * length;
    }
  }
  reading.side = vote != 0 ? (vote > 0 ? 1 : -1) : vkm::SideOfSurface(tool, centroids);
  return reading;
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

  std::vector<VKMRef<VKMIPolyMesh>> uncut;
  std::optional<VKMPolyTrimOper> trim;  // which owns the pieces of a cut
  std::vector<VKMIPolyMesh*> pieces;
  if (lines->empty()) {
    // An open tool that misses the mesh has no sides there; a closed one holds each piece or not.
    if (!orientedTool->Store().IsClosed()) return S_OK;
    for (const std::vector<int>& piece : copy->Store().ConnectedPieces()) {
      pieces.push_back(uncut.emplace_back(vkm::ExtractMesh(*copy, piece)).Get());
    }
  } else {
    trim.emplace(copy, &factory.GetTolerance());
    if (trim->AddTrimPoints(lines->data(), static_cast<int>(lines->size())) != 0) return E_FAIL;
    if (trim->Run() != 0) return E_FAIL;
    int count = 0;
    VKMIPolyMesh** components = nullptr;
    trim->GetComponents(count, components);
    pieces.assign(components, components + count);
  }

  vkm::ScopedGeometry body(&factory, factory.CreateCldBody(factory.CreateCldSetOfPointsD()));
  if (!body) return E_FAIL;
  const double onTool = factory.GetTolerance().GetResolution();
  const int keptSide = keepsBehind ? -1 : 1;
  for (VKMIPolyMesh* const piece : pieces) {
    const PieceReading reading = ReadPiece(piece->Store(), orientedTool->Store(), onTool);
    if (reading.side != keptSide) continue;
    if (!(reading.displacedArea <= kCutAreaPrecision * reading.area)) return E_FAIL;
    VKMCldPolygon* cell = VKMCldPolygonServices::CreatePolygonFromPolyMesh(
        VKMGeoFactoryProtected::GetFactoryProtectedInterface(&factory), piece, body.Get());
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
