#include "VKMPolyMesh_FillHole.h"

#include "meshedit/holes/BoundaryFlattening.h"
#include "meshedit/holes/ContourCap.h"
#include "meshedit/holes/FlatMesh.h"
#include "meshedit/holes/PartialFill.h"
#include "meshedit/holes/Refinement.h"
#include "platform/base/VKMMap.h"
#include "platform/poly/VKMPolyGeoUtil.h"
#include "platform/poly/VKMPolyMeshImpl.h"

using namespace vkm::holes;

namespace {

constexpr int kSmallestLoop = 3;
constexpr double kMeanEdgeStep = 0.0;
constexpr float kBridgeTangentRatio = 1.0F;

void AppendCoordinates(VKMRawColldouble& list, const VKMMathPoint& point) {
  for (const double coordinate : point.ToArray()) list.Append(coordinate);
}

}  // namespace

struct VKMPolyMesh_FillHole::Boundary {
  std::vector<VKMMathPoint> points;
  /// Their signs do not matter. They may stop short of the points.
  std::vector<VKMMathVector> normals;
};

VKMPolyMesh_FillHole::~VKMPolyMesh_FillHole() = default;

void VKMPolyMesh_FillHole::SetPtsInsertionParameters(int option, double step) {
  _settings.insertionOption = option;
  _settings.step = step;
}

void VKMPolyMesh_FillHole::GetVertices_Hole(VKMRawColldouble& first,
                                            VKMRawColldouble& second) const {
  first.RemoveAll();
  second.RemoveAll();
}

void VKMPolyMesh_FillHole::FinTraitementTrou() {
  _patch.Reset();
  _flatPositions.RemoveAll();
  _liftedPositions.RemoveAll();
  _liftedVertices.RemoveAll();
}

HRESULT VKMPolyMesh_FillHole::FillHole(VKMRawCollint loop) {
  if (!_mesh) return Fail(kNoMesh);
  if (!loop.IsEmpty() && loop[loop.Size()] == loop[1]) loop.RemovePosition(loop.Size());
  FinTraitementTrou();
  if (loop.Size() < kSmallestLoop) return Fail(kNoContourMesh);

  Boundary boundary = PreTraitementProj(loop);
  const VKMRef<VKMIPolyMesh> ring = ExtractionFR(*_mesh, loop);
  if (!ring) return Fail(kNoFirstRing);
  if (const auto border = IsAPartialFill(*ring, loop.Size())) {
    return PartialFillHole(*ring, *border, FirstNumbers(loop.Size()));
  }

  // The first pass only supplies a well-shaped disc for the second to flatten.
  if (FAILED(RunPass(*ring, boundary, kMeanEdgeStep))) return E_FAIL;
  GatherNormalsByPosition(loop, boundary);
  const VKMRef<VKMIPolyMesh> disc = _patch;
  return RunPass(*disc, boundary, _settings.step);
}

HRESULT VKMPolyMesh_FillHole::Fail(int error) {
  _error = error;
  FinTraitementTrou();
  return E_FAIL;
}

VKMPolyMesh_FillHole::Boundary VKMPolyMesh_FillHole::PreTraitementProj(const VKMRawCollint& loop) {
  Boundary boundary;
  for (const int vertex : loop) boundary.points.push_back(_mesh->GetVertexPosition(vertex));
  for (const int vertex : loop) {
    VKMMathVector normal;
    if (FAILED(VKMPolyGeoUtil(*_mesh).GetVertexNormal(vertex, normal))) {
      _error = kNoNormal;
      break;
    }
    boundary.normals.push_back(normal);
  }
  return boundary;
}

/// Gives every point a normal, which is zero where the mesh has none.
void VKMPolyMesh_FillHole::GatherNormalsByPosition(const VKMRawCollint& loop, Boundary& boundary) {
  VKMMapOfFloatsToInt vertexAt(loop.Size());
  for (int rank = 1; rank <= loop.Size(); ++rank) {
    vertexAt.Insert(boundary.points[rank - 1].ToArray<float>(), loop[rank]);
  }
  boundary.normals.clear();
  for (int rank = 1; rank <= loop.Size(); ++rank) {
    const int* vertex = vertexAt.Find(_patch->GetVertexPosition(rank).ToArray<float>());
    if (!vertex) _error = kVertexNotFound;
    VKMPolyGeoUtil(*_mesh).GetVertexNormal(vertex ? *vertex : rank,
                                           boundary.normals.emplace_back());
  }
}

/// Replaces the patch by one that is meshed in the flattening of `support`.
HRESULT VKMPolyMesh_FillHole::RunPass(const VKMIPolyMesh& support, const Boundary& boundary,
                                      double targetStep) {
  const std::optional<FlatBoundary> contour = ParamFirstRing(support, boundary.points);
  if (!contour) return Fail(kNoFlattening);
  _boundaryParameters.RemoveAll();
  for (const VKMMathPoint2D& point : contour->points)
    _boundaryParameters.Append({point.x, point.y});

  const std::optional<ContourCap> cap =
      Mailler_Sub_Trou(contour->points, boundary.points, boundary.normals, _settings.curving);
  if (!cap) return Fail(kNoContourMesh);

  const double step = _settings.insertion ? RefinementStep(contour->points, targetStep) : 0.0;
  const bool inserts =
      _settings.insertion && static_cast<unsigned char>(_settings.insertionOption) == 0;
  vkm::IndexedMesh patch;
  if (const int error = Mesh_Reffine_Contour2D(contour->points, inserts, step, patch)) {
    return Fail(error);
  }

  const auto interior =
      Remonter3D(*cap, std::span(patch.points).subspan(boundary.points.size()), _settings.curving);
  if (!interior) return Fail(kNoLift);
  FinTraitementTrou();
  patch.points = boundary.points;
  for (const LiftedPoint& point : *interior) {
    patch.points.push_back(point.lifted);
    AppendCoordinates(_flatPositions, point.onFlatTriangle);
    AppendCoordinates(_liftedPositions, point.lifted);
    _liftedVertices.Append(static_cast<int>(patch.points.size()));
  }
  _patch = vkm::MakePolyMesh(patch);
  return S_OK;
}

HRESULT VKMPolyMesh_FillHole::PartialFillHole(VKMIPolyMesh& ring, const VKMRawCollint& border,
                                              const VKMRawCollint& chain) {
  const float tangentRatio = _settings.curving ? kBridgeTangentRatio : 0.0F;
  const std::optional<VKMRawCollint> hole = CloseChain(ring, border, chain, tangentRatio, _scale);
  if (!hole) return E_FAIL;
  VKMPolyMesh_FillHole inner(&ring, _scale);
  inner._settings = _settings;
  const HRESULT status = inner.FillHole(*hole);
  _patch = inner._patch;
  return status;
}
