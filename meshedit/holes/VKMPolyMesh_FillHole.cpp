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
/// A curved patch that meets the surface more sharply than this at one of its rim edges has folded
/// back into the body; the angle is between the normals of the two triangles on the edge.
constexpr double kFoldedRimDegrees = 150.0;
/// A flat patch that meets the surface more sharply than this lies back on it, as it does over the
/// border of an open sheet or of a lone face.
constexpr double kFoldedBackDegrees = 170.0;

using Corners = std::array<int, 3>;

VKMMathVector NormalOf(const VKMMathPoint& a, const VKMMathPoint& b, const VKMMathPoint& c) {
  return Cross(b - a, c - a);
}

/// Whether the triangle runs from one vertex to the other along one of its sides.
bool RunsAlong(const Corners& corners, int from, int to) {
  for (int corner = 0; corner < 3; ++corner) {
    if (corners[corner] == from && corners[(corner + 1) % 3] == to) return true;
  }
  return false;
}

/// The patch's triangles, on vertex numbers from 1.
std::vector<Corners> PatchTriangles(const VKMIPolyMesh& patch) {
  std::vector<Corners> triangles;
  for (const int triangle : patch.GetTriangles()) {
    const vkm::TriangleCorners corners = patch.GetTriangleVertices(triangle);
    triangles.push_back({corners[0], corners[1], corners[2]});
  }
  return triangles;
}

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

  // A chain may end where no edge closes it, but a patch on an inner edge would be a third sheet.
  for (int rank = 1; rank <= loop.Size(); ++rank) {
    if (_mesh->GetBarTriangles(loop[rank], loop[rank % loop.Size() + 1]).size() > 1) {
      return Fail(kReusesMesh);
    }
  }
  Boundary boundary = PreTraitementProj(loop);
  const VKMRef<VKMIPolyMesh> ring = ExtractionFR(*_mesh, loop);
  if (!ring) return Fail(kNoFirstRing);
  if (const auto border = IsAPartialFill(*ring, loop.Size())) {
    return PartialFillHole(*ring, *border, FirstNumbers(loop.Size()));
  }

  if (FAILED(FillInTwoPasses(*ring, loop, boundary))) return E_FAIL;
  const bool isFolded = _settings.curving && IsFolded(loop, kFoldedRimDegrees);
  if (isFolded) {
    const bool curving = std::exchange(_settings.curving, false);
    const HRESULT status = FillInTwoPasses(*ring, loop, boundary);
    _settings.curving = curving;
    if (FAILED(status)) return E_FAIL;
  }
  if (!AvoidsMeshEdges(loop)) return Fail(kReusesMesh);
  if (IsFolded(loop, kFoldedBackDegrees)) return Fail(kFoldedCap);
  if (isFolded) _error = kFlatCap;
  return S_OK;
}

HRESULT VKMPolyMesh_FillHole::FillInTwoPasses(const VKMIPolyMesh& ring, const VKMRawCollint& loop,
                                              Boundary boundary) {
  // The first pass only supplies a well-shaped disc for the second to flatten.
  if (FAILED(RunPass(ring, boundary, kMeanEdgeStep))) return E_FAIL;
  GatherNormalsByPosition(loop, boundary);
  const VKMRef<VKMIPolyMesh> disc = _patch;
  return RunPass(*disc, boundary, _settings.step);
}

/// A patch triangle is turned over when it faces against its place on the flat triangles, and a
/// rim edge is folded when the patch doubles back on the mesh's triangle there.
bool VKMPolyMesh_FillHole::IsFolded(const VKMRawCollint& loop, double limitDegrees) const {
  const int n = loop.Size();
  const std::vector<Corners> triangles = PatchTriangles(*_patch);
  std::vector<VKMMathPoint> flat;
  for (int vertex = 1; vertex <= n; ++vertex) flat.push_back(_patch->GetVertexPosition(vertex));
  for (int coordinate = 1; coordinate + 2 <= _flatPositions.Size(); coordinate += 3) {
    flat.emplace_back(_flatPositions[coordinate], _flatPositions[coordinate + 1],
                      _flatPositions[coordinate + 2]);
  }
  if (std::ssize(flat) == _patch->GetNbVertices()) {
    for (const auto& [a, b, c] : triangles) {
      const VKMMathVector onFlat = NormalOf(flat[a - 1], flat[b - 1], flat[c - 1]);
      const VKMMathVector curved = NormalOf(
          _patch->GetVertexPosition(a), _patch->GetVertexPosition(b), _patch->GetVertexPosition(c));
      if (Dot(onFlat, curved) < 0) return true;
    }
  }

  const double foldCosine = std::cos(limitDegrees * VKMDegreeToRadian);
  for (int rank = 1; rank <= n; ++rank) {
    const int from = rank;
    const int to = rank % n + 1;
    const std::vector<int> around = _mesh->GetBarTriangles(loop[from], loop[to]);
    if (around.size() != 1) continue;
    const vkm::TriangleCorners meshCorners = _mesh->Store().OrientedCorners(around[0]);
    const VKMMathVector meshNormal = _mesh->Store().TriangleNormal(around[0]);
    const bool meshRunsAlong =
        RunsAlong({meshCorners[0], meshCorners[1], meshCorners[2]}, loop[from], loop[to]);
    for (const Corners& corners : triangles) {
      const bool patchRunsAlong = RunsAlong(corners, from, to);
      if (!patchRunsAlong && !RunsAlong(corners, to, from)) continue;
      VKMMathVector normal =
          NormalOf(_patch->GetVertexPosition(corners[0]), _patch->GetVertexPosition(corners[1]),
                   _patch->GetVertexPosition(corners[2]));
      // Neighbours that agree run along their common edge in opposite directions.
      if (patchRunsAlong == meshRunsAlong) normal = -normal;
      const double length = normal.Norm() * meshNormal.Norm();
      if (length > 0 && Dot(normal, meshNormal) < foldCosine * length) return true;
    }
  }
  return false;
}

/// An edge between two vertices of the loop that the mesh already has would gain a third triangle:
/// the patch flips it, or else splits it at its middle, which becomes an interior point of the
/// patch. A patch triangle
/// that the mesh still has then would be a duplicate, and fails.
bool VKMPolyMesh_FillHole::AvoidsMeshEdges(const VKMRawCollint& loop) {
  const int n = loop.Size();
  const auto isLoopEdge = [n](int a, int b) { return (a % n) + 1 == b || (b % n) + 1 == a; };
  const auto inMesh = [&](int a, int b) {
    return a <= n && b <= n && !isLoopEdge(a, b) &&
           !_mesh->GetBarTriangles(loop[a], loop[b]).empty();
  };

  std::vector<Corners> triangles = PatchTriangles(*_patch);
  vkm::IndexedMesh arrays = vkm::ToIndexedMesh(_patch->Store());
  bool isChanged = false;
  const auto position = [&](int vertex) { return arrays.points[vertex - 1]; };
  // The flip replaces the edge by the other diagonal of its quad, where that is no edge yet and
  // both new triangles face as the old ones did. Over a spike of the rim, it keeps the patch off
  // the spike's triangle.
  const auto FlipsAway = [&](std::vector<Corners>& all, std::size_t first, Corners& second, int a,
                             int b, int apex, int opposite) {
    const bool isEdge = std::ranges::any_of(all, [&](const Corners& corners) {
      return RunsAlong(corners, apex, opposite) || RunsAlong(corners, opposite, apex);
    });
    if (isEdge || inMesh(apex, opposite) ||
        (apex <= n && opposite <= n && isLoopEdge(apex, opposite))) {
      return false;
    }
    const VKMMathVector before =
        NormalOf(position(a), position(b), position(apex)).Normalized() +
        NormalOf(position(b), position(a), position(opposite)).Normalized();
    const Corners one{apex, a, opposite};
    const Corners other{opposite, b, apex};
    for (const Corners& corners : {one, other}) {
      if (!(Dot(NormalOf(position(corners[0]), position(corners[1]), position(corners[2])),
                before) > 0)) {
        return false;
      }
    }
    all[first] = one;
    second = other;
    isChanged = true;
    return true;
  };
  for (std::size_t first = 0; first < triangles.size(); ++first) {
    for (int side = 0; side < 3; ++side) {
      const int a = triangles[first][side];
      const int b = triangles[first][(side + 1) % 3];
      if (!inMesh(a, b)) continue;
      const auto second = std::ranges::find_if(
          triangles, [&](const Corners& corners) { return RunsAlong(corners, b, a); });
      if (second == triangles.end()) return false;
      const int apex = triangles[first][(side + 2) % 3];
      const int opposite = (*second)[(std::ranges::find(*second, a) - second->begin() + 1) % 3];
      if (FlipsAway(triangles, first, *second, a, b, apex, opposite)) {
        side = -1;
        continue;
      }
      const VKMMathPoint middle = Midpoint(arrays.points[a - 1], arrays.points[b - 1]);
      arrays.points.push_back(middle);
      const int split = static_cast<int>(arrays.points.size());
      AppendCoordinates(_flatPositions, middle);
      AppendCoordinates(_liftedPositions, middle);
      _liftedVertices.Append(split);
      triangles[first] = {a, split, apex};
      *second = {b, split, opposite};
      triangles.push_back({split, b, apex});
      triangles.push_back({split, a, opposite});
      isChanged = true;
      side = -1;  // the triangle's other sides may need a split too
    }
  }
  for (const auto& [a, b, c] : triangles) {
    if (a > n || b > n || c > n) continue;
    for (const int triangle : _mesh->GetBarTriangles(loop[a], loop[b])) {
      const vkm::TriangleCorners corners = _mesh->GetTriangleVertices(triangle);
      if (std::ranges::find(corners, loop[c]) != corners.end()) return false;
    }
  }
  if (isChanged) {
    arrays.triangles.clear();
    for (const auto& [a, b, c] : triangles) arrays.triangles.push_back({a - 1, b - 1, c - 1});
    _patch = vkm::MakePolyMesh(arrays);
  }
  return true;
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
