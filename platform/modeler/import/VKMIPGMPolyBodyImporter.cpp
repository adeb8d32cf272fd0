/*
 * Tests whether the meshes and polylines of a polyhedral body fit together, and builds a B-rep
 * body when they do. Edges are checked through their orbits, each a curve with the face it runs
 * on, if any; faces are checked through the triangles of their mesh and the outline that their
 * edges draw on it. Both kinds of check work on mesh vertex numbers, with sides stored without
 * direction. Failing cells are collected and do not stop the run, so one run reports them all.
 */
#include "platform/modeler/import/VKMIPGMPolyBodyImporter.h"

#include <algorithm>
#include <set>

#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"

namespace {

constexpr int kSolidDimension = 3;

using Orbit = VKMPolyEdge::Orbit;

/// The vertex of a curve at which it ends.
int LastIndex(const VKMIPolyCurve& curve) { return curve.IsClosed() ? 1 : curve.GetNbVertices(); }

// Smaller number first, so that 7 to 3 and 3 to 7 compare equal.
vkm::MeshEdge Undirected(int vertexA, int vertexB) {
  return {std::min(vertexA, vertexB), std::max(vertexA, vertexB)};
}

/// The sides of its mesh along which a line runs.
std::vector<vkm::MeshEdge> BarsOf(const VKMIPolyCurve& line) {
  const int count = line.GetNbVertices();
  std::vector<vkm::MeshEdge> bars;
  // Vertices count from 1. A closed line of four has one more side, from 4 back to 1, which the
  // remainder provides; an open one stops at 3 to 4.
  for (int index = 1; index < count + line.IsClosed(); ++index) {
    bars.push_back(Undirected(line.GetMeshVertex(index), line.GetMeshVertex(index % count + 1)));
  }
  return bars;
}

// A side on the border belongs to exactly one triangle: two or more put it inside the mesh, and
// none means that it is no side at all. An orbit without a face has nothing to leave.
bool LeavesMeshBoundary(const Orbit& orbit) {
  return orbit.face && std::ranges::any_of(BarsOf(*orbit.curve), [&](const vkm::MeshEdge& bar) {
           return orbit.face->GetMesh()->GetBarTriangles(bar[0], bar[1]).size() != 1;
         });
}

bool IsWatertight(const VKMPolyEdge& edge, bool isInSolid, double resolution) {
  // An edge of a solid with no face at all passes here; just a single face makes it open.
  if (isInSolid && std::ranges::count_if(edge.GetOrbits(), &Orbit::face) == 1) return false;
  const auto coincide = [&](const VKMMathPoint& a, const VKMMathPoint& b) {
    return a.DistanceTo(b) <= resolution;
  };
  const std::vector<VKMMathPoint> points = edge.GetCurve()->GetPositions();
  return std::ranges::all_of(edge.GetOrbits(), [&](const Orbit& orbit) {
    const VKMIPolyCurve& curve = *orbit.curve;
    // The curves must match point by point in the same order, and a differing number of points
    // fails as well. On a closed curve both end checks look at its first vertex.
    return coincide(curve.GetVertexPosition(1), edge.GetStartVertex()->GetPosition()) &&
           coincide(curve.GetVertexPosition(LastIndex(curve)),
                    edge.GetEndVertex()->GetPosition()) &&
           std::ranges::equal(curve.GetPositions(), points, coincide);
  });
}

/// What the edges of a face cover of its mesh.
struct Outline {
  explicit Outline(const VKMPolyFace& face) {
    for (const VKMPolyEdge* edge : face.GetEdges()) {
      for (const auto& [curve, owner] : edge->GetOrbits()) {
        // An edge also carries the orbits of neighbouring faces, whose vertex numbers refer to
        // other meshes.
        if (owner != &face) continue;
        for (const vkm::MeshEdge& bar : BarsOf(*curve)) bars.insert(bar);
        ends.insert({curve->GetMeshVertex(1), curve->GetMeshVertex(LastIndex(*curve))});
      }
    }
  }

  std::set<vkm::MeshEdge> bars;
  std::set<int> ends;
};

bool HasMissingEdge(const vkm::TriangleStore& store, const Outline& outline) {
  for (const vkm::MeshBorder& border : store.FreeBorders()) {
    const std::vector<int>& vertices = border.vertices;
    // A closed border has one more side, back to its start: 7, 8, 9 gives 7-8, 8-9 and 9-7.
    for (std::size_t i = 1; i < vertices.size() + border.closed; ++i) {
      if (!outline.bars.contains(Undirected(vertices[i - 1], vertices[i % vertices.size()]))) {
        return true;
      }
    }
  }
  return false;
}

/// Whether the triangles that neighbours join around a vertex are all of its triangles.
bool IsOneFan(const vkm::TriangleStore& store, int vertex) {
  // Walks from one triangle to the next across the sides that meet at the vertex, and compares the
  // number reached with the total. Two fans of three and two triangles reach only 3 or 2 of 5.
  const std::vector<int> around = store.TrianglesAround(vertex);
  if (around.empty()) return true;
  const int first = around.front();
  std::size_t reached = 1;
  for (int spoke : store.Corners(first)) {
    if (spoke == vertex) continue;
    int triangle = store.NeighbourAcross(first, vertex, spoke);
    for (; triangle != 0 && triangle != first; ++reached) {
      spoke = vkm::OppositeVertex(store.Corners(triangle), vertex, spoke);
      triangle = store.NeighbourAcross(triangle, vertex, spoke);
    }
    // The walk came full circle and has counted the fan, so going the other way would count it
    // twice.
    if (triangle == first) break;
  }
  return reached == around.size();
}

void FindDefects(VKMPolyFace* face, VKMIPGMPolyBodyImporter::Defects& defects) {
  const VKMIPolyMesh* mesh = face->GetMesh();
  // Without a mesh there is nothing for the other tests to read, so the face is listed just once.
  if (!mesh) return defects.disconnectedFaces.push_back(face);
  const vkm::TriangleStore& store = mesh->Store();
  const Outline outline(*face);
  // Fans may touch at a vertex where an edge of the face ends.
  const auto isMissing = [&](int vertex) {
    return !IsOneFan(store, vertex) && !outline.ends.contains(vertex);
  };
  if (!store.NonManifoldEdges().empty()) defects.facesWithNonManifoldMesh.push_back(face);
  if (std::ranges::any_of(mesh->GetVertices(), isMissing)) {
    defects.facesWithMissingNonManifoldVertices.push_back(face);
  }
  if (HasMissingEdge(store, outline)) defects.facesWithMissingEdges.push_back(face);
  // Also catches a mesh with no piece at all.
  if (store.ConnectedPieces().size() != 1) defects.disconnectedFaces.push_back(face);
}

}  // namespace

bool VKMIPGMPolyBodyImporter::Defects::IsEmpty() const {
  // A new kind of defect must be added here too, or Run would build in spite of it.
  return edgesOffMeshBoundaries.empty() && nonWatertightEdges.empty() &&
         facesWithNonManifoldMesh.empty() && facesWithMissingNonManifoldVertices.empty() &&
         facesWithMissingEdges.empty() && disconnectedFaces.empty();
}

HRESULT VKMIPGMPolyBodyImporter::Run(VKMBody*& body) {
  // Cleared first, so that a failed run leaves null and a repeated one does not add to old
  // findings.
  body = nullptr;
  _defects = {};
  const VKMPolyBodyBaseAttributes* attributes = _source->GetAttributes();
  // A body without attributes is not taken for a solid, so its edges may have a face on one side
  // only.
  const bool isSolid = attributes && attributes->GetFlags().GetDomainDimension() == kSolidDimension;
  for (VKMPolyEdge* edge : _source->GetEdges()) {
    // The two edge tests are independent, and one edge can end up in both lists.
    if (std::ranges::any_of(edge->GetOrbits(), LeavesMeshBoundary)) {
      _defects.edgesOffMeshBoundaries.push_back(edge);
    }
    if (!IsWatertight(*edge, isSolid, _factory->GetResolution())) {
      _defects.nonWatertightEdges.push_back(edge);
    }
  }
  for (VKMPolyFace* face : _source->GetFaces()) FindDefects(face, _defects);

  if (!_defects.IsEmpty() || _source->GetNbFaces() + _source->GetNbEdges() == 0) return E_FAIL;
  body = vkm::BuildPolyhedralBody(*_factory, *_source);
  return S_OK;
}

std::unique_ptr<VKMIPGMPolyBodyImporter> VKMPGMCreatePolyBodyImporter(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration*, VKMPolyBody* source) {
  // Checked before the constructor, which takes references.
  if (!factory || !source) return nullptr;
  return std::make_unique<VKMIPGMPolyBodyImporter>(*factory, *source);
}
