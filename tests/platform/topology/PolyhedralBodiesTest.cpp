/*
 * Takes bodies made of triangle meshes and polylines into the exact topology and back, and checks
 * that shape, edges and orientation survive. BuildPolyhedralBody goes one way and the adapter in
 * ReadBack the other. One test puts a clone in between, then removes the original and closes the
 * factory, so that what was read back must stand on its own.
 */
#include "platform/topology/polyhedral/PolyhedralBodies.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Topology.h"
#include "platform/topology/VKMCloneManager.h"
#include "platform/topology/polyhedral/VKMPolylineCurve.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

const std::vector<VKMMathPoint> kCorners{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

VKMRef<VKMPolySurfaceVertexLine> ClosedLine(VKMIPolyMesh* mesh, std::array<int, 3> vertices) {
  // New hands over a reference that Adopt takes without adding one. The line is marked as closed,
  // so its first vertex is not repeated at the end.
  auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(VKMPolySurfaceVertexLine::New(mesh, true));
  for (const int vertex : vertices) line->AddVertex(vertex);
  return line;
}

/// A tetrahedron as two faces on one closed edge. The numbers of the base's mesh have a gap.
VKMRef<VKMPolyBody> TentOnItsBase() {
  const auto tent = MakePolyMesh({kCorners, {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}}});
  // Removing the stray first point leaves the vertex numbers 2, 3 and 4, so code that takes
  // numbers for positions in an array would fail. The triangle is wound to face down, away from
  // the tent.
  const auto base = MakePolyMesh({{{9, 9, 9}, kCorners[0], kCorners[1], kCorners[2]}, {{1, 3, 2}}});
  base->RemoveVertex(1);
  auto body = MakeRef<VKMPolyBody>();
  VKMPolyFace* face = body->MakeFace(tent);
  VKMPolyVertex* vertex =
      body->MakeVertex(VKMRef<VKMIPolyPoint>::Adopt(VKMPolySurfaceVertex::New(tent, 1)));
  VKMPolyEdge* edge = body->MakeFaceEdge(face, vertex, vertex, ClosedLine(tent, {1, 2, 3}));
  // Numbers 2, 3, 4 here are the same corners in the same order as 1, 2, 3 on the tent. The base's
  // triangle runs against that order, hence the orientations 1 and -1 expected of the two faces.
  body->AddEdgeToFace(edge, body->MakeFace(base), ClosedLine(base, {2, 3, 4}));
  return body;
}

VKMRef<VKMPolyBody> ReadBack(const VKMBody* body) {
  return VKMPGMPolyBodyAdapter(*body).GetPolyBody();
}

TEST(PolyhedralBodies, ComeBackFromACloneWithTheirEdgesAndOutliveTheFactory) {
  ScopedFactory factory;
  VKMBody* body = BuildPolyhedralBody(*factory, *TentOnItsBase());
  EXPECT_EQ(body->GetDimension(), 3);
  // The removed point at (9, 9, 9) must not count in the box.
  EXPECT_TRUE(Near(body->GetBoundingBox().GetHigh(), {1, 1, 1}));
  // Two upright right triangles of area 0.5 each, and a slanted one with three sides of sqrt(2),
  // whose area is sqrt(0.75).
  EXPECT_NEAR(body->GetAllFaces()[0]->CalcArea(), 1 + std::sqrt(0.75), 1e-12);
  const auto faces = body->GetFacesAt(body->GetAllEdges()[0]);
  ASSERT_EQ(faces.size(), 2);
  EXPECT_EQ(faces[0].orientation, 1);
  EXPECT_EQ(faces[1].orientation, -1);

  VKMCloneManager manager(factory);
  manager.Add(body);
  manager.Run();
  factory->Remove(body, VKMRemoval::WithDependencies);
  const VKMRef<VKMPolyBody> back = ReadBack(manager.ReadImage(body));
  EXPECT_FALSE(IsPolyhedral(*MakeBrepSphere(factory, SkewFrame(), 1)));
  VKMCloseHWBContainer(factory);

  ASSERT_EQ(back->GetNbFaces(), 2);
  EXPECT_EQ(back->GetFace(1)->GetMesh()->GetNbTriangles(), 3);
  EXPECT_EQ(back->GetNbVertices(), 1);
  ASSERT_EQ(back->GetNbEdges(), 1);
  ASSERT_EQ(back->GetEdge(1)->GetOrbits().size(), 2);
  for (const VKMPolyEdge::Orbit& orbit : back->GetEdge(1)->GetOrbits()) {
    EXPECT_TRUE(orbit.curve->IsClosed());
    // The base corners without the apex, the first one not repeated.
    EXPECT_EQ(orbit.curve->GetPositions(), std::vector(kCorners.begin(), kCorners.end() - 1));
  }
}

TEST(PolyhedralBodies, HaveWiresOfPolylines) {
  const auto line = VKMRef<VKMPolyLine>::Adopt(VKMPolyLine::New());
  for (const VKMMathPoint& corner : kCorners) line->AddVertex(corner);
  const auto source = MakeRef<VKMPolyBody>();
  const auto vertexAt = [&](int index) {
    return source->MakeVertex(VKMRef<VKMIPolyPoint>::Adopt(VKMPolyCurveVertex::New(line, index)));
  };
  source->MakeEdge(line, vertexAt(1), vertexAt(4));

  ScopedFactory factory;
  const VKMBody* body = BuildPolyhedralBody(*factory, *source);
  EXPECT_EQ(body->GetDimension(), 1);
  const VKMEdge* edge = body->GetAllEdges()[0];
  // This must hold before the static_cast below, so a failure ends the test here.
  ASSERT_TRUE(edge->GetGeometry()->IsATypeOf(0x9100003));
  EXPECT_EQ(static_cast<VKMPolylineCurve*>(edge->GetGeometry())->GetPoints(), kCorners);
  // The first piece has length 1, and the other two join unit points on different axes, at sqrt(2)
  // each.
  EXPECT_NEAR(edge->CalcLength(), 1 + 2 * std::sqrt(2), 1e-12);
  EXPECT_EQ(ReadBack(body)->GetEdge(1)->GetCurve()->GetPositions(), kCorners);
}

}  // namespace
}  // namespace vkm::test
