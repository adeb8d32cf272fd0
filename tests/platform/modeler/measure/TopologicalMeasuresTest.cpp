/*
 * Checks measures on bodies, faces, wires and edges: mass properties, point location, body
 * distance, wire length and end tangents. Bodies are built in the skew frame while expected points
 * go through kSkewMotion, so the tests hold only as long as the two describe the same placement.
 * Operators follow the order construct, Run, read, whereas the mass and tangent evaluators are
 * read directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/modeler/measure/EdgeMeasures.h"
#include "platform/modeler/measure/VKMDistanceMinBodyBody.h"
#include "platform/modeler/measure/VKMIHWBPositionPtFaceOperator.h"
#include "platform/modeler/measure/VKMIPGMMassProperties3D.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

class TopologicalMeasures : public testing::Test {
protected:
  // Places the vertex with the motion that matches the frame, so its coordinates can be read as
  // plain body coordinates.
  VKMVertex* VertexAt(double x, double y, double z) {
    return BuildVertex(*factory, kSkewMotion * VKMMathPoint(x, y, z));
  }

  ScopedFactory owner;
  VKMGeoFactory* factory = &*owner;
  VKMMathPlane frame = SkewFrame();
};

TEST_F(TopologicalMeasures, MassPropertiesEqualTheClosedForms) {
  const auto box = MakeRef<VKMPolyBody>();
  box->MakeFace(MakePolyMesh(Moved(BoxMesh({0, 0, 0}, {6, 12, 18}), kSkewMotion)));
  // squareGyration holds the principal moments about the centre of gravity divided by the volume.
  // The block's first value is (12^2 + 18^2) / 12 = 39; the torus has 4^2 + 3/4 * 2^2 = 19 about
  // its axis.
  const struct {
    const char* name;
    VKMBody* body;
    double volume;
    VKMMathPoint center;
    VKMMathVector squareGyration;
  } cases[] = {
      {"block", MakeBrepBlock(factory, frame, 6, 12, 18), 1296, {3, 6, 9}, {39, 30, 15}},
      {"mesh", BuildPolyhedralBody(*factory, *box), 1296, {3, 6, 9}, {39, 30, 15}},
      {"cylinder", MakeBrepCylinder(factory, frame, 2, 6), 24 * VKMPI, {0, 0, 3}, {4, 4, 2}},
      {"cone", MakeBrepCone(factory, frame, 3, 4), 12 * VKMPI, {0, 0, 1}, {1.95, 1.95, 2.7}},
      {"sphere", MakeBrepSphere(factory, frame, 3), 36 * VKMPI, {}, {3.6, 3.6, 3.6}},
      {"torus", MakeBrepTorus(factory, frame, 4, 2), 32 * VKMPI * VKMPI, {}, {10.5, 10.5, 19}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<VKMIPGMMassProperties3D> mass(
        VKMPGMDynCreateMassProperties3D(nullptr, c.body));
    ASSERT_TRUE(mass);
    EXPECT_NEAR(mass->GetVolume() / c.volume, 1, 1e-8);
    EXPECT_LT(mass->GetCenterOfGravity().DistanceTo(kSkewMotion * c.center), 1e-7);
    for (int axis = 0; axis < 3; ++axis) {
      const VKMMathVector principal = kSkewMotion * VKMMathVector::Axis(axis);
      const VKMMathVector image = mass->GetInertia() * principal / c.volume;
      // Comparing whole vectors also proves that each moved axis is a principal one, because a
      // stray product of inertia would tilt the image.
      EXPECT_LT((image - c.squareGyration[axis] * principal).Norm(), 1e-6);
    }
  }

  auto faces = cases[0].body->GetOrientedFaces();
  // The full set of faces is refused as a shell, and after one is dropped also as a solid, so a
  // volume needs both a solid and a closed boundary. The shell check has to come before pop_back.
  EXPECT_FALSE(VKMPGMDynCreateMassProperties3D(nullptr, BuildShellBody(*factory, faces)));
  faces.pop_back();
  EXPECT_FALSE(VKMPGMDynCreateMassProperties3D(nullptr, BuildSolidBody(*factory, faces)));
}

TEST_F(TopologicalMeasures, PositionHonoursHolesPeriodsSeamsAndPoles) {
  const VKMFace* plate = MakeBrepFaceWithHole(factory, frame, 100, 20)->GetAllFaces()[0];
  const VKMFace* side = MakeBrepCylinder(factory, frame, 2, 6)->GetAllFaces()[0];
  const VKMFace* sphere = MakeBrepSphere(factory, frame, 3)->GetAllFaces()[0];
  // The factors 0.6 and 0.8 make the parameter's distance from the hole's centre equal to radius.
  const auto polar = [](double radius) { return VKMSurParam(0.6 * radius, 0.8 * radius); };
  // Location is -1 inside, 0 on the boundary and 1 outside. Missing the hole's rim by 0.0005 still
  // counts as on it, while 0.002 doesn't. On the periodic side, u = -20 is inside as it wraps
  // round; seams and poles are interior, and NAN is outside.
  const struct {
    const VKMFace* face;
    VKMSurParam param;
    int location;
  } cases[] = {
      {plate, polar(19.998), 1},   {plate, polar(19.9995), 0}, {plate, polar(20.002), -1},
      {plate, {50, 3}, 0},         {plate, {51, 3}, 1},        {plate, {NAN, 3}, 1},
      {side, {0, 3}, -1},          {side, {VKM2PI, 3}, -1},    {side, {-20, 3}, -1},
      {side, {1, 6}, 0},           {side, {0, 7}, 1},          {sphere, {VKM2PI, VKMPIBY2}, -1},
      {sphere, {1, -VKMPIBY2}, -1}};
  for (const auto& c : cases) {
    VKMIHWBPositionPtFaceOperator position(c.param, *c.face);
    position.Run();
    EXPECT_EQ(position.GetLocation(), c.location) << "case " << &c - cases;
  }
}

TEST_F(TopologicalMeasures, BodyDistanceFindsTheNearestCellOfATrimmedFace) {
  const VKMBody* plate = MakeBrepFaceWithHole(factory, frame, 20, 5);
  // The half side is 10 and the hole's radius 5. (1.2, 1.6, 4) hangs over the hole, 2 from the
  // centre: 3 across to the rim and 4 up give 5, on an edge. (13, 14) is 3 and 4 away from the
  // corner, so a vertex is nearest.
  const struct {
    VKMVertex* vertex;
    double distance;
    int dimension;
  } cases[] = {
      {VertexAt(7, 6, 2), 2, 2}, {VertexAt(1.2, 1.6, 4), 5, 1}, {VertexAt(13, 14, 0), 5, 0}};
  for (const auto& c : cases) {
    VKMDistanceMinBodyBody distance(*factory, nullptr, *plate,
                                    *BuildVertexBody(*factory, *c.vertex));
    ASSERT_EQ(distance.Run(), 0);
    VKMCell *onPlate, *onPoint;
    distance.GetCells(onPlate, onPoint);
    EXPECT_NEAR(distance.GetDistance(), c.distance, 1e-9);
    EXPECT_EQ(onPlate->GetDimension(), c.dimension);
    EXPECT_EQ(onPoint, c.vertex);
  }
  // Two plates make Run return 1 instead of 0, so the return value must be read before any result.
  EXPECT_EQ(VKMDistanceMinBodyBody(*factory, nullptr, *plate, *plate).Run(), 1);
}

TEST_F(TopologicalMeasures, LengthOnAWireFollowsItsDirectionOnlyWhenItIsClosed) {
  const auto edges = BuildQuarterEdges(*factory->CreateCircle(2, frame));
  // Gives the length along the wire, in units of pi, from the start of the second quarter at (0,
  // 2) to the wire point nearest to target, which may lie off the wire.
  const auto lengthOn = [&](const std::vector<OrientedEdge>& uses, const VKMVertex* target) {
    const auto* wire = static_cast<VKMWire*>(BuildWireBody(*factory, uses)->GetDomain(1));
    VKMLengthFromBodyOnWire length(*factory, nullptr, *edges[1]->GetStartVertex(), *target, *wire);
    length.Run();
    return length.GetLength() / VKMPI;
  };
  const std::vector<OrientedEdge> ring{{edges[0]}, {edges[1]}, {edges[2]}, {edges[3]}};
  const VKMVertex* target = VertexAt(std::sqrt(3), 1, 5);
  // The target projects to 30 degrees, 60 degrees from the start, so at radius 2 the way is 2/3
  // pi. An open wire gives the same value in either direction; the closed ring goes forwards,
  // through 300 degrees, for 10/3 pi. A target at the start gives 0, not a full turn.
  EXPECT_NEAR(lengthOn({{edges[0]}, {edges[1]}}, target), 2.0 / 3, 1e-9);
  EXPECT_NEAR(lengthOn({{edges[1], kReversed}, {edges[0], kReversed}}, target), 2.0 / 3, 1e-9);
  EXPECT_NEAR(lengthOn(ring, target), 10.0 / 3, 1e-9);
  EXPECT_NEAR(lengthOn(ring, VertexAt(0, 2, 0)), 0, 1e-9);

  const std::unique_ptr<VKMIPGMMassProperties1D> quarter(
      VKMDynCreateMassProperties1DOnEdge(nullptr, edges[2]));
  EXPECT_NEAR(quarter->GetLength(), VKMPI, 1e-12);
}

TEST_F(TopologicalMeasures, EndTangentsFollowTheEdgeAndStopAtACorner) {
  const std::vector<VKMMathPoint> poles{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
  // The inner knot's multiplicity equals the degree, so the curve may turn a corner there: it
  // arrives along x at (2, 0, 0) and leaves along y.
  VKMCurve* curve = factory->CreateNurbsCurve({2, false, {0, 1, 2}, {3, 2, 3}}, poles);
  VKMEdge* edge = factory->CreateBody()->CreateEdge();
  edge->SetCurve(factory->CreateSimCurve(curve), kReversed);
  // The reversed edge starts at the corner and runs back to the curve's beginning, so its start
  // tangent must come from the x side, giving (-1, 0, 0). At its end the doubled pole makes the
  // derivative zero, yet the tangent must still be found.
  BindVertex(*edge, VKMEdge::kStart, *BuildVertex(*factory), 1);

  const VKMTopMathEvalToolKit toolkit;
  EXPECT_EQ(toolkit.EvalStart(*edge).point, VKMMathPoint(2, 0, 0));
  EXPECT_EQ(toolkit.EvalStart(*edge).tangent, VKMMathVector(-1, 0, 0));
  EXPECT_EQ(toolkit.EvalEnd(*edge).tangent, VKMMathVector(-1, 0, 0));
}

}  // namespace
}  // namespace vkm::test
