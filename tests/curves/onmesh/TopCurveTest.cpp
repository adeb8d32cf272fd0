#include <memory>
#include <span>

#include "VKMCldTopCurve.h"
#include "curves/WireGauge.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMVertex.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/curves/onmesh/DrawnCurve.h"
#include "tests/support/Invariance.h"
#include "tests/support/Random.h"
#include "toolbox/SegmentFoot.h"

namespace vkm::test {
namespace {

using Curve = VKMCldCurveOnMesh;

struct Built {
  Built(Curve& curve, VKMGeoFactory* factory, bool isOneCurve) {
    VKMTopData data(MakeRef<VKMSoftwareConfiguration>(), &journal);
    const std::unique_ptr<VKMCldTopCurve> oper(VKMCldTopCreateCurve(&curve, factory, &data));
    status = oper->BuildCurve(isOneCurve);
    body = oper->GetResult();
    EXPECT_EQ(oper->GetResult(), nullptr);
  }

  VKMCell* Reported(int information) const {
    EXPECT_EQ(journal.GetEntry(information).information, information);
    return static_cast<VKMCell*>(journal.GetEntry(information).outputs[1]);
  }
  VKMMathPoint End(int information) const {
    return static_cast<VKMVertex*>(Reported(information))->GetPosition();
  }

  VKMHWBJournalList journal;
  int status = 0;
  VKMBody* body = nullptr;
};

/// The wire of a stroke on `mesh`, a copy of a scene tilted by the skew motion, through `picks` of
/// the scene, each seen along its view in the scene as the copy sees it: `views` holds one view
/// for every pick or one for each; smooth through the inner picks and closed where asked.
Built DrawStroke(const ScopedFactory& factory, const MeshVariant& copy, VKMCldPolygon* mesh,
                 const Points& picks, const std::vector<VKMMathVector>& views, double tolerance,
                 bool isSmooth = false, bool isClosed = false) {
  VKMCldCurveOnMesh curve;
  curve.SetMesh(mesh);
  curve.SetTolerance3D(tolerance * copy.scale);
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const VKMMathVector seen = copy.motion * (kSkewMotion * views[views.size() == 1 ? 0 : i]);
    curve.AddPoint(OnVariant(copy, kSkewMotion * picks[i]).ToArray().data(), seen.ToArray().data());
  }
  if (isSmooth) {
    for (int i = 2; i < curve.GetNbPoints(); ++i) curve.SetContinuity(i, Curve::kTangent);
  }
  if (isClosed) curve.SetClosure(true);
  curve.Run();
  return Built(curve, factory, false);
}

double Length(const VKMBody* wire) {
  double length = 0;
  for (const VKMEdge* edge : wire->GetAllEdges()) length += edge->CalcLength();
  return length;
}

TEST_F(SphereScene, TheWireFollowsTheGreatCircleAndIsJournaled) {
  const double arcLength = kRadius * VKM2PI / 3;
  const VKMMathVector axis = kSkewMotion * VKMMathVector(0, 1, 0);
  DrawnCurve curve(mesh, FivePoints(), view, Curve::kSmooth);
  for (const int edgeCount : {1, 2}) {
    if (edgeCount == 2) curve.SetContinuity(3, Curve::kTangent);
    curve.Run();
    const Built wire(curve, factory, false);
    ASSERT_EQ(wire.status, 0);
    ASSERT_EQ(std::ssize(wire.body->GetAllEdges()), edgeCount);
    EXPECT_EQ(std::ssize(wire.body->GetAllVertices()), edgeCount + 1);
    EXPECT_TRUE(wire.body->IsFrozen());
    EXPECT_NEAR(Length(wire.body), arcLength, 0.01 * arcLength);
    for (const VKMEdge* edge : wire.body->GetAllEdges()) {
      for (int i = 0; i <= 50; ++i) {
        const double param = std::lerp(edge->GetStartParam(), edge->GetEndParam(), i / 50.0);
        const VKMMathVector radial = edge->EvalPoint(param).AsVector();
        EXPECT_LT(std::hypot(radial.Across(axis).Norm() - kRadius, Dot(radial, axis)), 0.15);
      }
    }

    ASSERT_EQ(wire.journal.Size(), edgeCount + 2);
    for (int i = 1; i <= edgeCount + 2; ++i) EXPECT_TRUE(wire.body->Reaches(wire.Reported(i)));
    EXPECT_TRUE(Near(wire.End(1), curve.Point(1), 1e-3));
    EXPECT_TRUE(Near(wire.End(2), curve.Point(5), 1e-3));
  }
  EXPECT_NEAR(Length(Built(curve, factory, true).body), arcLength, 0.01 * arcLength);
}

TEST_F(GridScene, NoWireComesFromAStaleCache) {
  DrawnCurve curve(mesh, zigzag, down, Curve::kCorner);
  curve.Run();
  const double second = zigzag[1].DistanceTo(zigzag[2]);
  EXPECT_NE(curve.GetCurve(2, 3), curve.GetCurve(2, 3));
  EXPECT_NEAR(Length(curve.GetCurve(2, 3)), second, 1e-3);
  EXPECT_NEAR(Length(curve.GetCurve(1, 3)), zigzag[0].DistanceTo(zigzag[1]) + second, 0.2);

  DrawnCurve early(mesh, zigzag, down, Curve::kSmooth);
  DrawnCurve late = early;
  ASSERT_NE(early.GetCurve(1, 5), nullptr);
  early.Run();
  late.Run();
  EXPECT_NEAR(Length(early.GetCurve(1, 5)), Length(late.GetCurve(1, 5)), 1e-6);
}

TEST_F(GridScene, FreeEndsAreReportedInOrderAndBreaksCanBeMetExactly) {
  DrawnCurve curve(mesh, zigzag, down);
  curve.SetTolerance3D(1);
  curve.Run();
  curve.SetConstraintsType(0);
  const Built loose(curve, factory, true);
  EXPECT_TRUE(Near(loose.End(1), zigzag.front(), 1.01));
  EXPECT_TRUE(Near(loose.End(2), zigzag.back(), 1.01));

  curve.SetConstraintsType(1);
  const VKMEdge* edge = curve.GetCurve(1, 5)->GetAllEdges().front();
  double gap = 1;
  for (double t = edge->GetStartParam(); t < edge->GetEndParam(); t += 1e-3) {
    gap = std::min(gap, edge->EvalPoint(t).DistanceTo(zigzag[2]));
  }
  EXPECT_LT(gap, 1e-3);
}

TEST_F(GridScene, AClosedCurveEndsAtItsFirstPoint) {
  const Points diamond{
      {4.2, 10.1, 0}, {10.2, 4.1, 0}, {16.2, 10.1, 0}, {10.2, 16.1, 0}, {4.3, 10.4, 0}};
  DrawnCurve curve(mesh, diamond, down, Curve::kSmooth);
  curve.SetClosure(true);
  EXPECT_TRUE(Near(curve.RunAndSample().back(), diamond[0]));
  EXPECT_TRUE(Near(curve.After(1), {0, -1, 0}, 0.05));
  EXPECT_TRUE(Near(curve.Stroke(4, 1).back(), diamond[4]));
  const Built wire(curve, factory, false);
  ASSERT_EQ(wire.status, 0);
  EXPECT_TRUE(Near(wire.End(2), diamond[0], 1e-6));
  EXPECT_NEAR(Length(wire.body), 6 * VKM2PI, 0.5);
}

TEST_F(GridScene, AnEndOffTheMeshOnAnotherSupportIsJoinedDirectly) {
  DrawnCurve curve(mesh, {{-5, 3.3, 2}, {7.2, 3.3, 0}}, down);
  curve.SetPointOnExternalSupport(1, true);
  curve.SetContinuity(1, Curve::kCorner);
  const VKMEdge* edge = curve.GetCurve(1, 2)->GetAllEdges().front();
  EXPECT_TRUE(Near(edge->GetStartVertex()->GetPosition(), {-5, 3.3, 2}, 1e-6));
  EXPECT_TRUE(Near(curve.After(1), edge->EvalTangent(edge->GetStartParam())));
}

TEST_F(GridScene, OnlyARangeOfCoincidentPointsMayGiveNoEdge) {
  DrawnCurve single(mesh, {zigzag[0]}, down);
  const Built empty(single, factory, false);
  EXPECT_EQ(empty.status, 0);
  EXPECT_TRUE(empty.body->GetAllEdges().empty());
  EXPECT_EQ(empty.journal.Size(), 0);

  DrawnCurve stutter(mesh, {zigzag[0], zigzag[1], zigzag[1], zigzag[2]}, down, Curve::kCorner);
  stutter.Run();
  EXPECT_EQ(Built(stutter, factory, false).body->GetAllVertices().size(), 3U);

  DrawnCurve unbound(nullptr, zigzag, down);
  const Built failed(unbound, factory, false);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.body, nullptr);
}

TEST_F(GridScene, AResultThatIsNotTakenGoesWithTheOperator) {
  DrawnCurve curve(mesh, zigzag, down, Curve::kCorner);
  curve.Run();
  VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
  const auto build = [&] {
    return std::unique_ptr<VKMCldTopCurve>(VKMCldTopCreateCurve(&curve, factory, &data))
        ->BuildCurve(false);
  };
  ASSERT_EQ(build(), 0);
  const int withCaches = CountObjects(factory);
  build();
  EXPECT_EQ(CountObjects(factory), withCaches);
}

/// Points of the wire's edges, 401 an edge, taken back to the scene by `back`.
Points WireSamples(const VKMBody* wire, const VKMMathTransformation& back) {
  Points points;
  for (const VKMEdge* edge : wire->GetAllEdges()) {
    for (int i = 0; i <= 400; ++i) {
      VKMCrvParam at;
      at.SetParam(i / 400.0, edge->GetStartParam(), edge->GetEndParam());
      points.push_back(back * edge->EvalPoint(at));
    }
  }
  return points;
}

/// The farthest that a wire's points lie from a mesh.
double FarthestFrom(const IndexedMesh& mesh, const VKMBody* wire,
                    const VKMMathTransformation& back) {
  double farthest = 0;
  for (const VKMMathPoint& point : WireSamples(wire, back))
    farthest = std::max(farthest, DistanceToMesh(mesh, point));
  return farthest;
}

/// How many of 101 points on each edge of a wire lie behind the mesh along the unit `view` by more
/// than `depth`.
int HiddenCount(const IndexedMesh& mesh, const VKMBody* wire, const VKMMathTransformation& back,
                const VKMMathVector& view, double depth) {
  int hidden = 0;
  for (const VKMEdge* edge : wire->GetAllEdges()) {
    for (int i = 0; i <= 100; ++i) {
      VKMCrvParam at;
      at.SetParam(i / 100.0, edge->GetStartParam(), edge->GetEndParam());
      hidden += FirstHitAlong(mesh, back * edge->EvalPoint(at), -view, depth) ? 1 : 0;
    }
  }
  return hidden;
}

/// How far the farthest of 101 points on each edge of a wire lies from a line of sight along the
/// unit `view` that the mesh leaves clear but within `depth` of its point: the least shift across
/// the view, in steps of 0.005 and 48 directions, up to `most`.
double OutOfSight(const IndexedMesh& mesh, const VKMBody* wire, const VKMMathTransformation& back,
                  const VKMMathVector& view, double depth, double most) {
  const VKMMathVector first = view.AnyPerpendicular().Normalized();
  const VKMMathVector second = Cross(view, first);
  double farthest = 0;
  for (const VKMEdge* edge : wire->GetAllEdges()) {
    for (int i = 0; i <= 100; ++i) {
      VKMCrvParam at;
      at.SetParam(i / 100.0, edge->GetStartParam(), edge->GetEndParam());
      const VKMMathPoint point = back * edge->EvalPoint(at);
      const auto isClearAt = [&](double shift) {
        for (int k = 0; k < 48; ++k) {
          const double angle = k * VKM2PI / 48;
          const VKMMathPoint beside =
              point + shift * (std::cos(angle) * first + std::sin(angle) * second);
          if (!FirstHitAlong(mesh, beside, -view, depth)) return true;
        }
        return false;
      };
      double shift = 0;
      while (shift <= most && !isClearAt(shift)) shift += 0.005;
      farthest = std::max(farthest, shift);
    }
  }
  return farthest;
}

TEST(CurveOnMesh, AWireAroundAThinBodyLiesOnItOrFails) {
  // A leg of radius 5, closed at both ends. Each pick is seen from its own side, turned 20 to 45
  // degrees from the last view, and the picks go round the leg across its silhouettes.
  constexpr double kLegRadius = 5;
  const IndexedMesh leg = CylinderMesh(kLegRadius, 80, 48, 40, 4);
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(leg, kSkewMotion));
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  constexpr double kTolerance = 0.1;
  Random random(37);
  int kept = 0;
  for (int stroke = 0; stroke < 24; ++stroke) {
    SCOPED_TRACE(stroke);
    Points picks;
    std::vector<VKMMathVector> views;
    double degrees = random.Uniform(0, 360);
    double height = random.Uniform(20, 60);
    for (int pick = 0; pick < 2 + stroke % 3; ++pick) {
      const VKMMathVector radial(std::cos(degrees * VKMDegreeToRadian),
                                 std::sin(degrees * VKMDegreeToRadian), 0);
      picks.push_back(kSkewMotion * (VKMMathPoint(0, 0, height) + kLegRadius * radial));
      const double turn = random.Uniform(20, 45) * VKMDegreeToRadian;
      const VKMMathVector view = -std::cos(turn) * radial + std::sin(turn) * VKMMathVector(0, 0, 1);
      views.push_back(kSkewMotion * view);
      const double step = random.Uniform(60, 150);
      degrees += step;
      height += random.Uniform(-6, 6);
    }
    VKMCldCurveOnMesh curve;
    curve.SetMesh(mesh);
    curve.SetTolerance3D(kTolerance);
    for (std::size_t i = 0; i < picks.size(); ++i)
      curve.AddPoint(picks[i].ToArray().data(), views[i].ToArray().data());
    for (int i = 2; i < curve.GetNbPoints(); ++i) curve.SetContinuity(i, Curve::kTangent);
    curve.Run();
    const Built wire(curve, factory, false);
    if (wire.status != 0) continue;
    ASSERT_NE(wire.body, nullptr);
    ++kept;
    EXPECT_LE(FarthestFrom(leg, wire.body, back), kMostWireDeviation * kTolerance);
  }
  EXPECT_GT(kept, 0);
}

TEST(CurveOnMesh, ASampleHiddenFromOnePickIsSeenFromTheOther) {
  // A floor, and above it a sheet on edge that the view of the start cannot see. Seen along the
  // view of the end, the sheet hides the floor just past the start, but neither pick.
  IndexedMesh sheet = GridMesh(40, 8);
  for (VKMMathPoint& point : sheet.points) point = VKMMathPoint(10, point.x, 2 + point.y);
  const IndexedMesh floor = Moved(GridMesh(50, 40), VKMMathVector(-10, 0, 0));
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(Joined(floor, sheet), kSkewMotion));
  const VKMMathVector fromAbove = kSkewMotion * VKMMathVector(0, 0, -1);
  const VKMMathVector fromTheEnd = kSkewMotion * VKMMathVector(-1, 0.1, -1).Normalized();
  constexpr double kTolerance = 0.1;
  for (const int pickCount : {2, 3}) {
    SCOPED_TRACE(pickCount);
    VKMCldCurveOnMesh curve;
    curve.SetMesh(mesh);
    curve.SetTolerance3D(kTolerance);
    for (int pick = 0; pick < pickCount; ++pick) {
      const double x = pickCount == 2 ? (pick == 0 ? -2 : 28) : -2 + 15 * pick;
      const VKMMathPoint point = kSkewMotion * VKMMathPoint(x, 20.3 + pick, 0);
      const VKMMathVector view = pick == 0 ? fromAbove : fromTheEnd;
      curve.AddPoint(point.ToArray().data(), view.ToArray().data());
    }
    for (int i = 2; i < curve.GetNbPoints(); ++i) curve.SetContinuity(i, Curve::kTangent);
    curve.Run();
    const Built wire(curve, factory, false);
    ASSERT_EQ(wire.status, 0);
    EXPECT_LE(FarthestFrom(floor, wire.body, *kSkewMotion.Inverse()),
              kMostWireDeviation * kTolerance);
  }
}

TEST(CurveOnMesh, AStrokeOverTheRimOfABowlStaysOnItOrOnItsMouthOrFails) {
  // A bowl, a sphere of radius 30 from its pole down to 115 degrees, seen from below and aside:
  // its outside near the eye, and past the rim its inside through the mouth. A wire may bridge
  // the mouth, but not drop from the rim into the bowl.
  constexpr double kRadius = 30;
  constexpr double kRimAngle = 2.0;
  const IndexedMesh bowl = SphereCapMesh(kRadius, kRimAngle, 64, 32);
  const IndexedMesh mouth = Moved(DiscMesh(kRadius * std::sin(kRimAngle), 64, 16),
                                  VKMMathVector(0, 0, kRadius * std::cos(kRimAngle)));
  const IndexedMesh truth = Joined(bowl, mouth);
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(bowl, kSkewMotion));
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  const auto onSphere = [&](double polarDegrees, double azimuthDegrees) {
    const double polar = polarDegrees * VKMDegreeToRadian;
    const double azimuth = azimuthDegrees * VKMDegreeToRadian;
    return VKMMathPoint(kRadius * std::sin(polar) * std::cos(azimuth),
                        kRadius * std::sin(polar) * std::sin(azimuth), kRadius * std::cos(polar));
  };
  const VKMMathVector view = kSkewMotion * VKMMathVector(-0.5, 0.05, 0.866).Normalized();
  constexpr double kTolerance = 0.1;
  for (const double outside : {95.0, 105.0, 112.0}) {
    for (const double azimuth : {-25.0, 0.0, 20.0}) {
      for (const double inside : {40.0, 60.0, 80.0}) {
        SCOPED_TRACE(testing::Message() << outside << " " << azimuth << " " << inside);
        VKMCldCurveOnMesh curve;
        curve.SetMesh(mesh);
        curve.SetTolerance3D(kTolerance);
        for (const VKMMathPoint& pick :
             Points{onSphere(outside, azimuth), onSphere(inside, 180 - azimuth)})
          curve.AddPoint((kSkewMotion * pick).ToArray().data(), view.ToArray().data());
        curve.Run();
        const Built wire(curve, factory, false);
        if (wire.status != 0) continue;
        ASSERT_NE(wire.body, nullptr);
        EXPECT_LE(FarthestFrom(truth, wire.body, back), kMostWireDeviation * kTolerance);
      }
    }
  }
}

// Calls `draw(copy, mesh, back)` on every copy of the scene, tilted, but the one whose cells are no
// wider than the resolution; `back` takes the copy's points back to the scene's.
template <class Draw>
void DrawOnEveryCopy(const ScopedFactory& factory, const IndexedMesh& scene, Draw draw) {
  for (const MeshVariant& copy : InvarianceTableAndFar(Moved(scene, kSkewMotion))) {
    if (copy.name == "scaled 1e-3") continue;
    SCOPED_TRACE(copy.name);
    draw(copy, MakeMesh(factory, copy.mesh), *(copy.motion * kSkewMotion).Inverse());
  }
}

// Calls `check(wire, back)` on the wire of a stroke through `picks` seen along `view`, drawn on
// every copy of the scene as `DrawOnEveryCopy` does, from either pick.
template <class Check>
void DrawBothWaysOnEveryCopy(const ScopedFactory& factory, const IndexedMesh& scene,
                             const Points& picks, const VKMMathVector& view, double tolerance,
                             Check check) {
  DrawOnEveryCopy(
      factory, scene,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        for (const bool isReversed : {false, true}) {
          SCOPED_TRACE(isReversed);
          check(DrawStroke(factory, copy, mesh,
                           isReversed ? Points(picks.rbegin(), picks.rend()) : picks, {view},
                           tolerance),
                back);
        }
      });
}

// A closed curve through picks at `height` round a leg standing on the z axis, a `share` of a
// turn apart, each seen from its own side.
Built LoopRoundALeg(const ScopedFactory& factory, const MeshVariant& copy, VKMCldPolygon* mesh,
                    double radius, double height, double share, double tolerance) {
  Points picks;
  std::vector<VKMMathVector> views;
  for (double turns = 0; turns <= 1 + 1e-9; turns += share) {
    const VKMMathVector radial(std::cos(VKM2PI * turns), std::sin(VKM2PI * turns), 0);
    picks.push_back(VKMMathPoint(0, 0, height) + radius * radial);
    views.push_back(-radial);
  }
  return DrawStroke(factory, copy, mesh, picks, views, tolerance, true, true);
}

TEST(CurveOnMesh, AStrokePastTheTopOfAHillKeepsAWireInSightOrNone) {
  // A hill of height 12 on a floor, seen from 45 degrees above. Past its top the floor shows
  // again, and between the two the section of the mesh climbs the back of the hill, out of sight.
  // A stroke from that floor onto the front of the hill may bridge the silhouette and fail, but
  // keeps no wire on what the hill hides. Each pick has a view of its own, turned by half a degree
  // from the last one's, as in a perspective.
  constexpr double kTolerance = 0.1;
  const auto height = [](double x, double y) {
    return 12 * std::exp(-((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 32);
  };
  const auto onHill = [&](double x, double y) { return VKMMathPoint(x, y, height(x, y)); };
  const IndexedMesh hill = HeightFieldMesh(60, 60, 60, 60, height);
  const VKMMathVector view = VKMMathVector(0, 1, -1).Normalized();
  const struct {
    const char* name;
    Points picks;
    bool isKept;
  } strokes[] = {
      {"down the front", {onHill(27, 27), onHill(29, 25.5), onHill(32, 24)}, true},
      {"from the floor behind", {onHill(30, 44), onHill(30.5, 27)}, false},
      {"from the floor behind, through three picks",
       {onHill(27, 46), onHill(28.5, 44), onHill(30, 27)},
       false},
  };
  constexpr double kViewLengths[] = {1, 0.01};
  const ScopedFactory factory;
  DrawOnEveryCopy(
      factory, hill,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        // A view is a direction, whatever its length; one much shorter than the mesh's box is wide
        // must still see from outside the box.
        for (const double viewLength : kViewLengths)
          for (const auto& stroke : strokes) {
            SCOPED_TRACE(stroke.name);
            SCOPED_TRACE(viewLength);
            std::vector<VKMMathVector> views;
            for (const VKMMathPoint& pick : stroke.picks) {
              const double turn = 0.5 * std::ssize(views) * VKMDegreeToRadian;
              const VKMMathVector turned(-std::sin(turn) * view.y, std::cos(turn) * view.y, view.z);
              ASSERT_FALSE(FirstHitAlong(hill, pick, -turned, kTolerance));
              views.push_back(viewLength * turned);
            }
            const Built wire =
                DrawStroke(factory, copy, mesh, stroke.picks, views, kTolerance, true);
            if (stroke.isKept) {
              ASSERT_EQ(wire.status, 0);
            }
            if (wire.status != 0) continue;
            EXPECT_LE(FarthestFrom(hill, wire.body, back), kMostWireDeviation * kTolerance);
            EXPECT_EQ(HiddenCount(hill, wire.body, back, view, 20 * kTolerance), 0);
          }
      });
}

TEST(CurveOnMesh, AStrokeDownAStepKeepsItsWireWhereTheWallIsSeenOrEdgeOn) {
  // A floor at height 8 up to x = 20, a wall of height 8 and a floor at 0 past it, seen from
  // above. Tilted toward the lower floor, the view shows the wall; along the axis it sees it
  // edge-on, as a line, and a stroke from floor to floor runs down it. Tilted the other way, the
  // upper floor hides the wall and the foot of it, and the stroke keeps no wire there; by 2.5
  // degrees the wall lies 0.35 past the line of sight down from its top, too little for a wire bent
  // onto it to stray from the mesh, but out of sight all the same. Seen exactly along the wall, a
  // sample halfway between picks set alike about it lands on its top edge, and the walk from there
  // runs down the wall level with its start.
  constexpr double kTolerance = 0.1;
  const IndexedMesh step = ParametricMesh(48, 30, [](double u, double v) {
    const double along = 48 * u;
    if (along <= 20) return VKMMathPoint(along, 30 * v, 8);
    if (along <= 28) return VKMMathPoint(20, 30 * v, 28 - along);
    return VKMMathPoint(along - 8, 30 * v, 0);
  });
  const Points strokes[] = {{{10, 15, 8}, {30, 15, 0}}, {{12, 15.5, 8}, {28, 15.5, 0}}};
  const double tilt = 10 * VKMPI / 180;
  // Past the wall's plane by so little that its points lie within the tolerance of the line of
  // sight that grazes its top.
  const double edgeOn = 0.2 * VKMPI / 180;
  const struct {
    const char* name;
    VKMMathVector view;
    bool isKept;
  } views[] = {
      {"showing the wall", VKMMathVector(-std::sin(tilt), 0, -std::cos(tilt)), true},
      {"along the wall", VKMMathVector(std::sin(edgeOn), 0, -std::cos(edgeOn)), true},
      {"exactly along the wall", VKMMathVector(0, 0, -1), true},
      {"hiding the wall", VKMMathVector(std::sin(tilt), 0, -std::cos(tilt)), false},
      {"hiding the wall a little", VKMMathVector(std::sin(tilt / 4), 0, -std::cos(tilt / 4)),
       false},
  };
  const ScopedFactory factory;
  DrawOnEveryCopy(
      factory, step,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        for (const auto& view : views)
          for (const Points& picks : strokes) {
            SCOPED_TRACE(view.name);
            SCOPED_TRACE(picks.front().x);
            for (const VKMMathPoint& pick : picks)
              ASSERT_FALSE(FirstHitAlong(step, pick, -view.view, kTolerance));
            const Built wire = DrawStroke(factory, copy, mesh, picks, {view.view}, kTolerance);
            if (view.isKept) {
              ASSERT_EQ(wire.status, 0);
            }
            if (wire.status != 0) continue;
            // On the mesh from one floor to the other, so down the wall.
            EXPECT_LE(FarthestFrom(step, wire.body, back), kMostWireDeviation * kTolerance);
            if (view.isKept) continue;
            EXPECT_EQ(HiddenCount(step, wire.body, back, view.view, 20 * kTolerance), 0);
          }
      });
}

TEST(CurveOnMesh, AStrokeOverALedgeThatTheViewGrazesKeepsItsWire) {
  // A floor at 0 up to x = 20 and one 0.17 lower past it, seen from 5 degrees above the floors:
  // the ledge hides 1.94 of the lower floor, and the foot of its wall lies 0.17 from a line of
  // sight, but nothing lies farther than 20 tolerances behind what the eye meets there. From a pick
  // on the upper floor to one on the lower floor past that, the wire cuts the ledge's corner and
  // passes a hair behind its rim, more than 20 tolerances behind the upper floor; a line of sight
  // a tolerance beside it is clear, and the wire is kept on every copy, both ways.
  constexpr double kTolerance = 0.1;
  constexpr double kDrop = 0.17;
  const double elevation = 5 * VKMPI / 180;
  const VKMMathVector view(std::cos(elevation), 0, -std::sin(elevation));
  const IndexedMesh ledge = ParametricMesh(60, 30, [](double u, double v) {
    const double along = 60 * u;
    if (along <= 20) return VKMMathPoint(along, 30 * v, 0);
    if (along <= 21) return VKMMathPoint(20, 30 * v, -kDrop * (along - 20));
    return VKMMathPoint(along - 1, 30 * v, -kDrop);
  });
  const Points picks = {{12, 10, 0}, {23 + kDrop / std::tan(elevation), 20, -kDrop}};
  for (const VKMMathPoint& pick : picks)
    ASSERT_FALSE(FirstHitAlong(ledge, pick, -view, kTolerance));
  const ScopedFactory factory;
  DrawBothWaysOnEveryCopy(
      factory, ledge, picks, view, kTolerance,
      [&](const Built& wire, const VKMMathTransformation& back) {
        ASSERT_EQ(wire.status, 0);
        EXPECT_GT(HiddenCount(ledge, wire.body, back, view, 20 * kTolerance), 0);
        EXPECT_LE(OutOfSight(ledge, wire.body, back, view, 20 * kTolerance, 1), kTolerance);
        EXPECT_LE(FarthestFrom(ledge, wire.body, back), kMostWireDeviation * kTolerance);
      });
}

TEST(CurveOnMesh, AStrokeFromAWallSeenEdgeOnClimbsToWhatLiesAheadOfIt) {
  // A floor at 0 up to x = 20, a wall rising to a floor at 8 up to x = 30, and a drop to a floor
  // at 2. Seen from above, the wall, upright or leaning by less than the resolution, shows as a
  // line, and a stroke from a point of it to the far floor climbs it: the way down is as level
  // with the start, but leads back along the lower floor. From a start at height z, in a triangle,
  // on an edge or on a vertex of the wall, the section to the end is 8 - z + 10 + 6 + 15 long.
  constexpr double kTolerance = 0.1;
  const VKMMathVector down(0, 0, -1);
  for (const double lean : {0.0, 0.0005}) {
    SCOPED_TRACE(lean);
    const std::array<VKMMathPoint, 6> profile = {
        {{0, 0, 0}, {20, 0, 0}, {20 + lean, 0, 8}, {30, 0, 8}, {30, 0, 2}, {50, 0, 2}}};
    const IndexedMesh scene = ParametricMesh(40, 30, [&](double u, double v) {
      const double along = 5 * u;
      const int piece = std::min(static_cast<int>(along), 4);
      return Lerp(profile[piece], profile[piece + 1], along - piece) + VKMMathVector(0, 30 * v, 0);
    });
    const auto onWall = [&](double y, double z) { return VKMMathPoint(20 + lean * z / 8, y, z); };
    const Points starts = {onWall(15.3, 4.6), onWall(15.3, 4), onWall(15, 4)};

    const ScopedFactory factory;
    DrawOnEveryCopy(
        factory, scene,
        [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
          const VKMMathVector seen = copy.motion * (kSkewMotion * down);
          for (const VKMMathPoint& start : starts) {
            SCOPED_TRACE(start.y + start.z);
            const double sectionLength = 39 - start.z;
            DrawnCurve curve(mesh, {}, seen);
            curve.SetTolerance3D(kTolerance * copy.scale);
            for (const VKMMathPoint& pick : {start, VKMMathPoint(45, start.y, 2)}) {
              curve.AddPoint(OnVariant(copy, kSkewMotion * pick).ToArray().data(),
                             seen.ToArray().data());
            }
            Points section = curve.Stroke(1, 2);
            section.insert(section.begin(), curve.Point(1));
            section.push_back(curve.Point(2));
            double length = 0;
            for (std::size_t i = 1; i < section.size(); ++i)
              length += section[i].DistanceTo(section[i - 1]);
            EXPECT_NEAR(length / copy.scale, sectionLength, 1e-3);

            curve.Run();
            const Built wire(curve, factory, false);
            ASSERT_EQ(wire.status, 0);
            EXPECT_LE(FarthestFrom(scene, wire.body, back), kMostWireDeviation * kTolerance);
            EXPECT_NEAR(Length(wire.body) / copy.scale, sectionLength, 0.5);
          }
        });
  }
}

TEST(CurveOnMesh, APickBetweenTheSheetsOfAPlateLiesOnTheSheetInViewWhateverTheViewsLength) {
  // A plate 0.3 thick seen from above. A pick between its sheets, nearer the back one, lies on the
  // sheet in view: as the last of three, set back towards the eye by ten tolerances; as the first,
  // which no arc's end moves; and as the end of a stroke of two picks, whose way over the mesh
  // would run round the plate's edge to the back sheet and turn the wire back from there.
  constexpr double kTolerance = 0.1;
  const IndexedMesh plate = BoxMesh({0, 0, -0.3}, {40, 20, 0}, 8);
  const VKMMathPoint inside(33.7, 9.6, -0.22);
  const struct {
    const char* name;
    Points picks;
  } strokes[] = {
      {"last of three", {{5.3, 10.2, 0}, {20.1, 11.3, -0.04}, inside}},
      {"first of three", {inside, {20.1, 11.3, -0.04}, {5.3, 10.2, 0}}},
      {"last of two", {{5.3, 10.2, 0}, inside}},
  };
  const ScopedFactory factory;
  DrawOnEveryCopy(
      factory, plate,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        for (const double viewLength : {1.0, 0.01})
          for (const auto& stroke : strokes) {
            SCOPED_TRACE(stroke.name);
            SCOPED_TRACE(viewLength);
            double chords = 0;
            for (std::size_t i = 1; i < stroke.picks.size(); ++i) {
              const VKMMathPoint& pick = stroke.picks[i];
              chords += std::hypot(pick.x - stroke.picks[i - 1].x, pick.y - stroke.picks[i - 1].y);
            }
            const Built wire = DrawStroke(factory, copy, mesh, stroke.picks,
                                          {viewLength * VKMMathVector(0, 0, -1)}, kTolerance, true);
            ASSERT_EQ(wire.status, 0);
            EXPECT_NEAR((back * wire.End(1)).z, 0, 1e-6);
            EXPECT_NEAR((back * wire.End(2)).z, 0, 1e-6);
            // Through picks nearly in line on the top sheet, with no hook.
            EXPECT_NEAR(Length(wire.body) / copy.scale, chords, kTolerance);
          }
      });
}

TEST(CurveOnMesh, AStrokeAcrossAPostKeepsNoWireOnTheFloorBehindIt) {
  // A post of radius 6 and height 30 on a floor, seen from above and aside. Two picks on the floor
  // on either side of the post's shadow are joined on screen across the post, and the way between
  // them on the floor runs behind it. The wire may be refused, but keeps no stretch that the post
  // hides, whichever pick comes first.
  constexpr double kTolerance = 0.1;
  const IndexedMesh scene = Joined(BoxMesh({0, 0, -2}, {80, 60, 0}, 20),
                                   Moved(CylinderMesh(6, 30, 64, 20, 4), VKMMathVector(40, 30, 0)));
  const VKMMathVector view = VKMMathVector(0.3, 0.3, -0.4).Normalized();
  const Points picks = {{53.2, 25.8, 0}, {66, 58.8, 0}};
  for (const VKMMathPoint& pick : picks)
    ASSERT_FALSE(FirstHitAlong(scene, pick, -view, kTolerance));
  ASSERT_TRUE(FirstHitAlong(scene, Lerp(picks[0], picks[1], 0.5), -view, kTolerance));
  const ScopedFactory factory;
  DrawBothWaysOnEveryCopy(factory, scene, picks, view, kTolerance,
                          [&](const Built& wire, const VKMMathTransformation& back) {
                            if (wire.status != 0) return;
                            EXPECT_EQ(HiddenCount(scene, wire.body, back, view, 20 * kTolerance),
                                      0);
                          });
}

TEST(CurveOnMesh, ALoopDrawnRoundALegFromFiveSidesKeepsItsArcs) {
  // A leg of radius 5 and two posts beyond it, more than the reach away. Each of five picks round
  // the leg is seen from its own side. The leg between the first two lies behind a post as seen
  // from either pick, yet the user turning round the leg saw it, and the loop keeps that arc.
  constexpr double kLegRadius = 5;
  constexpr double kTolerance = 0.1;
  const IndexedMesh leg = CylinderMesh(kLegRadius, 20, 40, 8);
  const IndexedMesh scene =
      Joined(Joined(leg, BoxMesh({30, 2, 0}, {36, 4, 20})), BoxMesh({11, 27, 0}, {14, 30, 20}));
  const auto side = [&](double turns) {
    return VKMMathVector(std::cos(VKM2PI * turns), std::sin(VKM2PI * turns), 0);
  };
  const VKMMathPoint between = VKMMathPoint(0, 0, 11.3) + kLegRadius * side(0.1);
  ASSERT_TRUE(FirstHitAlong(scene, between, side(0), kTolerance));
  ASSERT_TRUE(FirstHitAlong(scene, between, side(0.2), kTolerance));
  for (int pick = 0; pick < 5; ++pick) {
    const VKMMathVector radial = side(pick / 5.0);
    ASSERT_FALSE(
        FirstHitAlong(scene, VKMMathPoint(0, 0, 11.3) + kLegRadius * radial, radial, kTolerance));
  }
  const ScopedFactory factory;
  DrawOnEveryCopy(
      factory, scene,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        const Built wire = LoopRoundALeg(factory, copy, mesh, kLegRadius, 11.3, 0.2, kTolerance);
        ASSERT_EQ(wire.status, 0);
        EXPECT_LE(FarthestFrom(leg, wire.body, back), kMostWireDeviation * kTolerance);
        EXPECT_NEAR(Length(wire.body) / copy.scale, VKM2PI * kLegRadius, kTolerance);
      });
}

TEST(CurveOnMesh, ALoopWithEachPickOnTheSilhouetteOfTheNextKeepsItsArcsOnEveryCopy) {
  // Four picks a quarter turn apart round a leg of radius 5, each seen from its own side, so that
  // each lies on the silhouette of the next one's view. The walk from a pick along that view
  // starts where the leg is seen edge-on, and may leave by either triangle at a pick on an edge,
  // or by any triangle round a pick on a vertex (the leg's rings lie 2.5 apart).
  constexpr double kPickHeights[] = {11.3, 10};
  constexpr double kLegRadius = 5;
  constexpr double kTolerance = 0.1;
  const IndexedMesh leg = CylinderMesh(kLegRadius, 20, 40, 8);
  const ScopedFactory factory;
  DrawOnEveryCopy(
      factory, leg,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        for (const double height : kPickHeights) {
          SCOPED_TRACE(height);
          const Built wire =
              LoopRoundALeg(factory, copy, mesh, kLegRadius, height, 0.25, kTolerance);
          ASSERT_EQ(wire.status, 0);
          EXPECT_LE(FarthestFrom(leg, wire.body, back), kMostWireDeviation * kTolerance);
          ASSERT_EQ(std::ssize(wire.body->GetAllEdges()), 4);
          for (const VKMEdge* edge : wire.body->GetAllEdges()) {
            EXPECT_NEAR(edge->CalcLength() / copy.scale, VKMPI * kLegRadius / 2, kTolerance);
          }
        }
      });
}

namespace {

// A stroke between two picks on a leg of radius 5 about its axis, at a height, each pick seen from
// its own side, its view tilted up or down by the degrees given.
struct LegStroke {
  double from;  // degrees round the leg
  double turn;
  double height;
  double rise;
  double startTilt;  // degrees up
  double endTilt;
};

// Draws each stroke from either pick on every copy of the leg: one wire, on the leg, round the
// front.
void ExpectTheShortWayRoundALegDrawnEitherWay(std::span<const LegStroke> strokes) {
  constexpr double kLegRadius = 5;
  constexpr double kTolerance = 0.1;
  const IndexedMesh leg = CylinderMesh(kLegRadius, 80, 48, 40, 4);
  const auto side = [](double degrees) {
    const double angle = degrees * VKMDegreeToRadian;
    return VKMMathVector(std::cos(angle), std::sin(angle), 0);
  };
  const ScopedFactory factory;
  DrawOnEveryCopy(
      factory, leg,
      [&](const MeshVariant& copy, VKMCldPolygon* mesh, const VKMMathTransformation& back) {
        for (const auto& stroke : strokes) {
          SCOPED_TRACE(testing::Message() << stroke.from << " " << stroke.turn);
          Points picks;
          std::vector<VKMMathVector> views;
          for (const double share : {0.0, 1.0}) {
            const VKMMathVector radial = side(stroke.from + share * stroke.turn);
            const double tilt =
                (share == 0 ? stroke.startTilt : stroke.endTilt) * VKMDegreeToRadian;
            picks.push_back(VKMMathPoint(0, 0, stroke.height + share * stroke.rise) +
                            kLegRadius * radial);
            views.push_back(-std::cos(tilt) * radial + std::sin(tilt) * VKMMathVector(0, 0, 1));
          }
          const double helix =
              std::hypot(kLegRadius * stroke.turn * VKMDegreeToRadian, stroke.rise);
          Points senses[2];
          for (const bool isReversed : {false, true}) {
            SCOPED_TRACE(isReversed);
            if (isReversed) {
              std::ranges::reverse(picks);
              std::ranges::reverse(views);
            }
            const Built wire = DrawStroke(factory, copy, mesh, picks, views, kTolerance);
            ASSERT_EQ(wire.status, 0);
            EXPECT_LE(FarthestFrom(leg, wire.body, back), kMostWireDeviation * kTolerance);
            EXPECT_LE(Length(wire.body) / copy.scale, 1.3 * helix);
            senses[isReversed] = WireSamples(wire.body, back);
          }
          const auto farthest = [&](const auto& from, const auto& to) {
            double most = 0;
            for (const VKMMathPoint& point : from) {
              double nearest = VKMMathInfinite;
              for (std::size_t i = 1; i < to.size(); ++i)
                nearest = std::min(nearest, FootOnSegment(point, to[i - 1], to[i]).squareDistance);
              most = std::max(most, nearest);
            }
            return std::sqrt(most);
          };
          EXPECT_LE(std::max(farthest(senses[0], senses[1]), farthest(senses[1], senses[0])),
                    2 * kTolerance);
        }
      });
}

}  // namespace

TEST(CurveOnMesh, AStrokeRoundALegTakesTheShortWayDrawnEitherWay) {
  // Two picks on a leg of radius 5, each seen from its own side, its view tilted up or down. Seen
  // along the view of one pick, the other may lie near the silhouette, where the way over the leg
  // from it may run round the back as well as round the front; past the silhouette between the two
  // the draping steps from one side of the leg to the other. A wire that keeps the way round the
  // back lies on the leg, but is two or three times as long as the stroke. Drawn from either pick,
  // the stroke gives one wire, round the front.
  const LegStroke strokes[] = {{10, 72, 40, 2, 30, 30},
                               {40, 120, 40, 3, 30, 30},
                               {339, 133, 40.5, 3.2, 1, -1},
                               {214, 97, 42.7, -2.6, -6, -37}};
  ExpectTheShortWayRoundALegDrawnEitherWay(strokes);
}

TEST(CurveOnMesh, AStrokeRoundALegBetweenViewsTiltedApartTakesTheShortWayDrawnEitherWay) {
  // As above, one pick seen from above and the other from below, or both steeply.
  const LegStroke strokes[] = {{203, 135, 30.4, -0.4, -18, 30},
                               {207, 134, 27.1, 0.8, 14, 41},
                               {102, 140, 45.2, -1.9, -38, -7},
                               {252, 148, 35.1, 3.2, 45, -28}};
  ExpectTheShortWayRoundALegDrawnEitherWay(strokes);
}

TEST(CurveOnMesh, KeepsAStrokeOnTheSurfaceOfEveryCopyOfTheMesh) {
  // Strokes on a leg of radius 5, in front of the view and round behind it, walked on the mesh.
  constexpr double kLegRadius = 5;
  constexpr double kTolerance = 0.1;
  const IndexedMesh leg = CylinderMesh(kLegRadius, 80, 48, 40, 4);
  const auto onLeg = [&](double degrees, double height) {
    const double angle = degrees * VKMDegreeToRadian;
    return VKMMathPoint(kLegRadius * std::cos(angle), kLegRadius * std::sin(angle), height);
  };
  const VKMMathVector view(-1, 0.2, -0.3);
  // Round behind, the walk steps between crossings a few cells apart. On the copy scaled by 1e-3
  // the cells are narrower than the resolution and the tolerance is a tenth of it, so crossings
  // merge and the stroke is refused there rather than kept off the surface.
  const struct {
    const char* name;
    Points picks;
    bool isRefusedAtResolution;
  } strokes[] = {{"in front", {onLeg(-40, 30), onLeg(0, 34), onLeg(40, 38)}, false},
                 {"round behind", {onLeg(-60, 30), onLeg(90, 40), onLeg(200, 50)}, true}};
  const ScopedFactory factory;
  for (const auto& stroke : strokes) {
    SCOPED_TRACE(stroke.name);
    for (const MeshVariant& copy : InvarianceTable(leg)) {
      SCOPED_TRACE(copy.name);
      VKMCldPolygon* mesh = MakeMesh(factory, copy.mesh);
      VKMCldCurveOnMesh curve;
      curve.SetMesh(mesh);
      curve.SetTolerance3D(kTolerance * copy.scale);
      const VKMMathVector seen = copy.motion * view;
      for (const VKMMathPoint& pick : stroke.picks) {
        curve.AddPoint(OnVariant(copy, pick).ToArray().data(), seen.ToArray().data());
      }
      curve.SetContinuity(2, Curve::kTangent);
      curve.Run();
      const Built wire(curve, factory, false);
      if (stroke.isRefusedAtResolution && copy.name == "scaled 1e-3") {
        EXPECT_NE(wire.status, 0);
        continue;
      }
      ASSERT_EQ(wire.status, 0);
      const VKMMathTransformation back = *copy.motion.Inverse();
      EXPECT_LE(FarthestFrom(leg, wire.body, back), kMostWireDeviation * kTolerance);
    }
  }
}

TEST(CurveOnMesh, BridgesAHoleAlikeOnEveryCopyOfTheMesh) {
  // A tube of radius 20 with a hole of 4 by 12 at the side in view; the stroke bridges the hole.
  constexpr double kTubeRadius = 20;
  constexpr double kTolerance = 0.1;
  const IndexedMesh tube = Without(TubeMesh(kTubeRadius, 60, 128, 60), [](const VKMMathPoint& c) {
    return c.x > 0 && std::abs(c.y) < 2 && std::abs(c.z - 30) < 6;
  });
  const auto onTube = [&](double degrees, double z) {
    const double angle = degrees * VKMDegreeToRadian;
    return VKMMathPoint(kTubeRadius * std::cos(angle), kTubeRadius * std::sin(angle), z);
  };
  const Points picks{onTube(-40, 29), onTube(40, 31)};
  const VKMMathVector view(-1, 0.1, -0.05);
  const std::vector<MeshVariant> copies = InvarianceTableAndFar(tube, {1e6, -1e6, 1e6});
  const ScopedFactory factory;
  double firstLength = 0;
  for (const MeshVariant& copy : copies) {
    SCOPED_TRACE(copy.name);
    VKMCldCurveOnMesh curve;
    curve.SetMesh(MakeMesh(factory, copy.mesh));
    curve.SetTolerance3D(kTolerance * copy.scale);
    const VKMMathVector seen = copy.motion * view;
    for (const VKMMathPoint& pick : picks)
      curve.AddPoint(OnVariant(copy, pick).ToArray().data(), seen.ToArray().data());
    curve.Run();
    const Built wire(curve, factory, false);
    ASSERT_EQ(wire.status, 0);
    const double length = Length(wire.body) / copy.scale;
    if (firstLength == 0) firstLength = length;
    EXPECT_NEAR(length, firstLength, 1e-3 * firstLength);
    const VKMMathTransformation back = *copy.motion.Inverse();
    for (const VKMEdge* edge : wire.body->GetAllEdges()) {
      for (int i = 0; i <= 100; ++i) {
        VKMCrvParam at;
        at.SetParam(i / 100.0, edge->GetStartParam(), edge->GetEndParam());
        const VKMMathPoint point = back * edge->EvalPoint(at);
        EXPECT_NEAR(std::hypot(point.x, point.y), kTubeRadius, kMostWireDeviation * kTolerance);
      }
    }
  }
}

}  // namespace
}  // namespace vkm::test
