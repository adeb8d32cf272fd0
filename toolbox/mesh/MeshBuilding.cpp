// Meshes and cloud bodies from arrays, OBJ files and polyhedral bodies.

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "VKMCldScanServices.h"
#include "VKMCldTolerance.h"
#include "VKMCloudMeshMergeOper.h"
#include "platform/base/VKMError.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/PointPrecision.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldSubPolygon.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyBodyFromOBJReader.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/poly/VKMPolyMeshCopier.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "platform/topology/polyhedral/VKMPolylineCurve.h"
#include "toolbox/mesh/MeshReading.h"
#include "toolbox/mesh/VertexMerger.h"

namespace {

using ScopedBody = vkm::ScopedGeometry<VKMCldBody>;

/// The cloud model holds no coordinate beyond the range of floats, whichever precision its points
/// have, so that a mesh is refused or not whatever its other points are.
bool IsWithinFloats(const VKMMathPoint& point) { return VKMMathPointf(point).IsFinite(); }

// A mesh without vertices passes.
bool IsWithinFloats(const VKMIPolyMesh& mesh) {
  return std::ranges::all_of(mesh.GetVertices(), [&](int vertex) {
    return IsWithinFloats(mesh.GetVertexPosition(vertex));
  });
}

// One vertex that floats do not hold is enough to ask for doubles for the whole mesh.
bool NeedsDoubles(const VKMIPolyMesh& mesh) {
  return !std::ranges::all_of(mesh.GetVertices(), [&](int vertex) {
    return vkm::IsHeldByFloats(mesh.GetVertexPosition(vertex));
  });
}

void TellBeyondFloats(const VKMUnicodeString& path) {
  VKMHWBOutput::GetOut()
      << "OBJ file '" << path.AsStdString()
      << "' refused: a coordinate lies beyond the range of floats, about 3.4e38\n";
}

// The faces go into one body with one point set, so a single face decides the precision for all.
// Faces without a mesh have no say.
bool NeedsDoubles(const VKMPolyBody& body) {
  return std::ranges::any_of(body.GetFaces(), [&](const VKMPolyFace* face) {
    return face->GetMesh() && NeedsDoubles(*face->GetMesh());
  });
}

// The precision is fixed here, before any mesh is added, because meshes made with this body as
// owner do not choose their own.
ScopedBody MakeEmptyBody(VKMGeoFactory* factory, bool doublePrecision) {
  return {factory,
          factory->CreateCldBody(doublePrecision ? factory->CreateCldSetOfPointsD() : nullptr)};
}

/// One mesh for each face; no body when the faces have no point.
ScopedBody CopyFaces(VKMGeoFactoryProtected* factory, const VKMPolyBody& source,
                     bool doublePrecision) {
  ScopedBody body = MakeEmptyBody(factory, doublePrecision);
  if (!body) return {};
  for (const VKMPolyFace* face : source.GetFaces()) {
    if (!face->GetMesh()) continue;
    VKMCldPolygon* const mesh =
        VKMCldPolygonServices::CreatePolygonFromPolyMesh(factory, face->GetMesh(), body.Get());
    // One face that cannot be added drops the whole body: the early return leaves `body` unkept,
    // so no partial result reaches the caller.
    if (!body->AddCell(mesh)) return {};
  }
  // The explicit move is needed because a conditional expression would otherwise copy the named
  // body.
  return body->GetPointCount() > 0 ? std::move(body) : ScopedBody();
}

/// A body of one triangle group for each mesh of `faces`, over one merged mesh.
VKMCldBody* MergeIntoGroups(VKMGeoFactory* factory, const VKMCldBody& faces, bool doublePrecision) {
  ScopedBody body = MakeEmptyBody(factory, doublePrecision);
  VKMCldPolygon* const merged = factory->CreateCldPolygon(body.Get());
  // One merger serves all faces, so a point on the border of two faces becomes one vertex of
  // `merged`.
  vkm::VertexMerger merger(faces.GetPointCount());
  for (const VKMCldPolygon* face : faces.GetMeshes()) {
    // Positions start at 1, hence the extra element. The table is made anew for each face because
    // positions have a meaning only within their own mesh.
    std::vector<int> vertices(face->GetPointCount() + 1);
    const std::vector<int> positions = face->GetPositions();
    // Points are handed over as floats, so doubles that round to the same float look identical to
    // the merger.
    merger.MergeEach(
        positions.size(),
        [&](std::size_t index) { return VKMMathPointf(face->GetPointAt(positions[index])); },
        [&](std::size_t index, const VKMMathPointf& point) {
          vertices[positions[index]] = merger.VertexOf(*merged, point);
        });
    VKMCldSubPolygon* const group = factory->CreateCldSubPolygon(merged);
    for (const int triangle : face->GetValidTriangles()) {
      const auto [a, b, c] = face->GetCorners(triangle);
      // The triangle is stored once, in `merged`; the group records only its number there.
      group->AddParentTriangle(merged->AddTriangle(vertices[a], vertices[b], vertices[c]));
    }
    // Only the groups become cells of the body, and each reaches its triangles through `merged`.
    body->AddCell(group);
  }
  return body.Keep();
}

VKMCldBody* ChainPolylines(VKMGeoFactoryProtected* factory, const VKMBody& wires) {
  VKMListPtrVKMMathSetOfPointsND sets;
  for (const VKMEdge* edge : wires.GetAllEdges()) {
    // Edges whose geometry is not a polyline are passed over.
    if (const auto* polyline = dynamic_cast<const VKMPolylineCurve*>(edge->GetGeometry())) {
      sets.Append(new VKMMathSetOfPointsND(polyline->GetPoints()));
    }
  }
  VKMRawCollint closed;
  VKMCldScanServices::PointsReorg(sets, closed, VKMCldTolerance::ResolutionG0(factory));
  // The list holds raw pointers, so ownership is taken after `PointsReorg`, of whatever sets the
  // list holds by then. They are freed on return, once the body has been built from them.
  const std::vector<std::unique_ptr<VKMMathSetOfPointsND>> owner(sets.begin(), sets.end());
  return VKMCldScanServices::CreateCldBodyFromSet(factory, sets, true, true);
}

}  // namespace

VKMCldPolygon* VKMCldPolygonServices::CreatePolygon(VKMGeoFactory* factory, int nbPoints,
                                                    const float points[][3], int nbTriangles,
                                                    const int triangles[][3]) {
  if (!factory || !points || !triangles || nbPoints < 1 || nbTriangles < 1) return nullptr;
  // The range is tested before the point is read, so a bad index never reaches the array. With 3
  // points, indices 0 to 2 pass and 3 is refused. Points that no triangle uses are not checked.
  const auto isUsable = [&](int index) {
    return index >= 0 && index < nbPoints && VKMMathPointf(points[index]).IsFinite();
  };
  // All corners are tested before the factory makes anything, so refused input leaves nothing to
  // undo.
  for (const auto& corners : std::span(triangles, nbTriangles)) {
    if (!std::ranges::all_of(corners, isUsable)) return nullptr;
  }

  vkm::ScopedGeometry mesh(factory, factory->CreateCldPolygon());
  if (!mesh) return nullptr;
  // Out of memory, the half-built mesh leaves the factory and the caller gets null, not an error.
  try {
    mesh->GetPolyMesh()->Store().Reserve(nbTriangles);
    vkm::VertexMerger merger(nbPoints);
    merger.AppendTriangles(
        *mesh, static_cast<std::size_t>(nbTriangles),
        [&](std::size_t index) {
          const auto& [a, b, c] = triangles[index];
          return vkm::TriangleCorners{a, b, c};
        },
        static_cast<std::size_t>(nbPoints),
        [&](int index) { return VKMMathPointf(points[index]); });
  } catch (const VKMError&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Only `Keep` hands the mesh to the caller; every earlier exit leaves it with the scoped holder.
  return mesh.Keep();
}

VKMCldPolygon* VKMCldPolygonServices::CreatePolygonFromPolyMesh(VKMGeoFactoryProtected* factory,
                                                                VKMIPolyMesh* mesh,
                                                                VKMCldGenEntity* owner) {
  if (!factory || !mesh || !IsWithinFloats(*mesh)) return nullptr;
  // With an owner the mesh uses the owner's points, whose precision is already set. Only a mesh
  // that stands alone may choose doubles.
  const bool isDouble = !owner && NeedsDoubles(*mesh);
  vkm::ScopedGeometry copy(
      factory,
      factory->CreateCldPolygon(
          isDouble ? static_cast<const VKMGeometry*>(factory->CreateCldSetOfPointsD()) : owner));
  if (!copy || FAILED(VKMPolyMeshCopier::Copy(*mesh, *copy->GetPolyMesh()))) return nullptr;
  return copy.Keep();
}

VKMCldPolygon* VKMCldPolygonServices::CreatePolygonFromOBJ(VKMGeoFactoryProtected* factory,
                                                           const VKMUnicodeString& path) {
  const VKMRef<VKMIPolyMesh> mesh = vkm::MakePolyMesh();
  if (!factory || FAILED(VKMPolyFileOBJ::Read(path, *mesh))) return nullptr;
  // `CreatePolygonFromPolyMesh` makes the same test but refuses silently, so it is made here first
  // to tell the user why.
  if (!IsWithinFloats(*mesh)) {
    TellBeyondFloats(path);
    return nullptr;
  }
  return CreatePolygonFromPolyMesh(factory, mesh, nullptr);
}

VKMCldBody* VKMCldPolygonServices::CreateCldBodyFromOBJ(VKMGeoFactoryProtected* factory,
                                                        const VKMUnicodeString& path) {
  if (!factory) return nullptr;
  VKMRef<VKMPolyBody> groups;
  const HRESULT grouped = VKMPolyBodyFromOBJReader::Read(path, groups);
  if (SUCCEEDED(grouped)) {
    // The test covers all faces before any is copied, so the reason is told once and no body is
    // begun. A face without a mesh passes.
    if (!std::ranges::all_of(groups->GetFaces(), [](const VKMPolyFace* face) {
          return !face->GetMesh() || IsWithinFloats(*face->GetMesh());
        })) {
      TellBeyondFloats(path);
      return nullptr;
    }
    return CopyFaces(factory, *groups, NeedsDoubles(*groups)).Keep();
  }
  // A refused file has had its reason told; one whose groups are not manifold reads whole.
  if (grouped != E_INVALIDARG) return nullptr;
  // The file is read a second time, now as one mesh without its groups.
  VKMCldPolygon* const mesh = CreatePolygonFromOBJ(factory, path);
  if (!mesh) return nullptr;
  VKMCldBody* const body = factory->CreateCldBody(mesh);
  body->AddCell(mesh);
  return body;
}

VKMCldBody* VKMCldPolygonServices::CreateCldBodyFromPolyBody(VKMGeoFactoryProtected* factory,
                                                             VKMPolyBody* polyBody, int merge,
                                                             unsigned char doublePrecision) {
  if (!factory || !polyBody) return nullptr;
  ScopedBody faces = CopyFaces(factory, *polyBody, doublePrecision);
  // The merged body is a new one, so the face meshes are needed only during the call and go when
  // `faces` leaves scope. If there is no body to merge, null is returned.
  return faces && merge != 0 ? MergeIntoGroups(factory, *faces, doublePrecision) : faces.Keep();
}

VKMCldBody* VKMCldPolygonServices::CreateCldBodyFromBodyPH(VKMGeoFactoryProtected* factory,
                                                           VKMBody* body) {
  if (!factory || !body || !vkm::IsPolyhedral(*body) || body->IsInfinite()) return nullptr;
  // A body of dimension 1 has wires and no faces, so it is built from its edges.
  if (body->GetDimension() == 1) return ChainPolylines(factory, *body);

  // The adapter is a temporary that lives to the end of this statement, which covers the whole
  // copy. Doubles are always used here.
  ScopedBody faces = CopyFaces(factory, *VKMPGMPolyBodyAdapter(*body).GetPolyBody(), true);
  // With a single cell there is nothing to join, and without a body this returns null.
  if (!faces || faces->GetCellCount() == 1) return faces.Keep();
  VKMCloudMeshMergeOper merge({faces.Get()});
  merge.Run();
  VKMCldBody* merged = nullptr;
  merge.GetResult(merged);
  // If the merge gives no body, the separate faces are returned instead of failing. Otherwise they
  // are released here and only the merged body remains.
  return merged ? merged : faces.Keep();
}

HRESULT VKMCldPolygonServices::ExtractActivePolygon(VKMCldPolygon* mesh, VKMCldPolygon*& active) {
  active = nullptr;
  if (!mesh || !mesh->GetFactory()) return E_FAIL;
  // `active` stays null with S_OK when the whole mesh is active, and likewise when no triangle is,
  // so a caller must test the pointer as well as the result.
  if (mesh->GetActivePointCount() == mesh->GetValidPointCount()) return S_OK;
  VKMCldMeshArrays part = mesh->GetArrays(VKMCldPolygon::Scope::Active);
  if (part.triangles.empty()) return S_OK;
  // The part is wound as the whole reads it: of a mesh of mixed winding, the part may hold more of
  // the other winding, and read on its own would face the other way.
  part.triangles.clear();
  const vkm::MeshReading reading(*mesh);
  for (const int triangle : mesh->GetActiveTriangles()) {
    auto& corners = part.triangles.emplace_back(reading.OrientedCorners(triangle));
    // The reading gives corners as positions in the whole mesh, while `AddArrays` takes indices
    // into the points of the part. Those points are kept from `GetArrays`; only the triangles are
    // rebuilt.
    for (int& corner : corners) corner = part.indexOfPosition[corner];
  }
  active = mesh->GetFactory()->CreateCldPolygon(mesh);
  if (active) active->AddArrays(part);
  return S_OK;
}
