/*
 * Checks the projection of curves, given as edges or as scans, onto meshes and clouds, both
 * through the operator's Run overloads and directly on the projector that works on a single mesh.
 * A test typically builds its target and curves in the fixture's factory, runs the projection and
 * compares the resulting polylines with positions that can be worked out by hand. Run answers null
 * when nothing was projected, so results are tested for null before their polylines are read.
 * Several tests tilt the whole scene by kSkewMotion and take the result back by the inverse, which
 * keeps the expected values simple. The stretches of one curve come in reverse: the last one along
 * the curve is the first polyline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VKMCldTopProjectionOper.h"
#include "VKMCloudProjDirCrvOnPolygon.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/topology/Topology.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Polyline = std::vector<VKMMathPoint>;

constexpr VKMMathVector kUp(0, 0, 1);
// Compares false with everything, so a range check written as "reject if too small" lets it
// through. The tests of bad input feed it in as direction, tolerance, point and curve limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

IndexedMesh Square10() { return GridMesh(10, 10); }

/// The middle of every segment of the scans lies within `tolerance` of the mesh: no segment
/// bridges a gap or a jump through the air.
void ExpectSegmentsOnMesh(const std::vector<Polyline>& scans, const IndexedMesh& mesh,
                          double tolerance) {
  for (const Polyline& image : scans) {
    // The ends of a segment lie on the mesh even where it bridges a jump, so only its middle gives
    // the bridge away: between sheets at z = 0 and z = -5 the middle hangs at -2.5. Polylines of
    // fewer than two points have no segment and pass unchecked.
    for (std::size_t i = 1; i < image.size(); ++i) {
      EXPECT_LT(DistanceToMesh(mesh, Midpoint(image[i - 1], image[i])), tolerance) << i;
    }
  }
}

/// Slats 0.75 wide along x, one every 2 from x = 1.
IndexedMesh Slats(int count) {
  IndexedMesh slats;
  for (int i = 0; i < count; ++i) {
    // Slat i covers x from 1 + 2i to 1.75 + 2i, which leaves 1.25 of air before the next one. A
    // line at y = 0.3 crosses each slat, as they reach from y = 0 to 0.75.
    slats = Joined(slats, Moved(GridMesh(1, 1, 0.75), VKMMathVector(1 + 2 * i, 0, 0)));
  }
  return slats;
}

// Shares one factory and one operator within a test; GoogleTest builds a new fixture for each
// test, so object counts and results do not carry over.
class CurveProjection : public testing::Test {
protected:
  VKMEdge* Line(const VKMMathPoint& start, const VKMMathPoint& end) {
    return MakeLineEdge(_factory, start, end);
  }
  // Projects along kUp with a step of 1, through the overload for edges. A null result becomes an
  // empty list, so a caller has to check the number of polylines before it indexes them.
  std::vector<Polyline> OnMesh(const IndexedMesh& mesh, const VKMListPtrVKMCell& edges,
                               double tolerance = 0.01, int mode = 1) {
    const VKMCldBody* result =
        _oper.Run(mode, tolerance, 1, true, false, MakeMeshBody(_factory, mesh), kUp, edges);
    return result ? PolylinesOf(*result) : std::vector<Polyline>();
  }

  // Must stay declared before the operator, which is constructed from it: members are initialised
  // in the order of their declaration and destroyed in reverse.
  ScopedFactory _factory;
  VKMCldTopProjectionOper _oper{_factory};
};

// Runs one circle through six combinations of input, mode and flags onto the slope z = 0.1 x. They
// must agree with the same analytic ellipse, not just with each other.
TEST_F(CurveProjection, EveryMethodPutsACircleOnASlope) {
  constexpr double kRadius = 5;
  constexpr double kSag = 0.01;
  const VKMMathPoint center(10.137, 9.871, 20);
  VKMCldBody* target = MakeMeshBody(
      _factory, HeightFieldMesh(20, 20, 20, 20, [](double x, double) { return 0.1 * x; }));
  const VKMMathPlane frame(center, kUp);
  VKMEdge* edge = MakeArcEdge(_factory, frame, kRadius, 0, VKM2PI);
  Polyline circle;
  // Takes 101 points, the last one over the first, so the scan closes. Its chords leave the circle
  // by at most 5 * (1 - cos(pi / 100)), about 0.0025, well within kSag.
  for (int i = 0; i <= 100; ++i) circle.push_back(edge->EvalPoint(i * VKM2PI / 100));
  VKMCldScan* scan = MakeScan(_factory, circle);
  // Three times the unit vector: the length of the direction must not influence the image.
  const VKMMathVector along = 3 * kUp;

  // Two overloads are in play. The one for edges takes a step between the tolerance and the two
  // flags, the one for scans goes from the tolerance straight to the flags. The null cell ahead of
  // one scan has to be passed over without adding a scan of its own.
  const std::pair<const char*, VKMCldBody*> results[] = {
      {"edge, intersection", _oper.Run(1, kSag, 0, true, true, target, along, {edge})},
      {"edge, mesh", _oper.Run(2, kSag, 1.5, true, true, target, along, {edge})},
      {"edge, cloud", _oper.Run(0, kSag, 1.5, false, false, target, along, {edge})},
      {"scan, intersection", _oper.Run(1, 1.5, true, true, target, along, {scan})},
      {"scan, operator", _oper.Run(1, 1.5, true, false, target, along, {nullptr, scan})},
      {"scan, cloud", _oper.Run(1, 1.5, false, false, target, along, {scan})}};
  for (const auto& [name, result] : results) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetScans().size(), 1U);
    // Cells are numbered from 1, and the scan must be the first of them.
    EXPECT_EQ(result->GetCell(1), result->GetScans().front());
    for (const VKMMathPoint& point : result->GetPoints()) {
      EXPECT_NEAR(point.z, 0.1 * point.x, 1e-4);
      // Projecting along z leaves x and y as they are, so seen from above the image is still the
      // circle of radius 5, less the sag of the chords.
      EXPECT_NEAR(std::hypot(point.x - center.x, point.y - center.y), kRadius, kSag);
    }
    // The ellipse has half-axes of 5 and 5.025.
    EXPECT_NEAR(ScanLength(*result), VKM2PI * 5.0125, 0.1);
  }
}

TEST_F(CurveProjection, EveryMethodGivesTheSamePointsFarFromTheOrigin) {
  const VKMMathVector far(1e6, -7e5, 4e5);
  // Builds the whole scene anew at the given shift and returns one list of points per method, with
  // the shift taken off again, so that runs at different places can be compared point by point.
  const auto project = [&](const VKMMathVector& shift) {
    const VKMMathPoint center = kSkewMotion * VKMMathPoint(10.137, 9.871, 20) + shift;
    VKMCldBody* target = MakeMeshBody(
        _factory,
        Moved(Moved(HeightFieldMesh(20, 20, 20, 20, [](double x, double) { return 0.1 * x; }),
                    kSkewMotion),
              shift));
    const VKMMathVector up = kSkewMotion * kUp;
    VKMEdge* edge = MakeArcEdge(_factory, VKMMathPlane(center, up), 5, 0, VKM2PI);
    Polyline circle;
    for (int i = 0; i <= 100; ++i) circle.push_back(edge->EvalPoint(i * VKM2PI / 100));
    VKMCldScan* scan = MakeScan(_factory, circle);
    const VKMCldBody* results[] = {_oper.Run(1, 0.01, 0, true, true, target, 3 * up, {edge}),
                                   _oper.Run(2, 0.01, 1.5, true, true, target, 3 * up, {edge}),
                                   _oper.Run(0, 0.01, 1.5, false, false, target, 3 * up, {edge}),
                                   _oper.Run(1, 1.5, true, true, target, 3 * up, {scan}),
                                   _oper.Run(1, 1.5, true, false, target, 3 * up, {scan}),
                                   _oper.Run(1, 1.5, false, false, target, 3 * up, {scan})};
    std::vector<Polyline> images;
    for (const VKMCldBody* result : results) {
      Polyline& image = images.emplace_back();
      // The empty image stays in the list, so the index still names the method; the check for an
      // empty home image then reports it.
      if (!result) continue;
      for (const VKMMathPoint& point : result->GetPoints()) image.push_back(point - shift);
    }
    return images;
  };
  const std::vector<Polyline> home = project(VKMMathVector());
  const std::vector<Polyline> moved = project(far);
  for (std::size_t method = 0; method < home.size(); ++method) {
    SCOPED_TRACE(method);
    ASSERT_FALSE(home[method].empty());
    EXPECT_EQ(moved[method].size(), home[method].size());
    // The comparison below indexes both lists together and would run past the shorter one.
    if (moved[method].size() != home[method].size()) continue;
    double worst = 0;
    for (std::size_t i = 0; i < home[method].size(); ++i) {
      worst = std::max(worst, moved[method][i].DistanceTo(home[method][i]));
    }
    // Near 1e6 neighbouring floats lie 0.0625 apart and neighbouring doubles about 1.2e-10. The
    // bound therefore fails as soon as a step handles absolute coordinates in single precision.
    EXPECT_LT(worst, 1e-8);
  }
}

TEST_F(CurveProjection, EachStretchRunsFromRimToRimAndTheLastComesFirst) {
  // The second line enters its last slat within the last sampling step.
  for (const double end : {9.5, 9.005}) {
    SCOPED_TRACE(end);
    // The lines are 10 long and start in the air before the first slat, at x = -0.5 or -0.995. The
    // second ends only 0.005 past the rim of the last slat, at x = 9, and that short stretch must
    // not be lost.
    const auto scans = OnMesh(Slats(5), {Line({end - 10, 0.3, 2}, {end, 0.3, 2})});
    ASSERT_EQ(scans.size(), 5U);
    for (int slat = 0; slat < 5; ++slat) {
      const double rim = 1 + 2 * slat;
      EXPECT_TRUE(Near(scans[4 - slat].front(), {rim, 0.3, 0}, 1e-3));
      // A stretch ends at the far rim or where the line itself ends. For slat 4 the rim would be
      // at 9.75, so the line's end, 9.5 or 9.005, is the smaller; for the others it is the rim,
      // such as 1.75 for slat 0.
      EXPECT_TRUE(Near(scans[4 - slat].back(), {std::min(rim + 0.75, end), 0.3, 0}, 1e-3));
    }
  }
}

TEST_F(CurveProjection, ACurveOfMoreThanTwentyStretchesGivesNone) {
  // Twenty stretches lay the line wholly; a twenty-first cannot be told, nor joined to the
  // twentieth across the air.
  const VKMMathVector along = kSkewMotion * kUp;
  for (const int count : {20, 21}) {
    SCOPED_TRACE(count);
    // The line runs past the last slat: with 20 slats that one covers 39 to 39.75 and the line
    // ends at 41; with 21 it covers 41 to 41.75 and the line ends at 43. So the number of
    // stretches equals the number of slats.
    VKMEdge* line = Line(kSkewMotion * VKMMathPoint(0, 0.3, 2),
                         kSkewMotion * VKMMathPoint(2 * count + 1, 0.3, 2));
    const VKMCldBody* result =
        _oper.Run(1, 0.01, 1, true, false, MakeMeshBody(_factory, Moved(Slats(count), kSkewMotion)),
                  along, {line});
    // One stretch too many voids the whole result; the first twenty are not handed out on their
    // own.
    if (count == 21) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr);
    const auto scans = PolylinesOf(*result);
    ASSERT_EQ(scans.size(), 20U);
    for (int slat = 0; slat < count; ++slat) {
      const VKMMathPoint rim = kSkewMotion * VKMMathPoint(1 + 2 * slat, 0.3, 0);
      EXPECT_TRUE(Near(scans[count - 1 - slat].front(), rim, 1e-3));
      // The distance from the near rim is the width of the slat, which shows that the stretch
      // reaches the far rim without working out its tilted position.
      EXPECT_NEAR(scans[count - 1 - slat].back().DistanceTo(rim), 0.75, 1e-3);
    }
  }
}

TEST_F(CurveProjection, EveryMethodOnMeshesEndsAScanWhereTheProjectionJumpsOrFindsNothing) {
  // A sheet over a wider one, 5 below, and a third beyond a gap, tilted; a line 2 over them. Along
  // the direction the nearest crossing leaves the upper sheet at its border, x = 10; the nearest
  // point of the mesh leaves it at x = 10 + sqrt(45), and jumps across the gap half-way. No piece
  // of a scan may bridge the sheets through the air, nor the gap.
  const IndexedMesh sheets = Moved(Joined(Joined(GridMesh(10, 4), Moved(GridMesh(20, 4), -5 * kUp)),
                                          Moved(GridMesh(6, 4), VKMMathVector(24, 0, -5))),
                                   kSkewMotion);
  const VKMMathVector along = kSkewMotion * kUp;
  const VKMMathPoint start(1, 2.3, 2);
  const VKMMathPoint end(29, 2.3, 2);
  Polyline points;
  // 281 points over a length of 28, so they lie 0.1 apart; the tolerance on where the scans part
  // relies on that spacing.
  for (int i = 0; i <= 280; ++i)
    points.push_back(kSkewMotion * (start + i / 280.0 * (end - start)));
  VKMEdge* line = Line(kSkewMotion * start, kSkewMotion * end);
  VKMCldScan* scan = MakeScan(_factory, points);
  constexpr double kTolerance = 0.01;
  // Past its border the upper sheet is nearest at its rim, at a distance of sqrt(d * d + 2 * 2),
  // while the lower sheet stays 7 away. The two are equal at d = sqrt(49 - 4), about 6.71, so the
  // nearest point changes sheets at x = 16.71.
  const double leaves = 10 + std::sqrt(45.0);
  VKMCldBody* target = MakeMeshBody(_factory, sheets);
  const struct {
    const char* name;
    VKMCldBody* result;
    std::vector<double> ends;  // of the first scan and of the second along the line
  } cases[] = {
      {"edge, along", _oper.Run(1, kTolerance, 1, true, false, target, along, {line}), {10, 20}},
      {"edge, nearest",
       _oper.Run(0, kTolerance, 1, true, false, target, along, {line}),
       {leaves, 22}},
      {"scan, along", _oper.Run(1, kTolerance, true, false, target, along, {scan}), {10, 20}},
      {"scan, nearest",
       _oper.Run(0, kTolerance, true, false, target, along, {scan}),
       {leaves, 22}}};
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  for (const auto& [name, result, ends] : cases) {
    SCOPED_TRACE(name);
    ASSERT_NE(result, nullptr);
    const auto scans = PolylinesOf(*result);
    ASSERT_EQ(scans.size(), 3U);
    ExpectSegmentsOnMesh(scans, sheets, kTolerance);
    // The last scan comes first. A step of the sampling brackets where the scans part.
    const double step = (name[0] == 'e' ? 28.0 / 99 : 0.1) + 1e-9;
    // For the nearest point the curve runs on to x = 16.71, but its feet stay on the rim at x =
    // 10. Hence the smaller of the two values: the upper scan ends at 10 either way.
    EXPECT_NEAR((back * scans[2].back()).x, std::min(ends[0], 10.0), 1e-3);
    EXPECT_NEAR((back * scans[1].front()).x, ends[0], step);
    // The feet stay on the borders beside the gap too: up to half-way, x = 22, the nearest point
    // is the border at 20, and after that the one at 24. So both modes share these two
    // expectations.
    EXPECT_NEAR((back * scans[1].back()).x, 20, 1e-3);
    EXPECT_NEAR((back * scans[0].front()).x, 24, 1e-3);
  }
}

TEST_F(CurveProjection, AJumpShorterThanTheStepBetweenTwoPointsStillEndsAScan) {
  // A sheet 1 over a wider one, tilted, and a line 0.2 over them whose points lie 2 apart: the
  // image of a step bends the chord by less than a quarter of its length, as a curved surface
  // could, but stays as high however often the step is halved.
  const IndexedMesh sheets =
      Moved(Joined(GridMesh(10, 4), Moved(GridMesh(200, 4), -kUp)), kSkewMotion);
  const VKMMathVector along = kSkewMotion * kUp;
  Polyline points;
  // The points stand at x = 0.55, 2.55 and so on up to 198.55. Along the direction, 8.55 falls on
  // the upper sheet and 10.55 on the lower. For the nearest point, 10.55 still takes the upper
  // rim, 0.59 away against 1.2, and 12.55 takes the lower sheet.
  for (int i = 0; i < 100; ++i)
    points.push_back(kSkewMotion * VKMMathPoint(0.55 + 2 * i, 2.3, 0.2));
  VKMCldBody* target = MakeMeshBody(_factory, sheets);
  constexpr double kTolerance = 0.01;
  const struct {
    const char* name;
    // The edge is 198 long, which makes 99 steps of 2, so it meets the jump with the same coarse
    // spacing as the scans.
    VKMCldBody* result;
  } cases[] = {{"scan, along",
                _oper.Run(1, kTolerance, true, false, target, along, {MakeScan(_factory, points)})},
               {"scan, nearest",
                _oper.Run(0, kTolerance, true, false, target, along, {MakeScan(_factory, points)})},
               {"edge, nearest", _oper.Run(0, kTolerance, 1, true, false, target, along,
                                           {Line(points.front(), points.back())})}};
  for (const auto& [name, result] : cases) {
    SCOPED_TRACE(name);
    ASSERT_NE(result, nullptr);
    const auto scans = PolylinesOf(*result);
    EXPECT_EQ(scans.size(), 2U);
    ExpectSegmentsOnMesh(scans, sheets, kTolerance);
  }
}

TEST_F(CurveProjection, TheNearestPointsRunOnAcrossTheFoldsOfASurfaceSeenFromInside) {
  // Inside a faceted sphere the nearest point leaps across each fold between two facets, but the
  // pieces between the feet stay on the surface: the line gives one scan.
  constexpr double kRadius = 20;
  VKMCldBody* target = MakeMeshBody(_factory, Moved(SphereMesh(kRadius, 96, 48), kSkewMotion));
  // The line stays inside the sphere: its ends are sqrt(225 + 64 + 1), about 17.03, from the
  // centre, and its middle sqrt(65), about 8.06.
  const VKMMathPoint start(-15, 8, 1);
  const VKMMathPoint end(15, 8, 1);
  Polyline points;
  for (int i = 0; i <= 200; ++i)
    points.push_back(kSkewMotion * (start + i / 200.0 * (end - start)));
  const VKMCldBody* results[] = {
      _oper.Run(0, 0.01, 1, true, false, target, kUp, {Line(points.front(), points.back())}),
      _oper.Run(0, 0.01, true, false, target, kUp, {MakeScan(_factory, points)})};
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  for (const VKMCldBody* result : results) {
    ASSERT_NE(result, nullptr);
    const auto scans = PolylinesOf(*result);
    ASSERT_EQ(scans.size(), 1U);
    // The facets are flat and dip below the sphere between their vertices, so a foot may lie
    // slightly nearer to the centre than the radius.
    EXPECT_NEAR(scans[0].front().DistanceTo(centre), kRadius, 0.1);
    EXPECT_NEAR(scans[0].back().DistanceTo(centre), kRadius, 0.1);
  }
}

TEST_F(CurveProjection, OnACloudAScanEndsWhereTheProjectionJumpsOrFindsNothing) {
  // Points 0.2 apart on a sheet over a wider one, 5 below, and on a third beyond a gap, all
  // tilted. A scan may not bridge the sheets through the air, nor the gap.
  const auto sheet = [](double fromX, double toX, double z) {
    std::vector<VKMMathPoint> points;
    // The small excess keeps the last row and column: summing 0.2 repeatedly may end a rounding
    // error above the limit.
    for (double x = fromX; x <= toX + 1e-9; x += 0.2) {
      for (double y = 0; y <= 4 + 1e-9; y += 0.2)
        points.push_back(kSkewMotion * VKMMathPoint(x, y, z));
    }
    return points;
  };
  std::vector<VKMMathPoint> cloud = sheet(0, 10, 0);
  for (const VKMMathPoint& point : sheet(0, 20, -5)) cloud.push_back(point);
  for (const VKMMathPoint& point : sheet(24, 30, -5)) cloud.push_back(point);
  const VKMMathVector along = kSkewMotion * kUp;
  // At y = 2.1 the line runs half-way between the rows of points at 2.0 and 2.2, so it does not
  // pass straight over points of the cloud.
  VKMEdge* line =
      Line(kSkewMotion * VKMMathPoint(1, 2.1, 2), kSkewMotion * VKMMathPoint(29, 2.1, 2));
  const VKMCldBody* result =
      _oper.Run(1, 0.01, 0.3, false, false, MakeCloudBody(_factory, cloud), along, {line});
  ASSERT_NE(result, nullptr);
  const std::vector<Polyline> scans = PolylinesOf(*result);
  EXPECT_EQ(scans.size(), 3U);
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  for (const Polyline& scan : scans) {
    for (std::size_t i = 1; i < scan.size(); ++i) {
      const VKMMathPoint middle = back * Midpoint(scan[i - 1], scan[i]);
      // The middle is checked as x and z in the untilted frame. A segment between the sheets would
      // have it near z = -2.5, and one across the gap near x = 22; neither meets the condition.
      const bool isOnASheet = (middle.x <= 10 && std::abs(middle.z) < 0.05) ||
                              ((middle.x <= 20 || middle.x >= 24) && std::abs(middle.z + 5) < 0.05);
      EXPECT_TRUE(isOnASheet) << middle;
    }
  }
}

TEST_F(CurveProjection, SplitsAtAJumpAlikeOnEveryCopyOfTheMeshAndTheCloud) {
  // The sheets over each other, as a mesh and as random points about 0.3 apart, which every copy
  // moves, turns or scales with the mesh; scaled down, the points lie closer than the search on
  // points can tell.
  const IndexedMesh sheets =
      Joined(GridMesh(10, 4), Moved(GridMesh(20, 4), VKMMathVector(0, 0, -5)));
  // The fixed seed gives the same cloud in each run.
  Random random(3);
  std::vector<VKMMathPoint> cloud;
  for (int i = 0; i < 1200; ++i) {
    // A third of the points, 400, goes to the upper sheet of 10 by 4 and 800 to the lower one of
    // 20 by 4. Both get 10 points per unit of area, and so the same spacing of about 0.3.
    const bool isUpper = i % 3 == 0;
    cloud.emplace_back(random.Uniform(0, isUpper ? 10 : 20), random.Uniform(0, 4),
                       isUpper ? 0 : -5);
  }
  const std::vector<MeshVariant> copies = InvarianceTableAndFar(sheets, {1e6, -1e6, 1e6});
  std::vector<Polyline> first;
  for (const MeshVariant& copy : copies) {
    SCOPED_TRACE(copy.name);
    const VKMMathVector along = copy.motion * kUp;
    VKMEdge* line = Line(OnVariant(copy, {0.55, 2.3, 2}), OnVariant(copy, {19.55, 2.3, 2}));
    const double scale = copy.scale;
    // Tolerance and step grow with the copy; otherwise a scaled mesh would be sampled more finely
    // or coarsely and its scans could not be compared with the first.
    std::vector<const VKMCldBody*> results{_oper.Run(
        1, 0.01 * scale, scale, true, false, MakeMeshBody(_factory, copy.mesh), along, {line})};
    const bool isScaledDown = scale < 1;
    // The mesh's result goes into the list first, so its scans keep their places in the comparison
    // when the cloud is left out.
    if (!isScaledDown) {
      results.push_back(_oper.Run(1, 0.01 * scale, 1.2 * scale, false, false,
                                  MakeCloudBody(_factory, Moved(cloud, copy.motion)), along,
                                  {line}));
    }
    const VKMMathTransformation back = *copy.motion.Inverse();
    std::vector<Polyline> images;
    for (const VKMCldBody* result : results) {
      ASSERT_NE(result, nullptr);
      for (Polyline scan : PolylinesOf(*result)) {
        for (VKMMathPoint& point : scan) point = back * point;
        images.push_back(std::move(scan));
      }
    }
    // The first copy sets the reference for the others. It must not be a scaled-down one, or the
    // scans on the cloud would be missing from it.
    if (first.empty()) first = images;
    // A scaled-down copy has just the two scans on the mesh, one on each sheet, and these are
    // compared with the first two of the reference.
    ASSERT_EQ(images.size(), isScaledDown ? 2 : first.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
      EXPECT_TRUE(Near(images[i].front(), first[i].front(), 1e-3)) << i;
      EXPECT_TRUE(Near(images[i].back(), first[i].back(), 1e-3)) << i;
    }
  }
  // Two scans come from the mesh and at least two from the cloud; fewer would mean that the
  // reference itself had missed the split.
  EXPECT_GE(first.size(), 4U);
}

TEST_F(CurveProjection, ALineOverSidesOfTheMeshKeepsToTheSheetInViewOnEveryCopy) {
  // A sheet of unit cells 5 over a wider one, and lines 2 over them that run exactly over sides of
  // the cells: along a row, along the cells' diagonals, and along a row to past the upper sheet's
  // rim. Seen along the direction, every point of a line falls on a side shared by two triangles,
  // and the line must meet one of them on every copy, not slip through to the sheet below.
  const IndexedMesh upper = GridMesh(10, 4);
  const IndexedMesh sheets = Joined(upper, Moved(GridMesh(20, 4), -5 * kUp));
  // The lengths follow from the rims: the last line covers 0.5 to 10 on the upper sheet and 10 to
  // 19.5 on the lower, 9.5 each. The other two stay over the upper sheet and must come out as one
  // scan in full length.
  const struct {
    const char* name;
    VKMMathPoint start;
    VKMMathPoint end;
    std::vector<double> lengths;  // of the scans, from the first along the line
  } lines[] = {{"along a row", {0.5, 2, 2}, {9.5, 2, 2}, {9}},
               {"along the diagonals", {0.5, 0.5, 2}, {3.5, 3.5, 2}, {3 * std::sqrt(2.0)}},
               {"past the rim", {0.5, 3, 2}, {19.5, 3, 2}, {9.5, 9.5}}};
  constexpr double kTolerance = 0.01;
  for (const MeshVariant& copy : InvarianceTableAndFar(Moved(sheets, kSkewMotion))) {
    SCOPED_TRACE(copy.name);
    // The tilt is applied first and the copy's own motion after it, in the order in which the mesh
    // was built. The other order would put the lines elsewhere than over the sides of the cells.
    const VKMMathTransformation motion = copy.motion * kSkewMotion;
    const VKMMathTransformation back = *motion.Inverse();
    VKMCldBody* target = MakeMeshBody(_factory, copy.mesh);
    for (const auto& [name, start, end, lengths] : lines) {
      SCOPED_TRACE(name);
      const VKMCldBody* result =
          _oper.Run(1, kTolerance * copy.scale, copy.scale, true, false, target, motion * kUp,
                    {Line(motion * start, motion * end)});
      ASSERT_NE(result, nullptr);
      std::vector<Polyline> scans = PolylinesOf(*result);
      ASSERT_EQ(scans.size(), lengths.size());
      for (std::size_t i = 0; i < scans.size(); ++i) {
        Polyline& scan = scans[scans.size() - 1 - i];
        // The points go back to the untilted, unscaled frame before anything is measured, so the
        // lengths hold for copies of any scale and the last check can use the unmoved upper sheet.
        for (VKMMathPoint& point : scan) point = back * point;
        double length = 0;
        for (std::size_t j = 1; j < scan.size(); ++j) length += scan[j].DistanceTo(scan[j - 1]);
        EXPECT_NEAR(length, lengths[i], 1e-3) << i;
      }
      // The first along the line lies on the upper sheet.
      ExpectSegmentsOnMesh({scans.back()}, upper, kTolerance);
    }
  }
}

TEST_F(CurveProjection, ALineOverSidesAlongABorderOfTheProjectorsPixelsKeepsToThem) {
  // Along a direction, the projector lists the triangles in a grid of pixels across it: 5 by 5
  // for 30 triangles, over the extent of the mesh's points along the first and the second
  // direction of the plane through the box's centre, widened by 0.5 % at both ends. A tilted sheet
  // of 5 by 3 cells has its second column of vertices on the border between the first and the
  // second pixel: each vertex is nudged to the nearest position whose abscissa rounds into the
  // second. A point over a side of that column may round into the first pixel, which does not
  // list the triangle past the side, and the line through it must still meet the mesh.
  const VKMMathVector view = (kSkewMotion * VKMMathVector(0.1, -0.2, 1)).Normalized();
  const VKMMathPlane sheet(kSkewMotion * VKMMathPoint(3.7, -2.1, 5.3), view);
  constexpr int kRows = 3;
  // The extent of 10 is widened by 0.05 at both ends to 10.1, so a pixel is 2.02 wide and the
  // inner borders fall at 1.97, 3.99, 6.01 and 8.03. Each inner column thus stands on a border;
  // the second is the one set exactly.
  constexpr double kColumns[] = {0, 1.97, 3.99, 6.01, 8.03, 10};
  IndexedMesh mesh;
  for (const double u : kColumns)
    for (int row = 0; row <= kRows; ++row) mesh.points.push_back(sheet.EvalPoint(u, row));
  // Follows the order in which the points were added, column by column with 4 rows each: column 1,
  // row 2 is point 6.
  const auto vertex = [](int column, int row) { return column * (kRows + 1) + row; };
  for (int column = 0; column + 1 < std::ssize(kColumns); ++column) {
    for (int row = 0; row < kRows; ++row) {
      // Each cell is split along the diagonal from its first corner to the opposite one. That
      // gives 5 * 3 * 2 = 30 triangles, the number for which the grid has 5 by 5 pixels.
      mesh.triangles.push_back(
          {vertex(column, row), vertex(column + 1, row), vertex(column + 1, row + 1)});
      mesh.triangles.push_back(
          {vertex(column, row), vertex(column + 1, row + 1), vertex(column, row + 1)});
    }
  }
  // The centre is read from a mesh made of the same points, so that the pixels computed here start
  // from the same origin as the projector's.
  const VKMMathPoint center = MakeMesh(_factory, mesh)->GetBoundingBox().GetCenter();
  const VKMMathVector across = VKMMathPlane(center, view).GetFirstDirection();
  const auto abscissa = [&](const VKMMathPoint& point) { return Dot(point - center, across); };
  double low = VKMMathInfinite;
  double high = -VKMMathInfinite;
  for (const VKMMathPoint& point : mesh.points) {
    low = std::min(low, abscissa(point));
    high = std::max(high, abscissa(point));
  }
  const double margin = 0.005 * (high - low);
  low -= margin;
  const double width = (high + margin - low) / 5;
  const auto pixel = [&](const VKMMathPoint& point) {
    return std::floor((abscissa(point) - low) / width);
  };
  for (int row = 0; row <= kRows; ++row) {
    VKMMathPoint& point = mesh.points[vertex(1, row)];
    ASSERT_NEAR(abscissa(point), low + width, 1e-9);
    // A single shift leaves a rounding error, since the position is rounded again; repeating it
    // brings the vertex as close to the border as doubles allow.
    for (int i = 0; i < 3; ++i) point = point + (low + width - abscissa(point)) * across;
    // The direction of x in which the abscissa falls, which depends on the sign of across.x. The
    // first loop steps x that way until the vertex is in the first pixel, the second steps it back
    // until it is just in the second. So the vertex ends one step of x past the border.
    const double outwards = across.x > 0 ? -VKMMathInfinite : VKMMathInfinite;
    while (pixel(point) >= 1) point.x = std::nextafter(point.x, outwards);
    while (pixel(point) < 1) point.x = std::nextafter(point.x, -outwards);
  }
  VKMCldPolygon* nudged = MakeMesh(_factory, mesh);
  // Exact equality is needed: the nudging moved vertices, and a centre changed by even the last
  // bit would shift the borders on which they were placed.
  ASSERT_EQ(nudged->GetBoundingBox().GetCenter(), center);

  for (int row = 0; row < kRows; ++row) {
    SCOPED_TRACE(row);
    const VKMMathPoint start = mesh.points[vertex(1, row)];
    const VKMMathPoint end = mesh.points[vertex(1, row + 1)];
    VKMMathVector direction = view;
    VKMCloudProjDirCrvOnPolygon projector(nudged, &direction, 0.01);
    // Null limits project the whole curve, as the two ends checked below confirm.
    projector.Run(Line(start + 2 * view, end + 2 * view)->GetFirstCurve(), nullptr);
    int count = 0;
    // Each call hands out the next polyline and its number of points, and null once there is none
    // left. The second call at the end thus proves that the side came out in one piece.
    const float* scan = projector.GetResult(count);
    ASSERT_NE(scan, nullptr);
    const Polyline image = PointsOf(scan, count);
    EXPECT_TRUE(Near(image.front(), start, 1e-5));
    EXPECT_TRUE(Near(image.back(), end, 1e-5));
    EXPECT_EQ(projector.GetResult(count), nullptr);
  }
}

TEST_F(CurveProjection, RefinesAtARidgeAndThinsByTwiceTheTolerance) {
  constexpr double kTolerance = 0.002;
  const auto height = [](double x, double) { return 500 - std::abs(x - 500); };
  // A step is 2 long, and the ridge falls between two samples.
  const auto scans = OnMesh(HeightFieldMesh(2, 1, 1000, 10, height),
                            {Line({0.7, 3.3, 600}, {998.7, 3.3, 600})}, kTolerance);
  ASSERT_EQ(scans.size(), 1U);
  EXPECT_NEAR(VKMMathBox(scans[0]).GetHigh().z, 500, 10 * kTolerance);

  const Polyline thinned = OnMesh(Square10(), {Line({1, 3.3, 1}, {9, 3.3, 1})}, 0.1).at(0);
  // Points are dropped until the next one is just over 0.2 away, twice the tolerance of 0.1. The
  // last interval is left out, because the end of the line is kept wherever it falls.
  for (std::size_t i = 1; i + 1 < thinned.size(); ++i) {
    EXPECT_NEAR(thinned[i].x - thinned[i - 1].x, 0.21, 0.01);
  }
  EXPECT_NEAR(thinned.back().x, 9, 1e-6);
}

TEST_F(CurveProjection, ModeZeroGoesToTheNearestPoints) {
  VKMCldBody* target = MakeMeshBody(_factory, Square10());
  const Polyline ends{{-3, 2.5, 4}, {7, 2.5, 1}};
  // Mode 0 must not use the direction: the edge comes with a zero vector, which mode 1 refuses,
  // and the scan with one parallel to the mesh. The start, beside the square at x = -3, goes to
  // the border at x = 0.
  for (const VKMCldBody* result :
       {_oper.Run(0, 0.01, 1, true, true, target, {}, {Line(ends[0], ends[1])}),
        _oper.Run(0, 1, true, true, target, {1, 0, 0}, {MakeScan(_factory, ends)})}) {
    ASSERT_TRUE(result);
    const auto scans = PolylinesOf(*result);
    ASSERT_EQ(scans.size(), 1U);
    EXPECT_TRUE(Near(scans[0].front(), {0, 2.5, 0}, 1e-5));
    EXPECT_TRUE(Near(scans[0].back(), {7, 2.5, 0}, 1e-5));
  }
}

TEST_F(CurveProjection, RibbonKeepsCrossingCurvesOnEveryMeshAndLeavesNothingBehind) {
  VKMCldBody* target = MakeMeshBody(_factory, Moved(Square10(), kSkewMotion));
  AddMesh(target, Moved(Moved(Square10(), -2 * kUp), kSkewMotion));
  // Seen from above, the first curve measures 10, from steps of 6 and 8, and the second two pieces
  // of 5, from steps of 4 and 3. They cross, and their heights differ widely; neither may change
  // the length of the image.
  const VKMListPtrVKMCldCell curves{
      MakeScan(_factory, Moved(Polyline{{1.1, 1.2, 900}, {7.1, 9.2, 900}})),
      MakeScan(_factory, Moved(Polyline{{1.3, 8.1, -1}, {5.3, 5.1, 3}, {9.3, 2.1, 1}}))};
  // Counted after the target and the curves are made, so the difference is what the run adds.
  const int before = CountObjects(_factory);
  VKMCldBody* result = _oper.Run(1, 1, true, true, target, kSkewMotion * kUp, curves);
  ASSERT_TRUE(result);
  // Both curves, 10 each, must appear on both parallel meshes: 40 in all. Keeping only the sheet
  // met first would give 20.
  EXPECT_NEAR(ScanLength(*result), 2 * (10 + 10), 1e-6);
  _factory->Remove(result, VKMRemoval::WithDependencies);
  // Removing the result with its dependencies must restore the count; an object made on the way
  // and not attached to the result would remain and show here.
  EXPECT_EQ(CountObjects(_factory), before);
}

TEST_F(CurveProjection, BadInputAndMissesGiveNull) {
  VKMCldBody* target = MakeMeshBody(_factory, Square10());
  VKMEdge* edge = Line({1.2, 1.3, 1}, {5.2, 2.3, 1});
  VKMEdge* edgeAside = Line({21, 1, 1}, {25, 2, 1});
  VKMCldScan* scan = MakeScan(_factory, {{1.2, 1.3, 1}, {5.2, 2.3, 1}});
  VKMCldScan* scanAside = MakeScan(_factory, {{21, 1, 1}, {25, 2, 1}});
  VKMCldBody* empty = MakeCloudBody(_factory);
  const int before = CountObjects(_factory);
  // Covers three pairs of flags: on the cloud, on meshes, and on meshes with the cut.
  for (const auto& [onMeshes, cut] : {std::pair(0, 0), std::pair(1, 0), std::pair(1, 1)}) {
    for (const VKMMathVector& direction : {VKMMathVector(), VKMMathVector(kNaN, 0, 1)}) {
      EXPECT_FALSE(_oper.Run(1, 1.5, onMeshes, cut, target, direction, {scan}));
      EXPECT_FALSE(_oper.Run(1, 0.1, 1.5, onMeshes, cut, target, direction, {edge}));
    }
    for (const double tolerance : {0.0, kNaN}) {
      EXPECT_FALSE(_oper.Run(1, tolerance, onMeshes, cut, target, kUp, {scan}));
      EXPECT_FALSE(_oper.Run(1, tolerance, 1.5, onMeshes, cut, target, kUp, {edge}));
    }
    for (VKMCldBody* nothing : {empty, static_cast<VKMCldBody*>(nullptr)}) {
      EXPECT_FALSE(_oper.Run(1, 1.5, onMeshes, cut, nothing, kUp, {scan}));
      EXPECT_FALSE(_oper.Run(1, 0.1, 1.5, onMeshes, cut, nothing, kUp, {edge}));
    }
    EXPECT_FALSE(_oper.Run(1, 1.5, onMeshes, cut, target, kUp, {}));
    // A null, a vertex and an edge beside the mesh each add nothing, and a list of just such cells
    // gives null like an empty one.
    EXPECT_FALSE(_oper.Run(1, 0.1, 1.5, onMeshes, cut, target, kUp,
                           {nullptr, edge->GetStartVertex(), edgeAside}));
  }
  // Mode 0 is refused for a scan on a cloud, whereas an edge on a cloud accepts it, as the test of
  // the circle shows.
  EXPECT_FALSE(_oper.Run(0, 1.5, false, false, target, kUp, {scan}));
  EXPECT_FALSE(_oper.Run(1, 1.5, false, false, target, kUp, {scanAside}));
  // The refused calls must not leave objects in the factory either.
  EXPECT_EQ(CountObjects(_factory), before);

  // One hit is enough for a result. The scan that misses keeps its place as an empty polyline, and
  // it comes first because the order is reversed.
  const VKMCldBody* result = _oper.Run(1, 1.5, true, false, target, kUp, {scan, scanAside});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetCellCount(), 1);
  EXPECT_EQ(PolylinesOf(*result).at(0).size(), 0U);
  EXPECT_EQ(PolylinesOf(*result).at(1).size(), 2U);
}

TEST_F(CurveProjection, APointTakesTheNearestSheetOnEitherSide) {
  VKMCldPolygon* mesh =
      MakeMesh(_factory, Moved(Joined(Square10(), Moved(Square10(), 4 * kUp)), kSkewMotion));
  VKMMathVector direction = kSkewMotion * VKMMathVector(0.2, 0, 2);
  VKMCloudProjDirCrvOnPolygon projector(mesh, &direction, 0.1);
  // The direction shifts x by 0.1 for each unit of height. From z = 1 the lower sheet is 1 away
  // and the upper 3, so x = 3.25 goes down to 3.15; from z = 3 the upper one is nearer and x goes
  // up to 3.35.
  const struct {
    VKMMathPoint point;
    std::optional<VKMMathPoint> image;
  } cases[] = {{{3.25, 6.6, 1}, VKMMathPoint(3.15, 6.6, 0)},
               {{3.25, 6.6, 3}, VKMMathPoint(3.35, 6.6, 4)},
               {{0.05, 9.9, 3}, VKMMathPoint(0.15, 9.9, 4)},
               {{12, 5, 1}, std::nullopt},
               {{1e30, -1e30, 0}, std::nullopt},
               {{kNaN, 0, 0}, std::nullopt}};
  for (const auto& [point, image] : cases) {
    float found[3];
    int status = -1;
    int triangle = -1;
    // The temporary array lives until the end of the full expression, so its pointer is valid
    // during the call but must not be kept.
    projector.Proj_Pnt_Polygon((kSkewMotion * point).ToArray<float>().data(), found, status,
                               triangle);
    EXPECT_EQ(status, image ? 1 : 0);
    EXPECT_EQ(mesh->IsTriangleValid(triangle), image.has_value());
    // On a miss the image is set to the origin, not left as it was.
    EXPECT_TRUE(Near(VKMMathPoint(found), image ? kSkewMotion * *image : VKMMathPoint(), 1e-4));
  }
}

TEST_F(CurveProjection, APointNamesItsTriangleVertexAndSide) {
  const IndexedMesh square{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}}, {{0, 1, 2}, {1, 3, 2}}};
  VKMMathVector direction = kUp;
  VKMCloudProjDirCrvOnPolygon projector(MakeMesh(_factory, square), &direction, 0.1);
  using Answer = std::array<int, 5>;  // status, triangle, vertex and the ends of the side
  // Triangles and vertices count from 1, and 0 stands for none. Under (3, 0.25) vertex 2 and the
  // side from 1 to 2 are nearest. Ties give 0: (2, 0) is as far from vertex 1 as from 2, and (0.5,
  // 0.5) as far from one side as from the other. On the shared diagonal, at (1, 3), triangle 1 is
  // named. A miss leaves zeros throughout.
  std::pair<std::array<float, 3>, Answer> cases[] = {
      {{3, 0.25, 1}, {1, 1, 2, 1, 2}},  {{2, 0, 1}, {1, 1, 0, 1, 2}},
      {{0.5, 0.5, 1}, {1, 1, 1, 0, 0}}, {{1, 3, -1}, {1, 1, 3, 2, 3}},
      {{3.75, 3, 1}, {1, 2, 4, 2, 4}},  {{5, 1, 1}, {}}};
  for (auto& [point, expected] : cases) {
    float image[3];
    Answer got{};
    projector.Proj_Pnt_Polygon(point.data(), image, got[0], got[1], got[2], got[3], got[4]);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(CurveProjection, LineTriangleTestTellsInsideOutsideAndNoCrossing) {
  float a[] = {0, 0, 1}, b[] = {4, 0, 1}, c[] = {0, 2, 1};
  float inside[] = {1, 1, 5}, outside[] = {3, 1, 5}, crossing[3];
  double weights[3];
  VKMMathVector up = kUp;
  VKMMathVector level(1, 0, 0);
  using Projector = VKMCloudProjDirCrvOnPolygon;
  // The answer 0 means a crossing inside the triangle, -1 one outside it, and 1 that there is no
  // crossing to speak of.
  EXPECT_EQ(Projector::Proj_Dire_Point_Tri(inside, &up, a, b, c, crossing, weights), 0);
  EXPECT_TRUE(Near(VKMMathPoint(crossing), {1, 1, 1}));
  // The point (1, 1) is a quarter of a, a quarter of b and half of c, so the weight of c stands
  // second, not third. As a and b weigh the same, this case does not tell their places apart.
  EXPECT_TRUE(Near(VKMMathPoint(weights), {0.25, 0.5, 0.25}));
  // Here b would weigh 0.75 and c 0.5, already more than 1 together, so a would be negative.
  EXPECT_EQ(Projector::Proj_Dire_Point_Tri(outside, &up, a, b, c, crossing, weights), -1);
  // The three cases without a crossing: a direction parallel to the triangle, a triangle collapsed
  // to a line, and no direction at all.
  EXPECT_EQ(Projector::Proj_Dire_Point_Tri(inside, &level, a, b, c, crossing, weights), 1);
  EXPECT_EQ(Projector::Proj_Dire_Point_Tri(inside, &up, a, b, b, crossing, weights), 1);
  EXPECT_EQ(Projector::Proj_Dire_Point_Tri(inside, nullptr, a, b, c, crossing, weights), 1);
}

TEST_F(CurveProjection, TheNearestPointOfAMeshWithoutTrianglesIsNone) {
  VKMCldPolygon* emptied = MakeMesh(_factory, GridMesh(1, 1));
  for (const int triangle : emptied->GetValidTriangles()) emptied->RemoveTriangle(triangle);
  // One mesh has no points or triangles from the start; the other had its triangles removed one by
  // one. Both must answer alike.
  for (VKMCldPolygon* mesh : {MakeMesh(_factory, {}), emptied}) {
    VKMCloudProjDirCrvOnPolygon projector(mesh, nullptr, 0.1);
    float point[3] = {0.5F, 0.5F, 1};
    // Starts away from the origin, so that the last check proves that the point was written.
    float found[3] = {7, 7, 7};
    int status = -1;
    int triangle = -1;
    projector.Proj_Orth_Proj_Pnt(point, found, status, triangle);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(triangle, 0);
    EXPECT_EQ(VKMMathPoint(found), VKMMathPoint());
  }
}

TEST_F(CurveProjection, ProjectorGivesNoPolylineWithoutTheMeansAndEndsOnTinyRanges) {
  VKMCurve* line = Line({1.2, 3.3, 1}, {9.2, 3.3, 1})->GetFirstCurve();
  // Takes the projector and the limits by value, so each case runs on a copy of its own. It also
  // checks that there is no polyline before Run.
  const auto pointCount = [&](VKMCloudProjDirCrvOnPolygon projector, VKMCrvLimits limits) {
    int count = -1;
    EXPECT_FALSE(projector.GetResult(count));
    projector.Run(line, &limits);
    projector.GetResult(count);
    return count;
  };
  VKMCldPolygon* mesh = MakeMesh(_factory, Square10());
  VKMMathVector up = kUp;
  VKMMathVector edgeOn(1, 0, 0);
  VKMCloudProjDirCrvOnPolygon unprepared(mesh, nullptr, 0.1);
  // The projector is told not to take nearest points, yet it has no direction to follow, so it has
  // nothing to project by.
  unprepared.SetTypeProj(false);
  EXPECT_EQ(pointCount(unprepared, {0, 8}), 0);
  EXPECT_EQ(pointCount({MakeMesh(_factory, {}), nullptr, 0.1}, {0, 8}), 0);
  EXPECT_EQ(pointCount({nullptr, &up, 0.1}, {0, 8}), 0);
  // The direction lies in the plane of the flat mesh, so lines along it do not cross any triangle.
  EXPECT_EQ(pointCount({mesh, &edgeOn, 0.1}, {0, 8}), 0);
  EXPECT_EQ(pointCount({mesh, &up, 0.1}, {0, kNaN}), 0);
  EXPECT_EQ(pointCount({mesh, &up, 0.1}, {4, 4}), 0);
  // The limits are neighbouring doubles, with no parameter between them, and a tolerance of zero
  // asks for endless refining. The run must still end, with just the two end points.
  EXPECT_EQ(pointCount({mesh, &up, 0.0}, {4, std::nextafter(4.0, 5.0)}), 2);
}

}  // namespace
}  // namespace vkm::test
