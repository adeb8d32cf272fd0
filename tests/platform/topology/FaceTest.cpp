/*
 * Checks faces against closed formulas for area, volume and box, and checks the p-curves that tie
 * their edges to the surface. Shapes come from the shared builders or are put together here from
 * curves in space, in a skew frame so that no axis is favoured. Most of the measuring goes through
 * FaceRegion, which turns a face into loops in the parameter plane and an integration rule over
 * their inside. The last test asks for curves of edges that do not bound the face at all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMLine.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/topology/Builders.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

class Faces : public testing::Test {
protected:
  VKMMathPlane FrameAt(double height) const {
    VKMMathPlane lifted = frame;
    lifted.SetOrigin(frame.GetOrigin() + height * frame.GetNormal());
    return lifted;
  }

  ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
};

/// By the divergence theorem, so that it is right only when every sense and every loop is.
double VolumeOf(const VKMBody& body) {
  // The volume is a third of the integral of position times outward normal. The product of du and
  // dv carries both normal and area element, and the sense turns it outwards. On a sphere of
  // radius 3 about the origin, 3 * 36 pi / 3 = 36 pi. The body must be closed, or the result
  // depends on where the origin lies.
  double volume = 0;
  for (const auto& [face, sense] : body.GetOrientedFaces()) {
    for (const auto& [param, weight] : FaceRegion(*face).GetIntegrationRule()) {
      const SurfaceJet jet = face->GetSurface()->Eval(param);
      volume += sense * weight * TripleProduct(jet.point.AsVector(), jet.du, jet.dv) / 3;
    }
  }
  return volume;
}

/// The recorded p-curves follow their edges, and join in the parameter plane without any shift.
void ExpectSoundLoops(const VKMFace& face) {
  const FaceRegion region(face);
  for (const FaceRegion::Loop& loop : region.GetLoops()) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      EXPECT_TRUE(Near(loop[i].points.back(), loop[(i + 1) % loop.size()].points.front(), 1e-6));
      // A piece without an edge has no curve to compare, so only its ends are checked.
      if (!loop[i].edge) continue;
      EXPECT_TRUE(loop[i].shift.IsZero());
      // 0.3 rather than the middle, because a p-curve that ran backwards would still agree at the
      // middle.
      const double param = loop[i].edge->GetLimits().At(0.3);
      EXPECT_TRUE(Near(loop[i].curve->EvalPoint(param), loop[i].edge->EvalPoint(param), 1e-4));
    }
  }
}

TEST_F(Faces, OfSolidsEncloseTheAnalyticVolumeAndArea) {
  // The cylinder has two rims of four edges and a seam, so 9 edges and 8 vertices, and an area of
  // 20 pi + 2 * 4 pi. The cone's slant is 5 for radius 3 and height 4, so its area is 15 pi + 9
  // pi. The sphere has just a seam from pole to pole.
  const struct {
    const char* name;
    VKMBody* body;
    std::size_t vertices, edges, faces;
    double area, volume;
  } cases[] = {
      {"block", MakeBrepBlock(factory, frame, 2, 3, 4), 8, 12, 6, 52, 24},
      {"cylinder", MakeBrepCylinder(factory, frame, 2, 5), 8, 9, 3, 28 * VKMPI, 20 * VKMPI},
      {"cone", MakeBrepCone(factory, frame, 3, 4), 5, 5, 2, 24 * VKMPI, 12 * VKMPI},
      {"sphere", MakeBrepSphere(factory, frame, 3), 2, 1, 1, 36 * VKMPI, 36 * VKMPI},
      {"torus", MakeBrepTorus(factory, frame, 5, 2), 7, 8, 1, 40 * Square(VKMPI),
       40 * Square(VKMPI)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.body->GetDimension(), 3);
    EXPECT_EQ(c.body->GetAllVertices().size(), c.vertices);
    EXPECT_EQ(c.body->GetAllEdges().size(), c.edges);
    EXPECT_EQ(c.body->GetAllFaces().size(), c.faces);
    // A seam counts its face twice: the sphere has one face, and still its edge must give 2.
    for (const VKMEdge* edge : c.body->GetAllEdges()) EXPECT_EQ(c.body->GetFacesAt(edge).size(), 2);
    double area = 0;
    for (const VKMFace* face : c.body->GetAllFaces()) {
      ExpectSoundLoops(*face);
      area += face->CalcArea();
    }
    EXPECT_NEAR(area, c.area, 1e-7);
    EXPECT_NEAR(VolumeOf(*c.body), c.volume, 1e-6);
  }
}

TEST_F(Faces, HaveTheBoxOfTheirShape) {
  const VKMMathBox torus = MakeBrepTorus(factory, frame, 5, 2)->GetBoundingBox();
  const VKMMathBox sphere = MakeBrepSphere(factory, frame, 3)->GetBoundingBox();
  const VKMMathBox cylinder = MakeBrepCylinder(factory, frame, 2, 5)->GetBoundingBox();
  for (int axis = 0; axis < 3; ++axis) {
    const double cosine = std::abs(frame.GetNormal()[axis]);
    const double sine = std::sqrt(1 - Square(cosine));
    // Along an axis at an angle to the normal, a circle of radius r reaches r * sine to each side.
    // The torus adds its tube radius of 2 in every direction, and the cylinder adds its height of
    // 5 times the cosine.
    EXPECT_NEAR(torus.GetDiagonal()[axis], 2 * (5 * sine + 2), 1e-6);
    EXPECT_NEAR(sphere.GetDiagonal()[axis], 6, 1e-6);
    EXPECT_NEAR(cylinder.GetDiagonal()[axis], 4 * sine + 5 * cosine, 1e-6);
  }
}

TEST_F(Faces, WithAHoleLeaveItOut) {
  const VKMFace& flat = *MakeBrepFaceWithHole(factory, frame, 10, 4.9)->GetAllFaces()[0];
  EXPECT_NEAR(flat.CalcArea(), 100 - VKMPI * Square(4.9), 1e-8);
  const VKMMathPoint inner = flat.GetInnerPoint();
  EXPECT_NEAR(frame.DistanceTo(inner), 0, 1e-9);
  // The hole leaves a gap of just 0.1 at the middle of each side, with room only in the corners.
  // The bounds of 5.4 and 4.5 ask for a point at least 0.5 away from both the hole and the border.
  EXPECT_GT(inner.DistanceTo(frame.GetOrigin()), 5.4);
  EXPECT_LT(std::max(std::abs(frame.Project(inner).x), std::abs(frame.Project(inner).y)), 4.5);

  constexpr double kSag = 1e-3;
  const VKMFace& saddle = *MakeBrepNurbsFaceWithHole(factory, frame, 10, 2, 0.1)->GetAllFaces()[0];
  const FaceRegion region(saddle, kSag);
  for (double angle = 0; angle < VKM2PI; angle += 0.37) {
    const VKMMathVector2D outwards(std::cos(angle), std::sin(angle));
    // The region may stray from the true circle by the sag, so the points tested lie twice that
    // far from it, at radius 2.002 and 1.998.
    EXPECT_TRUE(region.Contains(ToSurParam(VKMMathPoint2D((2 + 2 * kSag) * outwards))));
    EXPECT_FALSE(region.Contains(ToSurParam(VKMMathPoint2D((2 - 2 * kSag) * outwards))));
  }
  const double whole = BuildPatchFace(*saddle.GetSurface(), saddle.GetParamBox())->CalcArea();
  // The saddle's area element is sqrt(1 + (twist * r)^2), integrated over the disc. For twist 0.1
  // and radius 2 this gives 2 pi * (1.04^1.5 - 1) / 0.03, about 12.69, against 12.57 for a flat
  // disc.
  const double hole = VKM2PI * (std::pow(1 + Square(0.1 * 2), 1.5) - 1) / (3 * Square(0.1));
  EXPECT_NEAR(whole - saddle.CalcArea(), hole, 1e-7);
}

TEST_F(Faces, AreBuiltAcrossSeamsAndPolesFromCurvesInSpace) {
  // A cap above the latitude of 30 degrees, whose seam lies at an angle of 1 from the sphere's own.
  VKMSphere* sphere = factory->CreateSphere(frame, 2);
  const auto rim =
      BuildQuarterEdges(*factory->CreateCircle(std::sqrt(3), FrameAt(1), 1, 1 + VKM2PI));
  const VKMMathPlane meridian(frame.GetOrigin(), frame.EvalVector({std::cos(1), std::sin(1)}),
                              frame.GetNormal());
  // On the meridian the angle is the latitude, so the seam climbs from the rim at pi / 6 to the
  // pole at pi / 2.
  VKMEdge* seam = BuildEdge(*factory->CreateCircle(2, meridian), {VKMPI / 6, VKMPIBY2},
                            rim[0]->GetStartVertex());
  std::vector<LoopEdge> loop{{rim[0]}, {rim[1]}, {rim[2]}, {rim[3]}, {seam}, {seam, kReversed}};
  for (std::size_t start = 0; start < loop.size(); ++start) {
    SCOPED_TRACE(start);
    // The face must come out the same from whichever edge the loop starts, be it on the rim, on
    // the seam or at the pole. After six turns the loop is back in its first order.
    std::ranges::rotate(loop, loop.begin() + 1);
    const VKMFace* cap = BuildFace(*sphere, {loop});
    ExpectSoundLoops(*cap);
    // A cap of height 1 on a sphere of radius 2 has the area 2 pi * 2 * 1.
    EXPECT_NEAR(cap->CalcArea(), 4 * VKMPI, 1e-6);
    EXPECT_NEAR(seam->GetGeometryOnFace(cap, kForward)->EvalSurParam(1).GetU() -
                    seam->GetGeometryOnFace(cap, kReversed)->EvalSurParam(1).GetU(),
                VKM2PI, 1e-6);
    EXPECT_EQ(cap->GetLoop(1)->GetNbEdges(), 6);
    // Six uses of five edges, since the seam is used twice.
    EXPECT_EQ(cap->GetLoop(1)->GetCellHashTable(1).Size(), 5);
    // The angle is two whole turns away from 0.5, and must count as the same point. Latitude 1
    // lies above the rim at pi / 6, about 0.52, and latitude 0.4 below it.
    EXPECT_TRUE(FaceRegion(*cap).Contains({0.5 - 2 * VKM2PI, 1}));
    EXPECT_FALSE(FaceRegion(*cap).Contains({0.5, 0.4}));
  }

  const int count = CountObjects(factory);
  // The rim alone goes once round the sphere and does not close in the parameter plane. The
  // refusal must leave nothing behind in the factory.
  EXPECT_THROW(BuildFace(*sphere, {{{rim[0]}, {rim[1]}, {rim[2]}, {rim[3]}}}), VKMError);
  EXPECT_EQ(CountObjects(factory), count);
  // These edges lie at distance 1 from the larger sphere, too far to be its boundary.
  EXPECT_THROW(BuildFace(*factory->CreateSphere(frame, 3), {loop}), VKMError);
}

TEST_F(Faces, HaveAFiniteAreaWhenTheirLoopCrossesItself) {
  std::vector<VKMVertex*> corners;
  for (const VKMMathPoint2D uv : {VKMMathPoint2D(0, 0), {4, 0}, {1, 2}, {3, 2}}) {
    corners.push_back(BuildVertex(*factory, frame.EvalPoint(uv)));
  }
  std::vector<LoopEdge> loop;
  for (int i = 0; i < 4; ++i)
    loop.push_back({BuildStraightEdge(*corners[i], *corners[(i + 1) % 4])});
  // The sides cross at (2, 4/3). The lower triangle has area 4 * 4/3 / 2 = 8/3 and runs one way
  // round, the upper one 2 * 2/3 / 2 = 2/3 and runs the other way, so it is subtracted.
  EXPECT_NEAR(BuildFace(*factory->CreatePlane(frame), {loop})->CalcArea(), 8.0 / 3 - 2.0 / 3, 1e-9);
}

TEST_F(Faces, GiveAnEdgeItsCurveByProjectionOnlyWhenItIsNear) {
  const VKMFace* side = MakeBrepCylinder(factory, frame, 2, 5)->GetAllFaces()[0];
  const auto arcOfRadius = [&](double radius) {
    return BuildEdge(*factory->CreateCircle(radius, FrameAt(3), -1, 2), {-1, 2});
  };
  VKMEdge* near = arcOfRadius(2.05);
  VKMPCurve* curve = VKMPGMTopologicalBasic::GetGeometryOn(nullptr, near, side);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetTypeCode(), 0x3700003u);
  EXPECT_TRUE(Near(curve->EvalPoint(-0.5), arcOfRadius(2)->EvalPoint(-0.5), 1e-6));
  // The projected curve is handed out without being recorded on the edge.
  EXPECT_FALSE(near->HasGeometryOnFace(side));

  near->SetGeometryOnFace(side, curve);
  EXPECT_EQ(VKMPGMTopologicalBasic::GetGeometryOn(nullptr, near, side), curve);
  // Recording a curve on a face does not make the edge part of its boundary, nor does it tie the
  // curve to the edge's own curve.
  EXPECT_FALSE(near->IsBounding(side));
  EXPECT_EQ(near->GetCurve()->GetCurveOn(side->GetSurface()), nullptr);

  const VKMEdge* far = arcOfRadius(2.2);
  // 0.05 away from the side was near enough above, 0.2 is not.
  EXPECT_EQ(VKMPGMTopologicalBasic::GetGeometryOn(nullptr, far, side), nullptr);
  // The second edge crosses the axis, where its projection jumps.
  VKMCurve* chord = factory->CreateLine(FrameAt(1).EvalPoint(-3, 0), FrameAt(1).EvalPoint(4, 0));
  // The call with a vertex gives a curve even where the other gives null, together with the
  // vertex's parameter on it. The distances are 2.2 - 2 = 0.2 for the arc, and 4 - 2 = 2 for the
  // chord's end. The cast gives both list entries one type, which the loop needs.
  for (const VKMEdge* edge : {far, const_cast<const VKMEdge*>(BuildEdge(*chord, {0, 7}))}) {
    VKMCrvParam param;
    curve = VKMPGMTopologicalBasic::GetGeometryOn(nullptr, edge->GetEndVertex(), edge, side, param);
    ASSERT_NE(curve, nullptr);
    EXPECT_NEAR(curve->EvalPoint(param).DistanceTo(edge->GetEndVertex()->GetPosition()),
                edge == far ? 0.2 : 2, 1e-6);
  }
}

}  // namespace
}  // namespace vkm::test
