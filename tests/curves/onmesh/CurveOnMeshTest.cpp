/*
 * Tests curves drawn through points on a mesh: how the points are located, how tangents and
 * samples follow from them, and how edits reach a curve that has already run. Many tests edit a
 * curve and require the same samples as from one built afresh with the final points. To move a
 * point, they set its coordinates, name the change with SetEvent, call RestoreViews to put back
 * the view directions the event cleared, and run again. Points, arcs and vertices are counted from
 * 1.
 */
#include <algorithm>

#include "VKMCldCurveMeshAttr.h"
#include "VKMCldD2SAttr.h"
#include "VKMCldProjectionOper.h"
#include "platform/topology/Topology.h"
#include "tests/curves/onmesh/DrawnCurve.h"
#include "tests/support/ScopedEnvironment.h"

namespace vkm::test {
namespace {

using Curve = VKMCldCurveOnMesh;

// The size check must be an ASSERT, since the loop indexes both lists by the size of the first. It
// leaves only this helper; the calling test goes on.
void ExpectSamePoints(const Points& found, const Points& expected, double tolerance) {
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_TRUE(Near(found[i], expected[i], tolerance));
}

TEST_F(SphereScene, SamplesLieOnTheSphereAndFollowAnotherMesh) {
  VKMCldProjectionOper projector;
  ASSERT_TRUE(projector.LoadTargets({mesh}, true));
  auto* holder = new VKMCldD2SAttr;
  holder->SetProjector(&projector);
  // The curve finds the projector through this attribute, so it has to be on the mesh before the
  // curve is built.
  mesh->PutAttribute(holder);

  DrawnCurve curve(mesh, FivePoints(), view, Curve::kSmooth);
  EXPECT_EQ(curve.GetProjectionOperator(), &projector);
  const Points samples = curve.RunAndSample();
  EXPECT_GT(samples.size(), 200U);
  for (const VKMMathPoint& p : samples) EXPECT_NEAR(p.AsVector().Norm(), kRadius, 0.01);

  const IndexedMesh coarse = IcosphereMesh(kRadius, 2);
  curve.SetMesh(MakeMesh(factory, coarse));
  // The old projector has the fine mesh as its target, so a curve that kept it would go on landing
  // there.
  EXPECT_NE(curve.GetProjectionOperator(), &projector);
  const Points moved = curve.RunAndSample();
  EXPECT_GT(moved.size(), 70U);
  // The flat facets of the coarse ball lie inside the sphere between their vertices, so the
  // distance is taken to the mesh and not to kRadius.
  for (const VKMMathPoint& p : moved) EXPECT_LT(DistanceToMesh(coarse, p), 1e-6);
}

TEST_F(SphereScene, AnEditedCurveEqualsAFreshOne) {
  for (const auto continuity : {Curve::kSmooth, Curve::kTangent, Curve::kCorner}) {
    for (int index = 1; index <= 5; ++index) {
      SCOPED_TRACE(testing::Message() << "continuity " << continuity << ", point " << index);
      Points points = FivePoints();
      DrawnCurve edited(mesh, points, view, continuity);
      edited.Run();
      // Gives the angles -55, -25, 5, 35 and 65 for points 1 to 5, so both ends and each inner
      // point get moved in turn.
      points[index - 1] = OnCircle(30 * index - 85, 7);
      edited.SetCoords(index, points[index - 1].ToArray().data());
      edited.SetEvent(Curve::kPointChanged, index);
      edited.RestoreViews();

      DrawnCurve fresh(nullptr, points, view, continuity);
      // Both curves share one projector, so a difference in samples can come only from the edit.
      // It is set before the mesh, while the fresh curve is still unbound.
      fresh.SetProjectionOperator(edited.GetProjectionOperator());
      fresh.SetMesh(mesh);
      ExpectSamePoints(edited.RunAndSample(), fresh.RunAndSample(), 0.01);
    }
  }
}

TEST_F(SphereScene, RemovingTheLastPointOrDrawingPointByPointGiveTheFreshCurve) {
  for (const auto continuity : {Curve::kSmooth, Curve::kTangent, Curve::kCorner}) {
    SCOPED_TRACE(testing::Message() << "continuity " << continuity);
    Points points = FivePoints();
    DrawnCurve shortened(mesh, points, view, continuity);
    // The curve must have run before the removal; otherwise there would be no computed arcs for
    // the edit to bring up to date.
    shortened.Run();
    shortened.SetEvent(Curve::kRemove, 5);
    shortened.RestoreViews();
    // The end of a fresh curve is a tangent point; a corner there would have its own tangents.
    if (continuity == Curve::kCorner) shortened.SetContinuity(4, Curve::kTangent);
    points.pop_back();
    const Points fresh = DrawnCurve(mesh, points, view, continuity).RunAndSample();
    ExpectSamePoints(shortened.RunAndSample(), fresh, 0.01);

    SCOPED_TRACE("drawn point by point");
    DrawnCurve drawn(mesh, {}, view, continuity);
    for (const VKMMathPoint& point : points) {
      const int index = drawn.AddPoint(point.ToArray().data(), view.ToArray().data());
      // Only inner points take the continuity, here 2 and 3 of 4; the ends keep what AddPoint gave
      // them, as in the fresh curve. Running after each point makes the curve revise arcs it has
      // already computed.
      if (index > 1 && index < std::ssize(points)) drawn.SetContinuity(index, continuity);
      drawn.Run();
    }
    ExpectSamePoints(drawn.Samples(1, drawn.GetNbPoints()), fresh, 0.01);
  }
}

TEST_F(SphereScene, AStrokeOverTheSilhouetteTakesTheShortWay) {
  // From the front to a point 15 degrees behind the silhouette, on a great circle.
  const VKMMathPoint front = OnCircle(40), behind = OnCircle(105);
  DrawnCurve curve(mesh, {front, behind}, view);
  const Points samples = curve.RunAndSample();
  double run = 0;
  for (size_t i = 1; i < samples.size(); ++i) run += samples[i].DistanceTo(samples[i - 1]);
  // The ends are 105 - 40 = 65 degrees apart, and the path may be 5 percent longer than that arc.
  // The way round the far side would take 295 degrees.
  EXPECT_LT(run, 1.05 * kRadius * 65 * VKMDegreeToRadian);
  for (const VKMMathPoint& p : samples) {
    EXPECT_NEAR(p.AsVector().Norm(), kRadius, 0.05);
    // Between the two ends, not round the far side of the sphere.
    EXPECT_LT(p.AsVector().GetAngleTo(front.AsVector()), 66 * VKMDegreeToRadian);
    EXPECT_LT(p.AsVector().GetAngleTo(behind.AsVector()), 66 * VKMDegreeToRadian);
  }
}

TEST_F(SphereScene, AStrokeFarBehindTheSilhouetteGivesAWireOnTheSphereOrNone) {
  // Far behind, the samples reach the hidden end only by a bridge through the sphere.
  for (const double behind : {100, 120, 140, 160}) {
    SCOPED_TRACE(behind);
    DrawnCurve curve(mesh, {OnCircle(40), OnCircle(behind)}, view);
    for (const VKMMathPoint& p : curve.RunAndSample())
      EXPECT_NEAR(p.AsVector().Norm(), kRadius, 0.05);
    VKMBody* wire = curve.GetCurve(1, 2);
    // At 10 degrees behind the silhouette a wire is required. Farther back there may be none, but
    // one that is returned must still pass the checks below.
    if (behind == 100) {
      ASSERT_NE(wire, nullptr);
    }
    if (!wire) continue;
    const VKMEdge* edge = wire->GetAllEdges().front();
    for (int i = 0; i <= 200; ++i) {
      VKMCrvParam at;
      // Parameters run from the edge's start to its end in 200 equal steps, so the wire is also
      // checked between the samples it was made from.
      at.SetParam(i / 200.0, edge->GetStartParam(), edge->GetEndParam());
      EXPECT_NEAR(edge->EvalPoint(at).AsVector().Norm(), kRadius, 0.1);
    }
  }
}

TEST(CurveOnMesh, AStrokeAcrossAHoleBridgesItOnTheSideInView) {
  // A tube of radius 20 with a hole of 2 by 10 at the side that faces the view.
  constexpr double kTubeRadius = 20;
  // The predicate picks what is cut away: the strip around y = 0 from z = 25 to 35, on the side x
  // > 0.
  const IndexedMesh tube = Without(TubeMesh(kTubeRadius, 60, 128, 60), [](const VKMMathPoint& c) {
    return c.x > 0 && std::abs(c.y) < 1 && std::abs(c.z - 30) < 5;
  });
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(tube, kSkewMotion));
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  // The view looks along -x, so the side with x > 0, where the hole is, faces it.
  const VKMMathVector view = kSkewMotion * VKMMathVector(-1, 0, 0);
  const auto onTube = [&](double degrees, double z) {
    const double angle = degrees * VKMDegreeToRadian;
    return kSkewMotion *
           VKMMathPoint(kTubeRadius * std::cos(angle), kTubeRadius * std::sin(angle), z);
  };
  // Unrolled, the tube is flat, so the shortest path is the hypotenuse of arc and rise. From -43
  // to 43 degrees the arc is 20 * 86 * pi / 180, about 30.02, and a rise of 2 makes it about
  // 30.09.
  const auto onTubeLength = [&](double from, double to, double rise) {
    return std::hypot(kTubeRadius * (to - from) * VKMDegreeToRadian, rise);
  };
  const struct {
    const char* name;
    Points points;
    double length;  // along the tube
  } strokes[] = {{"across", {onTube(-43, 30), onTube(43, 30)}, onTubeLength(-43, 43, 0)},
                 {"along", {onTube(0, 15), onTube(0, 45)}, 30},
                 {"across and on",
                  {onTube(-43, 31), onTube(43, 29), onTube(60, 40)},
                  onTubeLength(-43, 43, 2) + onTubeLength(43, 60, 11)}};
  for (const auto& stroke : strokes) {
    SCOPED_TRACE(stroke.name);
    DrawnCurve curve(mesh, stroke.points, view);
    const Points samples = curve.RunAndSample();
    double run = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      // In the tube's own frame the axis is z, so hypot(x, y) is the distance from it. A flat
      // bridge over the hole's width of 2 sinks by 20 - sqrt(399), about 0.025, and passes. A
      // straight chord between the ends at -43 and 43 degrees would sink to 20 * cos(43 degrees),
      // about 14.6, and fail.
      const VKMMathPoint p = back * samples[i];
      // On the tube, and on the half that faces the view.
      EXPECT_NEAR(std::hypot(p.x, p.y), kTubeRadius, 0.05) << p;
      EXPECT_GT(p.x, 0) << p;
      if (i > 0) run += samples[i].DistanceTo(samples[i - 1]);
    }
    EXPECT_LT(run, 1.2 * stroke.length);
    VKMBody* wire = curve.GetCurve(1, curve.GetNbPoints());
    ASSERT_NE(wire, nullptr);
    for (int i = 0; i <= 200; ++i) {
      const VKMEdge* edge = wire->GetAllEdges().front();
      VKMCrvParam at;
      at.SetParam(i / 200.0, edge->GetStartParam(), edge->GetEndParam());
      const VKMMathPoint p = back * edge->EvalPoint(at);
      EXPECT_NEAR(std::hypot(p.x, p.y), kTubeRadius, 0.2) << p;
    }
  }
}

TEST_F(GridScene, InsertingAndRemovingAPointGiveTheFreshCurves) {
  Points fewer = zigzag;
  fewer.erase(fewer.begin() + 2);
  DrawnCurve curve(mesh, fewer, down, Curve::kCorner);
  const Points before = curve.RunAndSample();

  // Unlike a moved point, an inserted one needs its event first: the event makes room at position
  // 3, and only then is there a new point to take the coordinates.
  curve.SetEvent(Curve::kInsert, 3);
  curve.SetCoords(3, zigzag[2].ToArray().data());
  curve.RestoreViews();
  ExpectSamePoints(curve.RunAndSample(),
                   DrawnCurve(mesh, zigzag, down, Curve::kCorner).RunAndSample(), 1e-6);
  // Removing the same point must lead back to the samples taken before the insertion.
  curve.SetEvent(Curve::kRemove, 3);
  curve.RestoreViews();
  ExpectSamePoints(curve.RunAndSample(), before, 1e-6);
}

TEST(CurveOnMesh, AChangeRunsThroughSmoothPointsUntilTwoBreaks) {
  // No mesh is needed: the test only reads which view directions the event cleared.
  DrawnCurve curve(nullptr, Points(70), {0, 0, 1}, Curve::kSmooth);
  for (const int index : {30, 62, 63}) curve.SetContinuity(index, Curve::kTangent);
  curve.SetEvent(Curve::kPointChanged, 2);
  // The change at 2 clears points 2 to 61 except 30. The single break at 30 keeps its view but
  // does not stop the spread; the two neighbouring breaks at 62 and 63 do. Point 1 and points 62
  // to 70 keep theirs.
  for (int i = 1; i <= 70; ++i) EXPECT_EQ(curve.View(i).IsZero(), i > 1 && i < 62 && i != 30) << i;
}

TEST_F(GridScene, RestartRevisitsOnlyPointsThatAreNotLocated) {
  DrawnCurve curve(mesh, {zigzag[0], zigzag[1]}, down);
  // Asking for the triangle locates point 1, while point 2 stays unlocated. The rest of the test
  // depends on that difference.
  EXPECT_NE(curve.GetNumTriangle(1), 0);
  // After the restart, AddPoint goes through the points again from 1. Point 1 is located and keeps
  // zigzag[0], though zigzag[2] is offered; point 2 is overwritten with zigzag[3]; the third call
  // appends zigzag[4].
  curve.Restart();
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(curve.AddPoint(zigzag[i + 1].ToArray().data(), nullptr), i);
  ExpectSamePoints(curve.Samples(1, 3), {zigzag[0], zigzag[3], zigzag[4]}, 1e-9);

  curve.SetContinuity(2, Curve::kSmooth);
  curve.SetEvent(Curve::kAppend, 0);
  EXPECT_EQ(curve.GetContinuity(4), Curve::kSmooth);
  curve.Run();
  curve.Reset();
  EXPECT_EQ(curve.GetNbPoints(), 0);
  EXPECT_FALSE(curve.IsReady());
}

TEST_F(GridScene, LocatesPointsInTrianglesOnVerticesAndBeyondTheBorder) {
  DrawnCurve curve(mesh, {{3.0004, 2, 5}, {10.3, 6.6, 5}, {26.3, 14.6, 5}, {4.2, 4.7, 5}}, down);
  curve.SetPointOnExternalSupport(4, true);
  EXPECT_EQ(curve.GetNumTriangle(1), 0);
  // The first point is 0.0004 from the vertex at (3, 2), so it is filed under that vertex and has
  // triangle 0. With 21 vertices a row, counted from 1, that is 2 * 21 + 3 + 1 = 46.
  EXPECT_EQ(curve.GetNumVertex(1), 2 * 21 + 3 + 1);
  EXPECT_TRUE(Near(curve.Point(2), {10.3, 6.6, 0}));
  EXPECT_TRUE(Near(curve.Point(3, false), {26.3, 14.6, 5}));
  // Point 3 misses the mesh along the view and is pulled back along the line from point 2 to the
  // border at x = 20. The line has slope 8 / 16, so y = 6.6 + 9.7 / 2 = 11.45. Passing false
  // returns the coordinates as they were given.
  EXPECT_TRUE(Near(curve.Point(3), {20, 11.45, 0}));
  EXPECT_TRUE(Near(curve.Before(3), VKMMathVector(2, 1, 0).Normalized()));
  // A point on another support is not projected: it keeps z = 5 although it lies above the mesh.
  EXPECT_TRUE(Near(curve.Point(4), {4.2, 4.7, 5}));

  const double outside[] = {25, 3.5, 2};
  double found[3];
  int triangle = -1;
  // Along the given direction nothing is hit at x = 25, and the triangle is reset from -1 to 0.
  // The call without a direction takes the nearest mesh point instead, here on the border.
  EXPECT_FALSE(curve.GetCoordsOnMesh(outside, down.ToArray().data(), found, &triangle));
  EXPECT_EQ(triangle, 0);
  ASSERT_TRUE(curve.GetCoordsOnMesh(outside, found, &triangle));
  EXPECT_TRUE(Near(VKMMathPoint(found), {20, 3.5, 0}));
}

TEST_F(GridScene, SamplesThatMissTheMeshAreSkipped) {
  const IndexedMesh holed = Without(GridMesh(20, 20), [](const VKMMathPoint& p) {
    return p.x > 2 && p.x < 8 && p.y > 2 && p.y < 8;
  });
  // The line starts 0.1 before the hole and crosses its full width, so some samples find no
  // triangle under them. They are dropped, and those that remain lie on the mesh.
  DrawnCurve curve(MakeMesh(factory, holed), {{1.9, 4.3, 0}, {18.2, 6.7, 0}}, down);
  const Points samples = curve.RunAndSample();
  EXPECT_GT(samples.size(), 30U);
  for (const VKMMathPoint& p : samples) EXPECT_LT(DistanceToMesh(holed, p), 1e-9);

  // An end beside the mesh, on another support, stays where it is.
  DrawnCurve loose(mesh, {{3.3, 4.4, 0}, {20.3, 6.1, 0}}, down);
  loose.SetPointOnExternalSupport(2, true);
  EXPECT_TRUE(Near(loose.RunAndSample().back(), {20.3, 6.1, 0}));
}

TEST(CurveOnMesh, StrokesBetweenVerticesStayOnTheMesh) {
  const ScopedFactory factory;
  const IndexedMesh ball = Moved(IcosphereMesh(10, 2), kSkewMotion);
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  // Three vertices of one side, about 40 degrees apart, seen from outside.
  Points corners;
  for (const VKMMathPoint& point : ball.points) {
    // The first vertex passes because all_of is true for an empty list. Each later one must be
    // over 6.5 from all those chosen, which on radius 10 is 2 * asin(0.325), about 38 degrees.
    const bool isApart = std::ranges::all_of(
        corners, [&](const VKMMathPoint& corner) { return point.DistanceTo(corner) > 6.5; });
    // A height above 5 on radius 10 keeps the vertices within 60 degrees of the axis that faces
    // the view.
    if (Dot(point - centre, kSkewMotion.GetMatrix() * VKMMathVector(0, 0, 1)) > 5 && isApart)
      corners.push_back(point);
  }
  ASSERT_GE(corners.size(), 3U);
  corners.resize(3);
  DrawnCurve curve(MakeMesh(factory, ball), corners,
                   kSkewMotion.GetMatrix() * VKMMathVector(0, 0, -1));
  for (const VKMMathPoint& point : curve.Stroke(1, 3)) EXPECT_LT(DistanceToMesh(ball, point), 1e-9);
}

TEST_F(GridScene, EstimatesTangentsFromTheStrokes) {
  // zigzag counts from 0 and the curve from 1, so leg(i) runs from curve point i to point i + 1.
  const auto leg = [&](int i) { return zigzag[i] - zigzag[i - 1]; };
  const auto unit = [&](int i) { return leg(i).Normalized(); };
  DrawnCurve curve(mesh, zigzag, down);
  EXPECT_TRUE(Near(curve.Before(1), unit(1)));
  // An inner point takes the mean direction of its two legs, each with equal weight.
  const VKMMathVector fourth = (unit(3) + unit(4)).Normalized();
  EXPECT_TRUE(Near(curve.After(4), fourth));
  EXPECT_TRUE(Near(curve.Before(5), (unit(4) - 0.75 * fourth.Across(leg(4))).Normalized()));
  EXPECT_EQ(curve.Stroke(2, 3).size(), 4U);

  const ScopedEnvironment weighted("REV_TGT_WITH_WEIGHT", "1");
  // Now the legs are added at full length, so the longer one counts for more.
  EXPECT_TRUE(Near(curve.After(2), (leg(1) + leg(2)).Normalized()));
  curve.SetContinuity(3, Curve::kCorner);
  EXPECT_TRUE(Near(curve.Before(3), unit(2)));
  EXPECT_TRUE(Near(curve.After(3), unit(3)));
  // The corner at 3 also changes its neighbour: the tangent after point 2 now follows leg 2 alone.
  EXPECT_TRUE(Near(curve.After(2), unit(2)));
}

TEST_F(GridScene, AnImposedTangentAndItsRatioShapeTheCubic) {
  const ScopedEnvironment projectedOnly("CLD_COM_COMPUTATION_MODE", "1");
  DrawnCurve curve(mesh, {{2.5, 5.2, 0}, {12.5, 5.2, 0}}, down);
  const double tilted[] = {0, 3, 4};
  curve.ImposeTangenteAfter(1, tilted);
  // The mesh is flat, so only the part of a tangent within its plane counts: (0, 3, 4) becomes
  // north. The second direction is normal to the plane, leaves nothing, and does not replace the
  // first.
  curve.ImposeTangenteAfter(1, down.ToArray().data());
  curve.SetTgRatioAfter(1, 2);
  // A ratio of 0 is refused and the 2 stays; the length of 8 in the control points below shows it.
  curve.SetTgRatioAfter(1, 0);
  curve.SetEvent(Curve::kShapeChanged, 1);
  const Points samples = curve.RunAndSample();
  ASSERT_EQ(samples.size(), 20U);
  // The control points are (0, 0), (0, 8), (6, 0) and (10, 0) from the start.
  EXPECT_TRUE(Near(samples[10], {2.5 + 3.5, 5.2 + 3, 0}));

  // Freeing the tangent before point 1 also drops the one imposed after it, so the arc is straight
  // again at y = 5.2.
  curve.FreeTangenteBefore(1);
  EXPECT_NEAR(curve.RunAndSample().at(10).y, 5.2, 1e-9);
  curve.SetPointOnMeshComputationMode(2);
  EXPECT_EQ(curve.RunAndSample().size(), 2U);
}

TEST_F(GridScene, FreeingOneTangentOfACornerKeepsTheOther) {
  DrawnCurve curve(mesh, zigzag, down, Curve::kCorner);
  const double north[] = {0, 1, 0};
  // The last argument reverses the direction, so north is stored as (0, -1, 0).
  curve.ImposeTangenteBefore(3, north, true);
  curve.ImposeTangenteAfter(3, north);
  curve.FreeTangenteAfter(3);
  curve.Run();
  EXPECT_TRUE(Near(curve.Before(3), {0, -1, 0}));
  // With its own tangent freed, the far side of the corner falls back to the direction of the leg
  // from point 3 to point 4.
  EXPECT_TRUE(Near(curve.After(3), (zigzag[3] - zigzag[2]).Normalized()));
  EXPECT_GT(curve.Samples(2, 3).size(), 19U);
}

TEST_F(GridScene, FindsTheNearestPointOfTheCurve) {
  DrawnCurve curve(mesh, {{2.5, 2.2, 0}, {10.5, 2.2, 0}, {10.5, 9.2, 0}}, down, Curve::kCorner);
  curve.Run();
  double nearest[3], tangent[3], distance = 0;
  int arc = 0;
  const auto ask = [&](const VKMMathPoint& point) {
    return curve.IsOnCurve(point.ToArray().data(), nearest, tangent, distance, arc);
  };
  ASSERT_TRUE(ask({13.5, 6.1, 4}));
  EXPECT_TRUE(Near(VKMMathPoint(nearest), {10.5, 6.1, 0}));
  EXPECT_TRUE(Near(VKMMathVector(tangent).Normalized(), {0, 1, 0}));
  // The offset is 3 in x and 4 in z, which makes 5.
  EXPECT_NEAR(distance, 5, 1e-9);
  EXPECT_EQ(arc, 2);
  ASSERT_TRUE(ask({12, 1, 0}));
  // The nearest point is the corner (10.5, 2.2), which both arcs share; the lower arc number is
  // reported.
  EXPECT_EQ(arc, 1);
  EXPECT_FALSE(ask({0, 0, 1001}));
  // A failed search sets the arc to -1 and does not leave the previous answer in place.
  EXPECT_EQ(arc, -1);
}

TEST_F(GridScene, ACopyOutlivesItsSource) {
  auto source = std::make_unique<DrawnCurve>(mesh, zigzag, down);
  const Points samples = source->RunAndSample();
  ASSERT_NE(source->GetCurve(1, 2), nullptr);
  DrawnCurve copy(nullptr, {}, down);
  copy = *source;
  source.reset();
  // The event forces a new computation, which must work from the copy's own data now that the
  // source is gone.
  copy.SetEvent(Curve::kShapeChanged, 4);
  ExpectSamePoints(copy.RunAndSample(), samples, 1e-9);
  EXPECT_NE(copy.GetCurve(1, 2), nullptr);
}

TEST_F(GridScene, BadInputChangesNothing) {
  DrawnCurve curve(mesh, zigzag, down);
  // The reference comes from a copy, so the curve itself has not run yet when it gets the bad
  // input.
  const Points samples = DrawnCurve(curve).RunAndSample();
  const double bad[] = {1, NAN, INFINITY};
  // Positions start at 1, so 0 means that no point was added.
  EXPECT_EQ(curve.AddPoint(bad, nullptr), 0);
  EXPECT_EQ(curve.AddPoint(nullptr, nullptr), 0);
  curve.SetCoords(2, bad);
  curve.SetViewDir(2, bad);
  curve.ImposeTangenteAfter(2, bad);
  curve.SetTgRatioBefore(2, INFINITY);
  curve.SetEvent(Curve::kRemove, 6);
  curve.SetMesh(MakeMesh(factory, {}));
  ExpectSamePoints(curve.RunAndSample(), samples, 1e-9);
  EXPECT_TRUE(curve.Samples(2, 2).empty());
  EXPECT_EQ(curve.GetCurve(0, 3), nullptr);

  // The number is far beyond the triangles of this grid. The run must still give points in the
  // plane z = 0.
  curve.SetNumTriangle(2, 1'000'000);
  curve.SetEvent(Curve::kShapeChanged, 2);
  for (const VKMMathPoint& p : curve.RunAndSample()) EXPECT_EQ(p.z, 0);
  DrawnCurve unbound(nullptr, zigzag, down);
  EXPECT_TRUE(unbound.RunAndSample().empty());
  EXPECT_TRUE(unbound.Stroke(1, 2).empty());
}

TEST_F(GridScene, AnEditedClosedCurveEqualsAFreshOne) {
  // The last point stands for the first: edits at either end reach round to the other, and a cut
  // makes the point before it close the curve.
  using Continuity = Curve::VKMCldCurvePointContinuity;
  const Points diamond{
      {4.2, 10.1, 0}, {10.2, 4.1, 0}, {16.2, 10.1, 0}, {10.2, 16.1, 0}, {4.3, 10.4, 0}};
  const Continuity all[] = {Curve::kCorner, Curve::kTangent, Curve::kSmooth, Curve::kTangentBreak};
  const auto draw = [&](const Points& points, Continuity inner, int index, Continuity at) {
    auto curve = std::make_unique<DrawnCurve>(mesh, points, down, inner);
    // The chosen continuity replaces the inner one at this point only, and closure comes last,
    // when the points and their continuities are in place.
    curve->SetContinuity(index, at);
    curve->SetClosure(true);
    return curve;
  };
  for (const auto inner : {Curve::kSmooth, Curve::kTangent, Curve::kCorner}) {
    for (const auto first : all) {
      for (int index = 1; index <= 5; ++index) {
        SCOPED_TRACE(testing::Message()
                     << "continuity " << first << " then " << inner << ", point " << index);
        Points points = diamond;
        const auto edited = draw(points, inner, 1, first);
        edited->Run();
        // The shift of about 1.4 is applied to one end only when index is 1 or 5, so the edited
        // curve and the fresh one must treat the unequal ends alike.
        points[index - 1] += VKMMathVector(-1.1, -0.9, 0);
        edited->SetCoords(index, points[index - 1].ToArray().data());
        edited->SetEvent(Curve::kPointChanged, index);
        edited->RestoreViews();
        ExpectSamePoints(edited->RunAndSample(), draw(points, inner, 1, first)->RunAndSample(),
                         1e-6);
      }
      SCOPED_TRACE(testing::Message() << "continuity " << first << " then " << inner << ", cut");
      const auto cut = draw(diamond, inner, 1, first);
      cut->Run();
      cut->SetEvent(Curve::kRemove, 5);
      const auto fresh = draw({diamond.begin(), diamond.end() - 1}, inner, 1, first);
      // In the cut curve point 4 was an inner point, whereas in the fresh one it is the end, so
      // its continuity has to be set by hand.
      fresh->SetContinuity(4, inner);
      ExpectSamePoints(cut->RunAndSample(), fresh->RunAndSample(), 1e-6);
    }
  }

  for (const auto inner : {Curve::kSmooth, Curve::kTangent}) {
    for (const int index : {1, 5}) {
      for (const auto before : all) {
        for (const auto after : all) {
          SCOPED_TRACE(testing::Message() << "continuity " << before << " becomes " << after
                                          << " at point " << index << " among " << inner);
          const auto edited = draw(diamond, inner, index, before);
          edited->Run();
          // No SetEvent follows: changing the continuity must by itself have the affected arcs
          // computed again, including those across the closure.
          edited->SetContinuity(index, after);
          ExpectSamePoints(edited->RunAndSample(),
                           draw(diamond, inner, index, after)->RunAndSample(), 1e-6);
        }
      }
    }
  }
}

TEST(CurveMeshAttr, FilesCurvesUnderKeys) {
  Curve first, second;
  VKMBaseUnknown key, otherKey;
  VKMCldCurveMeshAttr attribute;
  EXPECT_EQ(attribute.AddCurveAlgo(&first, nullptr), E_FAIL);
  attribute.AddCurveAlgo(&first, &key);
  attribute.AddCurveAlgo(&second, &key);
  // One curve may be filed under several keys; this makes a third entry.
  attribute.AddCurveAlgo(&first, &otherKey);
  EXPECT_EQ(attribute.GetCurveAlgo(&key), &first);
  EXPECT_EQ(attribute.RemoveCurveAlgo(&first, &otherKey), S_OK);
  EXPECT_EQ(attribute.GetCurveAlgo(&key), &second);
  // The list starts with an unrelated entry to show that GetCurveAlgos replaces the content and
  // does not append to it.
  VKMRawCollPV curves{&key};
  attribute.GetCurveAlgos(curves);
  EXPECT_EQ(curves, (VKMRawCollPV{&second, &first}));
}

}  // namespace
}  // namespace vkm::test
