#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <set>
#include <utility>

#include "VKMBvqCurveNetworkAlgo.h"
#include "VKMBvqCurveNetworkAlgoV2.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMEdge.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/NetworkShapes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"
#include "toolbox/curves/SurfaceBound.h"

namespace vkm::test {
namespace {

using Groups = std::vector<std::vector<int>>;

/// On a copy of a sheet laid by `kSkewMotion`, the point 1 above its point (x, y).
VKMMathPoint Above(const MeshVariant& variant, double x, double y) {
  return OnVariant(variant, kSkewMotion * VKMMathPoint(x, y, 1));
}

class NetworkDriver : public testing::Test {
protected:
  VKMListPtrVKMEdge Tetrahedron() {
    const double half = 100 / std::sqrt(8.0);
    const auto corners = Moved<VKMMathPoint>(
        {{half, half, half}, {half, -half, -half}, {-half, half, -half}, {-half, -half, half}});
    VKMListPtrVKMEdge edges;
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) edges.Append(MakeLineEdge(factory, corners[a], corners[b]));
    }
    return edges;
  }

  /// Its third and fourth edges meet at 3 degrees.
  VKMListPtrVKMEdge KinkedSquare() {
    return MakePolygonEdges(
        factory,
        Moved<VKMMathPoint>({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 101.3, 0}, {0, 100, 0}}));
  }

  static VKMListPtrVKMCell NoSupports(int count) {
    return VKMListPtrVKMCell(std::vector<VKMCell*>(count));
  }

  ScopedFactory factory;
  VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
};

TEST_F(NetworkDriver, BothVersionsFindTheFacesOfATetrahedronWithoutAMesh) {
  const VKMListPtrVKMEdge edges = Tetrahedron();
  VKMBvqCurveNetworkAlgo first(factory, edges);
  first.SetToleranceG0(1);
  first.Set_Rayon_Vertex(1);
  VKMBvqCurveNetworkAlgoV2 second(factory, &data, edges, NoSupports(6), {0, 0, 0, 0, 0, 0});
  second.SetToleranceG0(1);
  ASSERT_EQ(first.ComputeCurveNetwork(), 0);
  ASSERT_EQ(second.ComputeCurveNetwork(), 0);
  EXPECT_EQ(first.GetNbNodes(), 4);
  EXPECT_EQ(second.GetNbNodes(), 4);
  ASSERT_EQ(first.GetNbWires(), 4);
  ASSERT_EQ(second.GetNbLoops(), 4);

  const std::set<std::set<int>> faces = {{1, 2, 4}, {1, 3, 5}, {2, 3, 6}, {4, 5, 6}};
  std::set<std::set<int>> firstLoops, secondLoops;
  for (int loop = 1; loop <= 4; ++loop) {
    VKMRawCollint numbers, others;
    first.GetEdgeListForAWire(loop, numbers, others);
    firstLoops.emplace(numbers.begin(), numbers.end());
    second.GetEdgesForALoop(loop, numbers, others);
    for (int& number : numbers) number = std::abs(number);
    secondLoops.emplace(numbers.begin(), numbers.end());
  }
  EXPECT_EQ(firstLoops, faces);
  EXPECT_EQ(secondLoops, faces);
}

TEST_F(NetworkDriver, NumbersOnlyConnectedPiecesAsNetworkEdges) {
  VKMListPtrVKMEdge edges = Tetrahedron();
  edges.InsertAt(2, MakeLineEdge(factory, {500, 0, 0}, {600, 0, 0}));
  VKMBvqCurveNetworkAlgoV2 driver(factory, &data, edges, NoSupports(7), {0, 0, 0, 0, 0, 0, 0});
  driver.SetToleranceG0(1);
  EXPECT_EQ(driver.ComputeG0AdjustEdges(), -1);
  ASSERT_EQ(driver.ComputeBreakEdge(), 0);
  ASSERT_EQ(driver.ComputeLookForNode(), 0);
  EXPECT_EQ(driver.GetIDFeatFromAlgo(2), -1);
  EXPECT_EQ(driver.GetIDFeatFromAlgo(3), 2);

  VKMListPtrVKMEdge found;
  VKMListPtrVKMFace faces;
  VKMRawCollint ancestors;
  driver.GetEdges(found, faces, ancestors);
  EXPECT_EQ(ancestors, (VKMRawCollint{1, 3, 4, 5, 6, 7}));
  driver.GetAllEdgeOutList(found, faces, ancestors);
  EXPECT_EQ(found, edges);
}

TEST_F(NetworkDriver, ListsOfUnequalLengthEndInAStatus) {
  const VKMListPtrVKMEdge arcs = MakeArcNetwork(factory);
  VKMBvqCurveNetworkAlgoV2 fewSupports(factory, &data, arcs, NoSupports(2), {0, 0, 0, 0, 0, 0});
  VKMBvqCurveNetworkAlgoV2 fewCodes(factory, &data, arcs, NoSupports(6), {0, 0});
  fewSupports.SetToleranceG0(0.5);
  fewCodes.SetToleranceG0(0.5);
  EXPECT_EQ(fewSupports.ComputeCurveNetwork(), 1);
  EXPECT_EQ(fewCodes.ComputeCurveNetwork(), -2);
}

TEST_F(NetworkDriver, ProjectsChordsOnTheMesh) {
  VKMListPtrVKMEdge chords;
  for (const double k : {-0.4, 0.0, 0.4}) {
    for (const double from : {-0.4, 0.0}) {
      chords.Append(MakeLineEdge(factory, NetworkPoint(k, from), NetworkPoint(k, from + 0.4)));
      chords.Append(MakeLineEdge(factory, NetworkPoint(from, k), NetworkPoint(from + 0.4, k)));
    }
  }
  VKMBvqCurveNetworkAlgo driver(factory, chords);
  driver.SetToleranceG0(0.5);
  driver.Set_Rayon_Vertex(0.5);
  driver.SetPolygonProjection(1);
  driver.SetSmoothingTolerance(0.05);
  EXPECT_EQ(driver.ComputeCurveNetwork(), 1) << "there is no mesh yet";

  driver.SetPolygon(MakeMesh(factory, NetworkCapMesh()));
  EXPECT_EQ(driver.SetPolygon(nullptr), 1);
  ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
  EXPECT_EQ(driver.GetNbWires(), 5);
  VKMListPtrVKMEdge edges;
  driver.GetEdgeOutList(edges);
  EXPECT_EQ(edges.Size(), 12);
  for (const VKMEdge* edge : edges) {
    for (double at = 0; at <= 1; at += 0.0625) {
      EXPECT_NEAR(edge->EvalPoint(edge->GetLimits().At(at)).AsVector().Norm(), kNetworkRadius, 0.2);
    }
  }
}

TEST_F(NetworkDriver, AChordWhoseProjectionLeavesTheMeshGivesNoNetwork) {
  // Two sheets, the far one 5 below the near one and 2 beyond it, or 0.2 below it and no further,
  // and chords from one over to the other: the feet of their samples jump down the step, and the
  // smoothed projection crosses the air, by up to 1 or 0.1, under the 0.25 that it may stray.
  for (const VKMMathVector& farSheet : {VKMMathVector(12, 0, -5), VKMMathVector(10, 0, -0.2)}) {
    SCOPED_TRACE(farSheet);
    const IndexedMesh step = Joined(GridMesh(10, 10), Moved(GridMesh(10, 10), farSheet));
    for (const MeshVariant& variant : InvarianceTableAndFar(Moved(step, kSkewMotion))) {
      SCOPED_TRACE(variant.name);
      const ScopedFactory copyFactory;
      VKMListPtrVKMEdge chords;
      for (const double y : {2.0, 5.0, 8.0}) {
        chords.Append(MakeLineEdge(copyFactory, Above(variant, 1, y), Above(variant, 21, y + 0.3)));
      }
      for (const double x : {3.0, 17.0}) {
        chords.Append(MakeLineEdge(copyFactory, Above(variant, x, 1), Above(variant, x + 0.2, 9)));
      }
      VKMBvqCurveNetworkAlgo driver(copyFactory, chords);
      driver.SetToleranceG0(0.5 * variant.scale);
      driver.Set_Rayon_Vertex(0.5 * variant.scale);
      driver.SetPolygonProjection(1);
      driver.SetSmoothingTolerance(0.05 * variant.scale);
      driver.SetPolygon(MakeMesh(copyFactory, variant.mesh));
      EXPECT_EQ(driver.ComputeCurveNetwork(), -1);
    }
  }
}

TEST_F(NetworkDriver, ChordsOverAHoleInTheMeshGiveANetworkThatBridgesIt) {
  // A sheet with a round hole of radius 10, flat or with a rim that dips into the hole by 0.3 in 1
  // down to 0.6 below the sheet, and chords above it that cross each other round the hole.
  // Over the hole the feet of their samples jump from side to side, 20 apart, and the piece
  // bridges it between the straight line across and the curve that follows its sides down.
  constexpr double kHole = 10;
  constexpr double kRim = 12;
  constexpr double kTolerance = 0.5;
  const VKMMathPoint middle(18, 18, 0);
  const auto across = [&](const VKMMathPoint& point) {
    return std::hypot(point.x - middle.x, point.y - middle.y);
  };
  const IndexedMesh holed =
      Without(GridMesh(36, 36), [&](const VKMMathPoint& c) { return across(c) < kHole; });
  for (const double dip : {0.0, 0.3}) {
    SCOPED_TRACE(dip);
    IndexedMesh sheet = holed;
    for (VKMMathPoint& point : sheet.points) point.z = -dip * std::max(0.0, kRim - across(point));
    const double rimDepth = dip * (kRim - kHole);
    for (const MeshVariant& variant : InvarianceTableAndFar(Moved(sheet, kSkewMotion))) {
      SCOPED_TRACE(variant.name);
      const ScopedFactory copyFactory;
      VKMListPtrVKMEdge chords;
      for (const double k : {-11.0, 0.0, 11.0}) {
        chords.Append(
            MakeLineEdge(copyFactory, Above(variant, 2, 18 + k), Above(variant, 34, 18 + k)));
      }
      for (const double k : {-11.0, 11.0}) {
        chords.Append(
            MakeLineEdge(copyFactory, Above(variant, 18 + k, 2), Above(variant, 18 + k, 34)));
      }
      VKMBvqCurveNetworkAlgo driver(copyFactory, chords);
      driver.SetToleranceG0(0.5 * variant.scale);
      driver.Set_Rayon_Vertex(0.5 * variant.scale);
      driver.SetPolygonProjection(1);
      driver.SetSmoothingTolerance(kTolerance * variant.scale);
      driver.SetPolygon(MakeMesh(copyFactory, variant.mesh));
      ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
      EXPECT_EQ(driver.GetNbWires(), 3);

      // On the sheet a piece is within the tolerance of the mesh, more upright on the rim; over
      // the hole it runs from rim to rim, and the curve down the sides sinks a quarter of the
      // width.
      const VKMMathTransformation back = *(variant.motion * kSkewMotion).Inverse();
      VKMListPtrVKMEdge edges;
      VKMRawCollint ancestors;
      driver.GetAllEdgesList(edges, ancestors);
      for (const VKMEdge* edge : edges) {
        for (double at = 0; at <= 1; at += 1.0 / 64) {
          const VKMMathPoint point = back * edge->EvalPoint(edge->GetLimits().At(at));
          const double r = across(point);
          if (r >= kHole) {
            const double upright = r < kRim ? kTolerance * std::hypot(1.0, dip) : kTolerance;
            EXPECT_NEAR(point.z, -dip * std::max(0.0, kRim - r), upright) << r;
          } else {
            EXPECT_LE(point.z, -rimDepth + kTolerance);
            EXPECT_GE(point.z, -rimDepth - dip * kHole / 2 - kTolerance);
          }
        }
      }
    }
  }
}

TEST_F(NetworkDriver, AStrokeAcrossAHoleBesideAWallIsKeptOnEveryCopy) {
  // A flat floor with a square hole over [2, 4] x [2, 4], and a wall with points of its own
  // standing on the hole's side x = 2, so that its foot lies on the floor's border there. A
  // stroke 0.04 under the floor crosses the hole: across it the floor's span is within 0.02, but
  // spanned from the wall's foot it would run up the wall, 0.2 off, past the 0.1 allowed.
  const IndexedMesh floor =
      Without(HeightFieldMesh(6, 6, 6, 6, [](double, double) { return 0.0; }),
              [](const VKMMathPoint& c) { return std::abs(c.x - 3) < 1 && std::abs(c.y - 3) < 1; });
  const IndexedMesh wall =
      ParametricMesh(2, 2, [](double u, double v) { return VKMMathPoint(2, 2 + 2 * u, 2 * v); });
  constexpr double kToleranceG0 = 0.02;
  for (const MeshVariant& variant :
       InvarianceTableAndFar(Moved(Joined(floor, wall), kSkewMotion))) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory copyFactory;
    VKMListPtrVKMEdge strokes;
    const auto under = [&](double x, double y) {
      return OnVariant(variant, kSkewMotion * VKMMathPoint(x, y, -0.04));
    };
    for (const double y : {0.5, 2.5, 5.5}) {
      strokes.Append(MakeLineEdge(copyFactory, under(0.2, y), under(5.8, y)));
    }
    for (const double x : {1.0, 5.0}) {
      strokes.Append(MakeLineEdge(copyFactory, under(x, 0.2), under(x, 5.8)));
    }
    VKMBvqCurveNetworkAlgo driver(copyFactory, strokes);
    driver.SetToleranceG0(kToleranceG0 * variant.scale);
    driver.Set_Rayon_Vertex(kToleranceG0 * variant.scale);
    driver.SetSmoothingTolerance(kToleranceG0 * variant.scale);
    driver.SetPolygon(MakeMesh(copyFactory, variant.mesh));
    EXPECT_EQ(driver.ComputeCurveNetwork(), 0);
  }
}

TEST_F(NetworkDriver, AStrokeDippingIntoAHoleAcrossAValleyFloorIsJudgedAlikeOnEveryCopy) {
  // A valley whose floor z = x / 10 runs along y = 3 across a square hole over [2, 4] x [2, 4];
  // its flanks rise 0.55 and 1.05 in 1 on either side there, so the two border edges at the
  // floor's border vertices lean differently. Strokes lie on the mesh but for one that dips from
  // the floor at (2, 3) to 0.17 under it at x = 2.7 and back at (4, 3): across the hole the floor
  // leaves each side along the crease, so that point is 0.17 less a tenth of 0.7 under it, within
  // the 0.115 allowed; from one flank alone it would be 0.13. A dip to 0.37 under the floor is out.
  const auto height = [](double x, double y) {
    return 0.8 * std::abs(y - 3) + 0.25 * (x - 3) * (y - 3) + 0.1 * x;
  };
  const IndexedMesh valley =
      Without(HeightFieldMesh(6, 6, 6, 6, height),
              [](const VKMMathPoint& c) { return std::abs(c.x - 3) < 1 && std::abs(c.y - 3) < 1; });
  constexpr double kToleranceG0 = 0.023;
  for (const MeshVariant& variant : InvarianceTableAndFar(Moved(valley, kSkewMotion))) {
    SCOPED_TRACE(variant.name);
    for (const auto& [dip, status] : {std::pair(0.1, 0), std::pair(-0.1, -1)}) {
      SCOPED_TRACE(dip);
      const ScopedFactory copyFactory;
      const auto at = [&](double x, double y, double z) {
        return OnVariant(variant, kSkewMotion * VKMMathPoint(x, y, z));
      };
      const auto on = [&](double x, double y) { return at(x, y, height(x, y)); };
      VKMListPtrVKMEdge strokes;
      strokes.Append(MakeLineEdge(copyFactory, on(0.2, 3), on(2, 3)));
      strokes.Append(MakeLineEdge(copyFactory, on(2, 3), at(2.7, 3, dip)));
      strokes.Append(MakeLineEdge(copyFactory, at(2.7, 3, dip), on(4, 3)));
      strokes.Append(MakeLineEdge(copyFactory, on(4, 3), on(5.8, 3)));
      for (const double x : {1.0, 5.0}) {
        strokes.Append(MakeLineEdge(copyFactory, on(x, 0.2), on(x, 3)));
        strokes.Append(MakeLineEdge(copyFactory, on(x, 3), on(x, 5.8)));
      }
      for (const double y : {0.5, 5.5}) {
        strokes.Append(MakeLineEdge(copyFactory, on(0.2, y), on(5.8, y)));
      }
      VKMBvqCurveNetworkAlgo driver(copyFactory, strokes);
      driver.SetToleranceG0(kToleranceG0 * variant.scale);
      driver.Set_Rayon_Vertex(kToleranceG0 * variant.scale);
      driver.SetSmoothingTolerance(kToleranceG0 * variant.scale);
      driver.SetPolygon(MakeMesh(copyFactory, variant.mesh));
      EXPECT_EQ(driver.ComputeCurveNetwork(), status);
    }
  }
}

TEST(SecondNetworkDriver, FindsTheSameNetworkOnEveryCopyOfTheScan) {
  // Three curves x = k z and three y = k z on the cap, for k = -0.4, 0 and 0.4, each ending at
  // the crossings of the outer two of the others: four quads on nine nodes, and their outline.
  constexpr double kSlopes[] = {-0.4, 0.0, 0.4};
  const IndexedMesh cap = Moved(NetworkCapMesh(), kSkewMotion);
  std::vector<MeshVariant> variants = InvarianceTableAndFar(cap);
  // The same cap as loose triangles, every other one turned over: each is a zone of its own, and
  // nothing in the scan tells which way its normal faces.
  IndexedMesh soup = Unwelded(cap);
  for (std::size_t k = 1; k < soup.triangles.size(); k += 2) {
    std::swap(soup.triangles[k][1], soup.triangles[k][2]);
  }
  MeshVariant loose;
  loose.name = "loose, half turned";
  loose.mesh = soup;
  loose.isRewound = true;
  variants.push_back(loose);
  for (const MeshVariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    const auto on = [&](double a, double b) {
      return OnVariant(variant, kSkewMotion * NetworkPoint(a, b));
    };
    VKMListPtrVKMEdge strokes;
    for (const double k : kSlopes) {
      for (const bool isAlongY : {false, true}) {
        std::vector<VKMMathPoint> points;
        for (int i = 0; i <= 32; ++i) {
          const double t = -0.4 + 0.8 * i / 32;
          points.push_back(isAlongY ? on(k, t) : on(t, k));
        }
        strokes.Append(MakeSplineEdge(factory, points));
      }
    }
    VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
    VKMBvqCurveNetworkAlgoV2 driver(
        factory, &data, strokes, VKMListPtrVKMCell(std::vector<VKMCell*>(6)), {0, 0, 0, 0, 0, 0});
    driver.SetToleranceG0(0.5 * variant.scale);
    driver.SetPolygon(MakeMesh(factory, variant.mesh));
    ASSERT_EQ(driver.ComputeCurveNetwork(), 0);

    std::set<std::pair<int, int>> nodes;
    for (int node = 1; node <= driver.GetNbNodes(); ++node) {
      VKMMathPoint point;
      VKMMathVector normal;
      driver.GetInfoNoeud(node, point, normal);
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          if (point.DistanceTo(on(kSlopes[a], kSlopes[b])) < 0.05 * variant.scale) {
            nodes.emplace(a, b);
          }
        }
      }
    }
    EXPECT_EQ(driver.GetNbNodes(), 9);
    EXPECT_EQ(nodes.size(), 9u);
    std::multiset<int> loopSizes;
    for (int loop = 1; loop <= driver.GetNbLoops(); ++loop) {
      VKMRawCollint edges, loopNodes;
      driver.GetEdgesForALoop(loop, edges, loopNodes);
      loopSizes.insert(edges.Size());
    }
    // The outline is a loop too, run the other way round.
    EXPECT_EQ(loopSizes, (std::multiset<int>{4, 4, 4, 4, 8}));
  }
}

TEST(SecondNetworkDriver, NodeNormalsFollowATubeAlongHelicalStrokes) {
  // Two helices of opposite hands at 45 degrees on a tube of radius 3 cross at four nodes. Between
  // two nodes the surface turns about each piece by more than a right angle, so a normal carried
  // along a piece without the scan would end up facing the other side.
  constexpr double kRadius = 3, kHeight = 40;
  const IndexedMesh tube = Moved(TubeMesh(kRadius, kHeight, 96, 48), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTableAndFar(tube)) {
    // A G0 tolerance of 5e-5 lies below the absolute resolution.
    if (variant.scale < 1) continue;
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMListPtrVKMEdge strokes;
    for (const double hand : {1.0, -1.0}) {
      std::vector<VKMMathPoint> points;
      for (int i = 0; i <= 160; ++i) {
        const double z = 2 + (kHeight - 4) * i / 160;
        const double angle = 0.3 + hand * z / kRadius;
        points.push_back(OnVariant(
            variant,
            kSkewMotion * VKMMathPoint(kRadius * std::cos(angle), kRadius * std::sin(angle), z)));
      }
      strokes.Append(MakeSplineEdge(factory, points));
    }
    VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
    VKMBvqCurveNetworkAlgoV2 driver(factory, &data, strokes,
                                    VKMListPtrVKMCell(std::vector<VKMCell*>(2)), {0, 0});
    driver.SetToleranceG0(0.05 * variant.scale);
    driver.SetPolygon(MakeMesh(factory, variant.mesh));
    ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
    ASSERT_EQ(driver.GetNbNodes(), 4);
    const VKMMathTransformation back = *(variant.motion * kSkewMotion).Inverse();
    std::set<bool> sides;
    for (int node = 1; node <= 4; ++node) {
      VKMMathPoint point;
      VKMMathVector normal;
      driver.GetInfoNoeud(node, point, normal);
      const VKMMathPoint local = back * point;
      const bool isOutward = Dot(back * normal, VKMMathVector(local.x, local.y, 0)) > 0;
      sides.insert(isOutward);
      // The tube is wound outwards; a copy of mixed winding may take either side, but one only.
      if (!variant.isRewound) {
        EXPECT_TRUE(isOutward) << "node " << node;
      }
    }
    EXPECT_EQ(sides.size(), 1u);
    std::multiset<int> loopSizes;
    for (int loop = 1; loop <= driver.GetNbLoops(); ++loop) {
      VKMRawCollint edges, loopNodes;
      driver.GetEdgesForALoop(loop, edges, loopNodes);
      loopSizes.insert(edges.Size());
    }
    EXPECT_EQ(loopSizes, (std::multiset<int>{2, 2, 4, 4}));
  }
}

TEST(SecondNetworkDriver, StrokesDrawnAlongACreaseShareItInAnySenseAndOrder) {
  // A field with a valley along x = 50, its sides sloping 0.4, framed by four strokes. Strokes are
  // made as a user makes them: picks 4 apart, 1.5 above the field, projected on the scan, and a
  // spline through their feet, which fall on either side of the valley, up to 1 apart. G0 is 2.
  const auto height = [](double x, double y) {
    return 0.4 * std::abs(x - 50) + 0.001 * (y - 50) * (y - 50);
  };
  const IndexedMesh field = Moved(HeightFieldMesh(50, 50, 100, 100, height), kSkewMotion);
  const auto lifted = [&](double x, double y) {
    return kSkewMotion * VKMMathPoint(x, y, height(x, y) + 1.5);
  };
  using Plan = std::vector<std::pair<double, double>>;
  const auto feet = [&](const Plan& corners) {
    std::vector<VKMMathPoint> points;
    for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
      const auto [x0, y0] = corners[k];
      const auto [x1, y1] = corners[k + 1];
      const int count = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0) / 4));
      for (int i = k == 0 ? 0 : 1; i <= count; ++i) {
        const double t = static_cast<double>(i) / count;
        points.push_back(NearestOnMesh(field, lifted(x0 + t * (x1 - x0), y0 + t * (y1 - y0))));
      }
    }
    return points;
  };
  const std::vector<Plan> sides = {
      {{0, 0}, {100, 0}}, {{100, 0}, {100, 100}}, {{100, 100}, {0, 100}}, {{0, 100}, {0, 0}}};
  const struct {
    const char* name;
    std::vector<Plan> strokes;
    Plan nodes;  // in the plan, the corners aside
    std::multiset<int> loops;
    // Where one stroke ends on the other along the valley, at a kink, a node of two edges may stay:
    // it then splits the crease in the two loops beside it.
    Plan mayStay = {};
    // The loops when it does, where that is not just each loop of 4 growing by one.
    std::multiset<int> loopsWithAStay = {};
  } figures[] = {
      // Joins the valley at y = 30 and leaves it at y = 70: nodes where it joins and leaves.
      {"joins and leaves",
       {Plan{{50, 0}, {50, 100}}, Plan{{20, 0}, {50, 30}, {50, 70}, {80, 100}}},
       {{50, 0}, {50, 100}, {20, 0}, {80, 100}, {50, 30}, {50, 70}},
       {3, 3, 6, 6, 8}},
      // The same, crossed at about 17 degrees in the middle of the shared stretch: each of the two
      // is crossed at its own place, and where they lie apart across the valley those places lie
      // apart along it. One node where the third stroke crosses the stretch.
      {"joins and leaves, crossed at a shallow angle",
       {Plan{{50, 0}, {50, 100}}, Plan{{20, 0}, {50, 30}, {50, 70}, {80, 100}},
        Plan{{35, 0}, {65, 100}}},
       {{50, 0},
        {50, 100},
        {20, 0},
        {80, 100},
        {50, 30},
        {50, 70},
        {35, 0},
        {65, 100},
        {50, 50},
        {41.4, 21.4},
        {58.6, 78.6}},
       {3, 3, 3, 3, 4, 4, 7, 7, 10}},
      // Two strokes along the valley, overlapping from y = 30 to 70: one crease from end to end.
      {"overlap",
       {Plan{{50, 0}, {50, 70}}, Plan{{50, 30}, {50, 100}}},
       {{50, 0}, {50, 100}},
       {4, 4, 6},
       {{50, 30}, {50, 70}}},
      // The same, crossed at a shallow angle where they overlap: one crease and one node across it.
      {"overlap, crossed at a shallow angle",
       {Plan{{50, 0}, {50, 70}}, Plan{{50, 30}, {50, 100}}, Plan{{35, 0}, {65, 100}}},
       {{50, 0}, {50, 100}, {35, 0}, {65, 100}, {50, 50}},
       {3, 3, 5, 5, 8},
       {{50, 30}},
       {3, 4, 5, 6, 8}},
      // Crossed at 31 degrees: the crossing node bends the edges so that they meet there in a
      // plane, which each stroke's sense must leave alone.
      {"overlap, crossed at 31 degrees",
       {Plan{{50, 0}, {50, 70}}, Plan{{50, 30}, {50, 100}}, Plan{{20, 0}, {80, 100}}},
       {{50, 0}, {50, 100}, {20, 0}, {80, 100}, {50, 50}},
       {3, 3, 5, 5, 8},
       {{50, 30}},
       {3, 4, 5, 6, 8}},
      // Two strokes that meet end to end at y = 50, crossed there at about 8.5 degrees: one node,
      // as where one stroke runs the whole valley.
      {"two end to end, crossed at their joint at a shallow angle",
       {Plan{{50, 0}, {50, 50}}, Plan{{50, 50}, {50, 100}}, Plan{{42.5, 0}, {57.5, 100}}},
       {{50, 0}, {50, 100}, {42.5, 0}, {57.5, 100}, {50, 50}},
       {3, 3, 5, 5, 8}},
      // The same, crossed at 45 degrees, and a fourth stroke that runs along the valley from its
      // start and leaves it at y = 60, inside the stretch that the first two share: where it
      // leaves the other two, it parts from each at its own place along it.
      {"joins and leaves, crossed at 45 degrees, a fourth leaving in between",
       {Plan{{50, 0}, {50, 100}}, Plan{{20, 0}, {50, 30}, {50, 70}, {80, 100}},
        Plan{{10, 0}, {100, 90}}, Plan{{50, 0}, {50, 60}, {100, 80}}},
       {{50, 0},
        {50, 100},
        {20, 0},
        {80, 100},
        {10, 0},
        {100, 90},
        {100, 80},
        {50, 30},
        {50, 40},
        {50, 60},
        {50, 70},
        {83.3, 73.3}},
       {3, 3, 3, 3, 4, 6, 6, 7, 11}},
      // Runs along the valley up to y = 60 and is crossed 0.3 before its end, inside a fifth of
      // G0, by a stroke across the field: the crossing and that end are one node, whichever way
      // the stroke along the valley was drawn.
      {"crossed just before its end",
       {Plan{{50, 0}, {50, 60}}, Plan{{0, 59.7}, {100, 59.7}}},
       {{50, 0}, {0, 59.7}, {100, 59.7}, {50, 59.7}},
       {4, 4, 5, 7}},
      // Starts with the valley and leaves it at y = 60.
      {"leaves from a common start",
       {Plan{{50, 0}, {50, 100}}, Plan{{50, 0}, {50, 60}, {100, 80}}},
       {{50, 0}, {50, 100}, {100, 80}, {50, 60}},
       {4, 4, 5, 7}},
  };
  constexpr double kToleranceG0 = 2;
  for (const auto& figure : figures) {
    SCOPED_TRACE(figure.name);
    std::vector<std::vector<VKMMathPoint>> strokes;
    for (const Plan& side : sides) strokes.push_back(feet(side));
    for (const Plan& stroke : figure.strokes) strokes.push_back(feet(stroke));
    struct Network {
      std::vector<VKMMathPoint> nodes;
      std::vector<double> edgeLengths;
      std::vector<double> loopLengths;
    };
    std::optional<Network> first;
    // The strokes inside the frame each way, after the sides and, reversed, before them; on every
    // copy of the field, all strokes as drawn and all reversed in the reverse order.
    const int senses = 1 << figure.strokes.size();
    for (const MeshVariant& variant : InvarianceTable(field)) {
      const bool isAsGiven = variant.name == "as given";
      for (int run = 0; run < (isAsGiven ? 2 * senses : 2); ++run) {
        const bool isReversedOrder = isAsGiven ? run >= senses : run == 1;
        SCOPED_TRACE(testing::Message() << variant.name << ", run " << run);
        const ScopedFactory factory;
        VKMListPtrVKMEdge edges;
        for (std::size_t k = 0; k < strokes.size(); ++k) {
          const std::size_t stroke = isReversedOrder ? strokes.size() - 1 - k : k;
          std::vector<VKMMathPoint> points;
          for (const VKMMathPoint& point : strokes[stroke])
            points.push_back(OnVariant(variant, point));
          const bool isInTheFrame = stroke >= sides.size();
          const bool isReversed =
              isAsGiven ? isInTheFrame && ((run >> (stroke - 4)) & 1) : isReversedOrder;
          if (isReversed) std::ranges::reverse(points);
          edges.Append(MakeSplineEdge(factory, points));
        }
        VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
        VKMBvqCurveNetworkAlgoV2 driver(factory, &data, edges,
                                        VKMListPtrVKMCell(std::vector<VKMCell*>(edges.Size())),
                                        VKMRawCollint(std::vector<int>(edges.Size(), 0)));
        driver.SetToleranceG0(kToleranceG0 * variant.scale);
        driver.SetPolygon(MakeMesh(factory, variant.mesh));
        ASSERT_EQ(driver.ComputeCurveNetwork(), 0);

        const VKMMathTransformation back = *variant.motion.Inverse();
        Network network;
        for (int node = 1; node <= driver.GetNbNodes(); ++node) {
          VKMMathPoint point;
          VKMMathVector normal;
          driver.GetInfoNoeud(node, point, normal);
          network.nodes.push_back(back * point);
        }
        const auto isAt = [&](const std::pair<double, double>& plan) {
          const VKMMathPoint place = NearestOnMesh(field, lifted(plan.first, plan.second));
          return std::ranges::any_of(network.nodes, [&](const VKMMathPoint& node) {
            return node.DistanceTo(place) < kToleranceG0;
          });
        };
        for (const auto& place : figure.nodes) EXPECT_TRUE(isAt(place)) << place.first;
        const int stayed = static_cast<int>(std::ranges::count_if(figure.mayStay, isAt));
        EXPECT_EQ(network.nodes.size(), figure.nodes.size() + 4 + stayed);
        VKMListPtrVKMEdge networkEdges;
        VKMListPtrVKMFace faces;
        VKMRawCollint ancestors;
        driver.GetEdges(networkEdges, faces, ancestors);
        for (const VKMEdge* edge : networkEdges) {
          network.edgeLengths.push_back(edge->CalcLength() / variant.scale);
        }
        std::multiset<int> loops;
        for (int loop = 1; loop <= driver.GetNbLoops(); ++loop) {
          VKMRawCollint loopEdges, loopNodes;
          driver.GetEdgesForALoop(loop, loopEdges, loopNodes);
          loops.insert(loopEdges.Size());
          double length = 0;
          for (const int edge : loopEdges) length += network.edgeLengths[std::abs(edge) - 1];
          network.loopLengths.push_back(length);
        }
        std::multiset<int> expected;
        for (const int size : figure.loops) expected.insert(size == 4 ? size + stayed : size);
        if (stayed > 0 && !figure.loopsWithAStay.empty()) expected = figure.loopsWithAStay;
        EXPECT_EQ(loops, expected);
        std::ranges::sort(network.edgeLengths);
        std::ranges::sort(network.loopLengths);
        if (!first) {
          first = network;
          continue;
        }
        // The same network up to its labels. Lengths agree to a thousandth of the field's units,
        // or to a hundredth of the model's resolution where the copy is so small that this is the
        // larger: below the resolution the curve services may round a piece's shape.
        const double lengthTie = std::max(1e-3, 0.01 * factory->GetResolution() / variant.scale);
        for (const VKMMathPoint& node : network.nodes) {
          EXPECT_TRUE(std::ranges::any_of(first->nodes, [&](const VKMMathPoint& other) {
            return node.DistanceTo(other) < 1e-6;
          }));
        }
        ASSERT_EQ(network.edgeLengths.size(), first->edgeLengths.size());
        ASSERT_EQ(network.loopLengths.size(), first->loopLengths.size());
        for (std::size_t k = 0; k < network.edgeLengths.size(); ++k) {
          EXPECT_NEAR(network.edgeLengths[k], first->edgeLengths[k], lengthTie);
        }
        for (std::size_t k = 0; k < network.loopLengths.size(); ++k) {
          EXPECT_NEAR(network.loopLengths[k], first->loopLengths[k], lengthTie);
        }
      }
    }
  }
}

TEST(SecondNetworkDriver, StrokesAlongALoopGiveOneLoopInAnySenseAndOrder) {
  // A circle of radius 20 on a flat scan, starting at angle 0, and a second stroke along it within
  // G0 (1): the circle again from angle 0.3, on it or 0.02 outside, or a stroke that comes in from
  // outside, runs 0.3 outside the circle from angle -1 to 1, over its start, and leaves outward.
  // The strokes never part along the circle, or part only where the second leaves it, and the
  // network is the one loop whichever way and in whichever order they come.
  const IndexedMesh flat =
      Moved(HeightFieldMesh(40, 40, 100, 100, [](double, double) { return 0.0; }), kSkewMotion);
  const auto at = [](double radius, double angle) {
    return kSkewMotion *
           VKMMathPoint(50 + radius * std::cos(angle), 50 + radius * std::sin(angle), 0);
  };
  const auto arc = [&](double radius, double from, double to, int count) {
    std::vector<VKMMathPoint> points;
    for (int k = 0; k <= count; ++k) points.push_back(at(radius, from + (to - from) * k / count));
    return points;
  };
  constexpr double kTurn = 2 * std::numbers::pi;
  std::vector<VKMMathPoint> overTheStart = arc(20.3, -1, 1, 20);
  overTheStart.insert(overTheStart.begin(), at(35, -1.3));
  overTheStart.push_back(at(35, 1.3));
  const struct {
    const char* name;
    std::vector<VKMMathPoint> second;
    // Where the second stroke leaves the loop, the nodes of two edges that its ends leave behind
    // are not all kept, and which of them stays follows the sense of the loop.
    bool hasLikeNodes;
  } figures[] = {
      {"again from another start", arc(20, 0.3, 0.3 + kTurn, 40), true},
      {"again, 0.02 outside", arc(20.02, 0.3, 0.3 + kTurn, 40), true},
      {"along it over its start", overTheStart, false},
  };
  for (const auto& figure : figures) {
    std::optional<std::vector<VKMMathPoint>> first;
    for (int run = 0; run < 8; ++run) {
      SCOPED_TRACE(testing::Message() << figure.name << ", run " << run);
      std::array<std::vector<VKMMathPoint>, 2> strokes = {arc(20, 0, kTurn, 40), figure.second};
      for (int k = 0; k < 2; ++k) {
        if ((run >> k) & 1) std::ranges::reverse(strokes[k]);
      }
      if (run & 4) std::swap(strokes[0], strokes[1]);
      const ScopedFactory factory;
      VKMListPtrVKMEdge edges;
      for (const auto& points : strokes) edges.Append(MakeSplineEdge(factory, points));
      VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
      VKMBvqCurveNetworkAlgoV2 driver(factory, &data, edges,
                                      VKMListPtrVKMCell(std::vector<VKMCell*>(2)),
                                      VKMRawCollint(std::vector<int>(2, 0)));
      driver.SetToleranceG0(1);
      driver.SetPolygon(MakeMesh(factory, flat));
      ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
      ASSERT_EQ(driver.GetNbLoops(), 1);
      VKMRawCollint loopEdges, loopNodes;
      driver.GetEdgesForALoop(1, loopEdges, loopNodes);
      VKMListPtrVKMEdge networkEdges;
      VKMListPtrVKMFace faces;
      VKMRawCollint ancestors;
      driver.GetEdges(networkEdges, faces, ancestors);
      double length = 0;
      for (const int edge : loopEdges) length += networkEdges[std::abs(edge)]->CalcLength();
      EXPECT_NEAR(length, kTurn * 20, 0.2);
      if (!figure.hasLikeNodes) continue;
      std::vector<VKMMathPoint> nodes;
      for (int node = 1; node <= driver.GetNbNodes(); ++node) {
        VKMMathPoint point;
        VKMMathVector normal;
        driver.GetInfoNoeud(node, point, normal);
        nodes.push_back(point);
      }
      if (!first) {
        first = nodes;
        continue;
      }
      // The same nodes: the two starts. Of two strokes exactly as long, the earlier stays, and the
      // other's start is taken onto it, 5e-4 away.
      ASSERT_EQ(nodes.size(), first->size());
      for (const VKMMathPoint& node : nodes) {
        EXPECT_TRUE(std::ranges::any_of(
            *first, [&](const VKMMathPoint& other) { return node.DistanceTo(other) < 1e-3; }));
      }
    }
  }
}

/// Runs a driver of either version on the strokes and the scan with a G0 tolerance of 0.5 times
/// `scale`, the first version projecting them onto the scan or not, and expects `loops` loops if
/// it finds a network; the status, and the number of edges in the error lists.
std::pair<int, int> RunDriver(int version, bool projects, VKMGeoFactory* factory,
                              const VKMListPtrVKMEdge& strokes, VKMCldPolygon* scan, int loops,
                              double scale = 1) {
  VKMRawCollint nodes, edges, loopErrors;
  int status = 0;
  if (version == 1) {
    VKMBvqCurveNetworkAlgo driver(factory, strokes);
    driver.SetToleranceG0(0.5 * scale);
    driver.Set_Rayon_Vertex(0.5 * scale);
    driver.SetPolygonProjection(projects);
    driver.SetSmoothingTolerance(0.05 * scale);
    driver.SetPolygon(scan);
    status = driver.ComputeCurveNetwork();
    driver.GetErrInfos(nodes, edges, loopErrors);
    if (status == 0) {
      EXPECT_EQ(driver.GetNbWires(), loops);
    }
  } else {
    VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
    VKMBvqCurveNetworkAlgoV2 driver(factory, &data, strokes,
                                    VKMListPtrVKMCell(std::vector<VKMCell*>(strokes.Size())),
                                    VKMRawCollint(std::vector<int>(strokes.Size())));
    driver.SetToleranceG0(0.5 * scale);
    driver.SetPolygon(scan);
    status = driver.ComputeCurveNetwork();
    driver.GetErrInfos(nodes, edges, loopErrors);
    if (status == 0) {
      EXPECT_EQ(driver.GetNbLoops(), loops);
    }
  }
  return {status, edges.Size()};
}

TEST(NetworkDrivers, RefuseAStrokeThatCrossesTheAirBetweenTwoSheets) {
  // A sheet, a ramp down over 2, and a lower sheet; strokes that run down the ramp, as a stroke
  // laid on what a view shows runs down a silhouette. Without the ramp the scan has no surface
  // there, and the same strokes cross the air: by a drop of 8 up to 4 from either sheet, 8 G0
  // tolerances; by a drop of 1.5, with the lower sheet running on under the upper one as behind a
  // silhouette, up to 0.75, within the 5 G0 that a stroke may lie off the mesh, but no nearer the
  // surface that it leaves. A groove is one surface, whose sides the nearest points of a stroke
  // jump across: level strokes over one 1.5 deep and 1 wide bridge it through the air within 0.5
  // of its sides, which meet at 37 degrees at its bottom, and strokes down and up one 2 wide whose
  // sides meet at 30 degrees, or up and over a ridge as sharp, cut its bottom and its lips, as
  // across a crease of a machined part. Both
  // versions take the strokes as they are, without projection. Only the edges are measured: a
  // stroke whose curve runs on, 6 above the lower sheet, past the limits of its edge lies on the
  // scan.
  for (const int version : {1, 2}) {
    for (const auto& [name, drop, isApart, runsOn, grooveWidth, grooveSlope, status] :
         {std::tuple("with its ramp", 8.0, false, false, 0.0, 0.0, 0),
          std::tuple("apart", 8.0, true, false, 0.0, 0.0, -1),
          std::tuple("on longer curves", 8.0, false, true, 0.0, 0.0, 0),
          std::tuple("with a low ramp", 1.5, false, false, 0.0, 0.0, 0),
          std::tuple("a little apart", 1.5, true, false, 0.0, 0.0, -1),
          std::tuple("over a groove", 0.0, false, false, 1.0, 3.0, 0),
          std::tuple("down and up a sharp groove", 0.0, false, false, 2.0, 3.73, 0),
          std::tuple("up and over a sharp ridge", 0.0, false, false, 2.0, -3.73, 0)}) {
      SCOPED_TRACE(testing::Message() << "version " << version << ", " << name);
      // A negative slope makes a ridge.
      const auto groove = [&](double x) {
        return -grooveSlope * std::max(0.0, grooveWidth / 2 - std::abs(x - 11));
      };
      const bool followsGroove = grooveWidth > 1;
      const auto height = [&](double x) {
        return followsGroove ? groove(x) : -drop * std::clamp((x - 10) / 2, 0.0, 1.0);
      };
      const IndexedMesh ramp = HeightFieldMesh(44, 20, 22, 10, [&](double x, double) {
        return grooveWidth > 0 ? groove(x) : height(x);
      });
      IndexedMesh mesh = isApart ? Without(ramp,
                                           [](const VKMMathPoint& centroid) {
                                             return centroid.x > 10 && centroid.x < 12;
                                           })
                                 : ramp;
      if (isApart && drop < 8) {
        mesh = Joined(mesh, Moved(HeightFieldMesh(8, 20, 4, 10, [](double, double) { return 0.0; }),
                                  VKMMathVector(8, 0, -drop)));
      }
      const ScopedFactory factory;
      const auto at = [&](double x, double y) {
        return kSkewMotion * VKMMathPoint(x, y, height(x));
      };
      VKMListPtrVKMEdge strokes;
      for (const double y : {2.0, 5.0, 8.0}) {
        std::vector<VKMMathPoint> points;
        // Picks on a groove's sides, none at its bottom or on its lips.
        const double shift = followsGroove ? 0.125 : 0;
        for (int i = 0; i <= 56; ++i) points.push_back(at(3 + shift + 0.25 * i, y));
        if (!runsOn) {
          strokes.Append(MakeSplineEdge(factory, points));
          continue;
        }
        for (int i = 1; i <= 16; ++i) {
          points.push_back(at(17 + 0.25 * i, y) + kSkewMotion * VKMMathVector(0, 0, 6) * i / 16);
        }
        // Point i of the spline has the parameter i.
        strokes.Append(BuildEdge(*MakeSplineEdge(factory, points)->GetFirstCurve(), {0, 56}));
      }
      for (const double x : {3.0, 17.0}) {
        strokes.Append(MakeLineEdge(factory, at(x, 2), at(x, 8)));
      }
      const auto [found, errorEdges] = RunDriver(version, false, factory, strokes,
                                                 MakeMesh(factory, Moved(mesh, kSkewMotion)), 3);
      EXPECT_EQ(found, status);
      EXPECT_EQ(errorEdges == 0, status == 0);
    }
  }
}

TEST(NetworkDrivers, TellAGapFromACrackWhateverTheTriangles) {
  // A sheet that ends at x = 11 and one below it from x = 9 on, or from x = 11 on, and strokes
  // laid on what a view from above shows: on the upper sheet, then past its edge on the lower one.
  // A drop of 0.7 is crossed through the air within 5 G0 tolerances of the mesh, by triangles
  // 0.5 wide or 11 to 15 long alike; a crack of 0.01, under the steps at which a piece is
  // compared with the mesh, is one surface.
  for (const auto& [name, drop, lowerFrom, status] :
       {std::tuple("past an edge", 0.7, 9.0, -1), std::tuple("over a crack", 0.01, 11.0, 0)}) {
    for (const int cellsPerUnit : {2, 0}) {
      SCOPED_TRACE(testing::Message() << name << (cellsPerUnit ? ", fine" : ", coarse"));
      const auto sheet = [&](double width) {
        const int columns = std::max(1, static_cast<int>(cellsPerUnit * width));
        return HeightFieldMesh(columns, std::max(1, 10 * cellsPerUnit), width, 10,
                               [](double, double) { return 0.0; });
      };
      const IndexedMesh scene =
          Joined(sheet(11), Moved(sheet(22 - lowerFrom), VKMMathVector(lowerFrom, 0, -drop)));
      const auto at = [&](double x, double y) {
        return kSkewMotion * VKMMathPoint(x, y, x <= 11 ? 0 : -drop);
      };
      for (const int version : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const ScopedFactory factory;
        VKMListPtrVKMEdge strokes;
        for (const double y : {2.0, 5.0, 8.0}) {
          std::vector<VKMMathPoint> points;
          for (int i = 0; i <= 56; ++i) points.push_back(at(3 + 0.25 * i, y));
          strokes.Append(MakeSplineEdge(factory, points));
        }
        for (const double x : {3.0, 17.0}) {
          strokes.Append(MakeLineEdge(factory, at(x, 2), at(x, 8)));
        }
        EXPECT_EQ(RunDriver(version, false, factory, strokes,
                            MakeMesh(factory, Moved(scene, kSkewMotion)), 3)
                      .first,
                  status);
      }
    }
  }
}

TEST(NetworkDrivers, RefuseStrokesLaidPastTheSilhouetteOfABallOverAFloor) {
  // A ball of radius 2 whose bottom floats 1 over a floor, and strokes laid on what a view from
  // above shows of them: picks 0.1 apart on the ball while it hides the floor, then on the floor.
  // Past the ball's outline a stroke drops 3 to the floor through the air, at most about 0.9 from
  // the ball and the floor, under 2 G0 tolerances. Strokes that stay on the top of the ball give
  // its two loops and their outline. Every copy, each driver, the first one projecting the strokes
  // or not.
  const VKMMathPoint centre(10, 5, 3);
  constexpr double kRadius = 2;
  const auto height = [&](double x, double y) {
    const double across = std::hypot(x - centre.x, y - centre.y);
    return across < kRadius ? centre.z + std::sqrt(Square(kRadius) - Square(across)) : 0.0;
  };
  const IndexedMesh scene = Moved(
      Joined(Moved(SphereMesh(kRadius, 64, 32), centre.AsVector()), GridMesh(20, 10)), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTableAndFar(scene)) {
    SCOPED_TRACE(variant.name);
    for (const auto& [name, farEnd, status] :
         {std::tuple("on the ball", 11.3, 0), std::tuple("past its outline", 14.0, -1)}) {
      SCOPED_TRACE(name);
      const ScopedFactory factory;
      const auto picked = [&](double x, double y) {
        return OnVariant(variant, kSkewMotion * VKMMathPoint(x, y, height(x, y)));
      };
      const auto stroke = [&](VKMMathPoint from, VKMMathPoint to) {
        std::vector<VKMMathPoint> points;
        const int count = static_cast<int>(std::round(from.DistanceTo(to) / 0.1));
        for (int i = 0; i <= count; ++i) {
          const VKMMathPoint at = Lerp(from, to, static_cast<double>(i) / count);
          points.push_back(picked(at.x, at.y));
        }
        return MakeSplineEdge(factory, points);
      };
      VKMListPtrVKMEdge strokes;
      for (const double y : {4.4, 5.0, 5.6}) strokes.Append(stroke({9, y, 0}, {farEnd, y, 0}));
      for (const double x : {9.0, farEnd}) strokes.Append(stroke({x, 4.4, 0}, {x, 5.6, 0}));
      VKMCldPolygon* scan = MakeMesh(factory, variant.mesh);
      for (const auto& [version, projects] :
           {std::pair(1, false), std::pair(1, true), std::pair(2, false)}) {
        SCOPED_TRACE(testing::Message()
                     << "version " << version << (projects ? ", projected" : ""));
        EXPECT_EQ(RunDriver(version, projects, factory, strokes, scan, 3, variant.scale).first,
                  status);
      }
    }
  }
}

TEST_F(NetworkDriver, FirstVersionMergesUnlessTheEnvironmentForbidsIt) {
  VKMBvqCurveNetworkAlgo driver(factory, KinkedSquare());
  driver.SetToleranceG0(1);
  VKMListPtrVKMEdge edges;
  Groups groups;
  ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
  driver.GetEdgeOutList(edges, groups);
  EXPECT_EQ(groups, (Groups{{1}, {2}, {3, 4}, {5}}));
  EXPECT_EQ(driver.GetNbEdgeOut(), 5);

  const ScopedEnvironment forbidden("CLD_CN_DISABLE_TOPO_SIMPL", "");
  ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
  driver.GetEdgeOutList(edges, groups);
  EXPECT_EQ(groups, Groups(5));
}

TEST_F(NetworkDriver, FirstVersionRemovesAKinkByEachOfItsMethods) {
  enum Method { Tangency, NodeByNode, RebuildOnce };
  for (const Method method : {Tangency, NodeByNode, RebuildOnce}) {
    SCOPED_TRACE(method);
    VKMBvqCurveNetworkAlgo driver(factory, KinkedSquare());
    driver.SetToleranceG0(1);
    driver.Set_Rayon_Vertex(1);
    driver.SetAngleG1Max(10);
    driver.SetAutomaticTangency(1);
    driver.SetTopologySimplification(0);
    driver.SetComputeAdaptTangency(method == Tangency);
    driver.SetNewAdjustNodeMethod(method == RebuildOnce);
    ASSERT_EQ(driver.ComputeCurveNetwork(), 0);
    if (method != Tangency) {
      ASSERT_EQ(driver.ComputeAdjustNode(), 0);
      const int objectCount = CountObjects(factory);
      ASSERT_EQ(driver.ComputeAdjustNode(), 0);
      EXPECT_EQ(CountObjects(factory), objectCount);
    }

    VKMListPtrVKMEdge edges;
    driver.GetEdgeOutList(edges);
    ASSERT_EQ(edges.Size(), 5);
    const VKMCrvParam exit = edges[3]->GetEndParam();
    const VKMCrvParam entry = edges[4]->GetStartParam();
    EXPECT_TRUE(Near(edges[3]->EvalPoint(exit), edges[4]->EvalPoint(entry), 1e-6));
    EXPECT_TRUE(Near(edges[3]->EvalTangent(exit), edges[4]->EvalTangent(entry), 1e-6));
  }
}

}  // namespace
}  // namespace vkm::test
