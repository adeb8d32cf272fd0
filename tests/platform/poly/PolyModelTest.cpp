/*
 * Exercises the mesh, its copier and extractors, and the body built on top of meshes. Vertices and
 * triangles are numbered from 1 and keep their numbers when others are removed, and several
 * expected lists depend on that. The body test then shares an edge between two faces, deletes
 * vertices and drops the body, to see who holds what.
 */
#include <gtest/gtest.h>

#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyGeoUtil.h"
#include "platform/poly/VKMPolyGriddedMeshAndBars.h"
#include "platform/poly/VKMPolyMeshCopier.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/VKMPolySurfaceBorderLoopsExtractor.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {
namespace {

using Numbers = std::vector<int>;

VKMRef<VKMPolySurfaceVertexLine> LineThrough(VKMIPolyMesh* mesh, const Numbers& vertices) {
  auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(VKMPolySurfaceVertexLine::New(mesh));
  for (const int vertex : vertices) line->AddVertex(vertex);
  return line;
}

TEST(PolyMesh, CountsValidElementsAndFailsOnTheOthers) {
  const auto mesh = MakePolyMesh(GridMesh(1, 1));
  ASSERT_EQ(mesh->RemoveVertex(2), S_OK);
  // The new vertex gets number 5: the freed number 2 is not used again. Without a triangle it
  // still counts and widens the bounding box to z = 7, but it has no normal.
  const int unused = mesh->AddVertex({0, 0, 7});
  EXPECT_EQ(mesh->GetVertices(), (Numbers{1, 3, 4, 5}));
  EXPECT_EQ(mesh->GetNbVertices(), 4);
  EXPECT_EQ(mesh->GetNbTriangles(), 1);
  EXPECT_EQ(mesh->GetVertexNeighbours(1), (Numbers{3, 4}));
  EXPECT_EQ(mesh->GetBoundingBox().GetHigh(), VKMMathPoint(1, 1, 7));

  VKMMathPoint position;
  VKMMathVector normal;
  EXPECT_LT(mesh->AddTriangle(1, 2, 3), 0);
  EXPECT_LT(mesh->SetVertexPosition(2, {1, 1, 1}), 0);
  EXPECT_LT(mesh->GetVertexPositionLayer()->Get(2, position), 0);
  EXPECT_LT(VKMPolyGeoUtil(*mesh).GetVertexNormal(unused, normal), 0);
  EXPECT_EQ(VKMPolyGeoUtil(*mesh).GetVertexNormal(1, normal), S_OK);
  EXPECT_EQ(normal, VKMMathVector(0, 0, 1));
  // The triangle names a second point where there is one, so no mesh is made.
  EXPECT_FALSE(MakePolyMesh({{{0, 0, 0}}, {{0, 0, 1}}}));
}

TEST(PolyMesh, CopyAppendsAndClosesGapsEvenOntoItself) {
  const auto mesh = MakePolyMesh(GridMesh(1, 1));
  mesh->RemoveVertex(2);
  Numbers vertexMap;
  Numbers triangleMap;
  ASSERT_EQ(VKMPolyMeshCopier::Copy(*mesh, *mesh, &vertexMap, &triangleMap), S_OK);
  // Maps are indexed by the old number, with entry 0 unused and 0 for what was removed. The copies
  // follow number 4 without a gap. Just the elements present at the start are copied, although the
  // target grows meanwhile.
  EXPECT_EQ(vertexMap, (Numbers{0, 5, 0, 6, 7}));
  EXPECT_EQ(triangleMap, (Numbers{0, 0, 3}));
  EXPECT_EQ(mesh->GetTriangleVertices(3), (TriangleCorners{5, 7, 6}));
  EXPECT_EQ(mesh->GetVertexPosition(7), mesh->GetVertexPosition(4));
}

TEST(PolyMesh, GivesEachBarOnceAndLoopsAlongItsWinding) {
  const auto mesh = MakePolyMesh(GridMesh(1, 1));
  VKMPolySurfaceBorderLoopsExtractor extractor(*mesh);
  ASSERT_EQ(extractor.Run(), S_OK);
  EXPECT_EQ(extractor.GetLoops(), (std::vector<Numbers>{{1, 2, 4, 3}}));

  // This is the third triangle on the edge from 1 to 4, so the border run fails, and the loops of
  // the earlier run must be gone.
  mesh->AddTriangle(1, 4, mesh->AddVertex({0, 0, 1}));
  EXPECT_LT(extractor.Run(), 0);
  EXPECT_EQ(extractor.GetNbLoops(), 0);

  VKMPolyBars bars;
  VKMPolyBarsExtractor::Run(*mesh, bars);
  std::vector<MeshEdge> edges;
  for (VKMPolyBarsBarIterator bar(bars); !bar.End(); ++bar) {
    MeshEdge& edge = edges.emplace_back();
    bars.GetBar(bar.Get(), edge[0], edge[1]);
  }
  // Bars come in the order the triangles first reach them, the smaller number first. The shared
  // edge from 1 to 4 appears once, so three triangles give 7 bars and not 9.
  EXPECT_EQ(edges, (std::vector<MeshEdge>{{1, 2}, {2, 4}, {1, 4}, {3, 4}, {1, 3}, {4, 5}, {1, 5}}));
}

TEST(PolyMesh, NormalizingCoversBothOperands) {
  VKMMathBox box;
  std::unique_ptr<VKMPolyExactArithmetic> exact;
  ASSERT_EQ(VKMPolyMeshNormalizeUtils::NormalizeOperands(
                *MakePolyMesh(GridMesh(2, 1)), *MakePolyMesh(TetrahedronMesh(-5)), box, exact),
            S_OK);
  // The tetrahedron reaches from -5 to 0 on each axis and the grid to (2, 1, 0), so the joint box
  // measures 7 by 6 by 5. The greatest coordinate is taken by size, hence 5 from -5.
  EXPECT_EQ(box.GetDiagonal(), VKMMathVector(7, 6, 5));
  EXPECT_EQ(exact->GetMaxCoord(), 5);
}

TEST(PolyBody, SharesAnEdgeBetweenFacesAndHoldsItsGeometry) {
  const auto left = MakePolyMesh(GridMesh(1, 1));
  const auto right = MakePolyMesh(Moved(GridMesh(1, 1), VKMMathVector(1, 0, 0)));
  auto body = MakeRef<VKMPolyBody>();
  VKMPolyFace* leftFace = body->MakeFace(left);
  VKMPolyFace* rightFace = body->MakeFace(right);
  // The vertex always lies on the left mesh, so asking for it on the right face must fail, as must
  // number 9 of a mesh with four.
  const auto makeVertex = [&](VKMPolyFace* face, int vertex) {
    return body->MakeFaceVertex(
        face, VKMRef<VKMPolySurfaceVertex>::Adopt(VKMPolySurfaceVertex::New(left, vertex)));
  };
  VKMPolyVertex* spare = makeVertex(leftFace, 1);
  VKMPolyVertex* start = makeVertex(leftFace, 2);
  VKMPolyVertex* end = makeVertex(leftFace, 4);
  EXPECT_FALSE(makeVertex(rightFace, 1) || makeVertex(leftFace, 9));
  EXPECT_FALSE(body->MakeFaceEdge(rightFace, start, end, LineThrough(left, {2, 4})));
  // The vertices belong to another body, so this one refuses the edge.
  EXPECT_FALSE(MakeRef<VKMPolyBody>()->MakeEdge(LineThrough(left, {2, 4}), start, end));

  VKMPolyEdge* edge = body->MakeFaceEdge(leftFace, start, end, LineThrough(left, {2, 4}));
  // Vertices 1 and 3 of the shifted grid lie where 2 and 4 of the left one do. Each face so keeps
  // a curve on its own mesh, and both curves have the same positions.
  ASSERT_EQ(body->AddEdgeToFace(edge, rightFace, LineThrough(right, {1, 3})), S_OK);
  ASSERT_EQ(edge->GetOrbits().size(), 2U);
  EXPECT_EQ(edge->GetOrbits()[1].face, rightFace);
  EXPECT_EQ(edge->GetOrbits()[1].curve->GetPositions(), edge->GetCurve()->GetPositions());
  EXPECT_EQ(rightFace->GetEdges(), body->GetEdges());
  EXPECT_EQ(end->GetEdges(), body->GetEdges());

  body->DeleteVertex(spare);
  // The edge still needs this vertex. The caller's pointer is cleared as for the spare one, but
  // the vertex stays, so two remain.
  body->DeleteVertex(start);
  EXPECT_FALSE(spare || start);
  EXPECT_EQ(body->GetNbVertices(), 2);
  EXPECT_EQ(edge->GetStartVertex()->GetPosition(), VKMMathPoint(1, 0, 0));

  // The body owns its faces, edges and vertices, so the raw pointers to them must not be used
  // after this. Its hold on the meshes ends too, which leaves one reference each.
  body.Reset();
  EXPECT_EQ(left->GetRefCount(), 1);
  EXPECT_EQ(right->GetRefCount(), 1);
}

}  // namespace
}  // namespace vkm::test
