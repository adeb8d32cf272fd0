#include <gtest/gtest.h>

#include <cmath>

#include "VKMBvqBaseNetworkAlgo.h"
#include "network/engine/Ribbon.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMFace.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/NetworkShapes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

constexpr double kRadius = 50;
constexpr double kSweep = 40 * VKMDegreeToRadian;
constexpr int kSharedEdge = 2;

/// Two patches of a cylinder about z, one above the other. Edges 1 to 3 are the arcs at the heights
/// 10, 30 and 50; 4 and 5 rise at their start, and 6 and 7 at their end.
class LoopFilling : public testing::Test {
protected:
  static VKMMathPoint At(double angle, double height) {
    return {kRadius * std::cos(angle), kRadius * std::sin(angle), height};
  }

  LoopFilling() {
    for (const double z : {10, 30, 50}) {
      inputs.Append(
          MakeArcEdge(factory, {{0, 0, z}, {1, 0, 0}, VKMMathVector(0, 1, 0)}, kRadius, 0, kSweep));
    }
    for (const double angle : {0.0, kSweep}) {
      for (const double z : {10, 30})
        inputs.Append(MakeLineEdge(factory, At(angle, z), At(angle, z + 20)));
      for (int node = 0; node < 3; ++node) normals.Append({std::cos(angle), std::sin(angle), 0});
    }
  }

  int Load(VKMBvqBaseNetworkAlgo& target) const {
    const int firstEnds[] = {0, 1, 3, 5, 2, 4, 6};
    return target.SetCurveNetwork(inputs, {}, snFlags, {}, {1, 5}, {4, 8}, {1, 6, 2, 4, 2, 7, 3, 5},
                                  sides, links.data(), nodeCount, firstEnds, normals);
  }

  int Read(int loop) {
    return engine.GetInfoLoopToFill(loop, edges, faces, ribbons, flags, numbers);
  }

  VKMFace* Patch(double low, double high) const {
    return BuildPatchFace(*factory->CreateCylinder(VKMMathPlane(), kRadius),
                          {VKMCrvLimits(0, kSweep), VKMCrvLimits(low, high)});
  }

  int SharedType() const {
    VKMEdge* edge = nullptr;
    VKMFace* face = nullptr;
    return engine.GetEdgeEtTypeInfo(kSharedEdge, edge, face);
  }

  ScopedFactory factory;
  VKMListPtrVKMEdge inputs;
  VKMRawCollint snFlags{0, 1, 0, 0, 0, 0, 0};
  VKMRawCollint sides{1, 1, -1, -1, 1, 1, -1, -1};
  std::vector<int> links{0, 7, 11, 9, 12, 10, 14, -1, -1, 8, -1, -1, 13, -1, -1};
  int nodeCount = 6;
  VKMRawColldouble normals;

  VKMBvqBaseNetworkAlgo engine{factory, 0.2};
  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMListPtrVKMCurve ribbons;
  VKMRawCollint flags, numbers;
};

TEST_F(LoopFilling, GivesARibbonOfMeshNormalsAlongTheSmoothEdgeAlone) {
  ASSERT_EQ(Load(engine), 0);
  engine.SetPolygon(MakeMesh(factory, TubeMesh(kRadius, 60, 180, 6)));
  ASSERT_EQ(Read(1), 0);
  EXPECT_EQ(ribbons, (VKMListPtrVKMCurve{nullptr, nullptr, nullptr, nullptr}));

  engine.SetUseRibbon(true);
  ASSERT_EQ(Read(1), 0);
  const int shared = numbers.Locate(kSharedEdge);
  for (int i = 1; i <= 4; ++i) {
    ASSERT_EQ(ribbons[i] != nullptr, i == shared);
    EXPECT_EQ(flags[i], i == shared);
  }
  for (double at = 0; at <= 1; at += 0.125) {
    const double t = edges[shared]->GetLimits().At(at);
    const VKMMathVector radial = edges[shared]->EvalPoint(t).AsVector().Across({0, 0, 1});
    EXPECT_LT(ribbons[shared]->EvalPoint(t).AsVector().AngleTo(radial), 1.0);
  }
}

TEST_F(LoopFilling, ARibbonOnAFlatMeshIsItsNormal) {
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(GridMesh(4, 4, 10), kSkewMotion));
  const auto ends = Moved<VKMMathPoint>({{3, 4, 0}, {35, 22, 0}});
  VKMEdge* edge = MakeReversedEdge(MakeLineEdge(factory, ends[0], ends[1]));
  const network::Ribbon ribbon =
      network::ComputeRubanOnEdge(factory, mesh, edge, nullptr, 0.0035, 6, 1);
  ASSERT_EQ(ribbon.status, 0);
  EXPECT_LT(ribbon.maxAngle, 1e-4);
  EXPECT_TRUE(
      Near(ribbon.curve->EvalPoint(11).AsVector(), kSkewMotion * VKMMathVector(0, 0, 1), 1e-6));
}

TEST_F(LoopFilling, ReplacesTheSharedEdgeByThoseOfTheFilledLoops) {
  ASSERT_EQ(Load(engine), 0);
  VKMFace* lower = Patch(10, 30);
  EXPECT_EQ(engine.SetEmptyLoop(1), 100);
  ASSERT_EQ(Read(1), 0);
  EXPECT_EQ(engine.SetLoopFilled(1, numbers, nullptr), 2);
  EXPECT_EQ(engine.SetLoopFilled(1, {99}, lower), 1);
  ASSERT_EQ(engine.SetLoopFilled(1, numbers, lower), 0);
  EXPECT_EQ(SharedType(), 3);
  EXPECT_EQ(engine.SetLoopFilled(1, numbers, lower), 100);

  ASSERT_EQ(Read(2), 0);
  const int shared = numbers.Locate(kSharedEdge);
  EXPECT_EQ(faces[shared], lower);
  EXPECT_TRUE(edges[shared]->IsBounding(lower));
  EXPECT_TRUE(Near(edges[shared]->EvalMiddle(), At(kSweep / 2, 30)));
  ASSERT_EQ(engine.SetLoopFilled(2, numbers, Patch(30, 50)), 0);
  EXPECT_EQ(SharedType(), 5);
  ASSERT_EQ(engine.SetEmptyLoop(1), 0);
  EXPECT_EQ(SharedType(), 4);
  EXPECT_EQ(Read(3), 1);
}

TEST_F(LoopFilling, MovesNoNodeAlongTheEdgeOfAFilledNeighbour) {
  // The face of the lower loop runs on past the corner at (kSweep, 30), so the end of its edge
  // there lies along the network edge beyond the corner, farther than G0 from it.
  ASSERT_EQ(Load(engine), 0);
  ASSERT_EQ(Read(1), 0);
  VKMFace* lower = BuildPatchFace(*factory->CreateCylinder(VKMMathPlane(), kRadius),
                                  {VKMCrvLimits(0, 1.1 * kSweep), VKMCrvLimits(10, 30)});
  ASSERT_EQ(engine.SetLoopFilled(1, numbers, lower), 0);
  ASSERT_EQ(Read(2), 0);

  VKMRawCollint errorNodes, errorEdges, errorLoops;
  engine.GetErrInfos(errorNodes, errorEdges, errorLoops);
  EXPECT_EQ(errorNodes.Size(), 1);
  // The riser at the corner keeps its place instead of following that end.
  const int riser = numbers.Locate(7);
  ASSERT_NE(riser, 0);
  for (double at = 0; at <= 1; at += 0.125) {
    const VKMMathPoint point = edges[riser]->EvalPoint(edges[riser]->GetLimits().At(at));
    EXPECT_NEAR(std::atan2(point.y, point.x) * kRadius, kSweep * kRadius, 0.2);
  }
}

TEST_F(LoopFilling, ClosesAnOpenCorner) {
  inputs[4] = MakeLineEdge(factory, At(0, 10) + VKMMathVector(0, -0.04, 0.03), At(0, 30));
  ASSERT_EQ(Load(engine), 0);
  {
    const ScopedEnvironment disabled("CLD_Gjw_NO_ADJUST_NODE", "1");
    ASSERT_EQ(Read(1), 0);
    EXPECT_NEAR(engine.VerifAjustementNoeud(1), 0.05, 1e-9);
  }
  ASSERT_EQ(Read(1), 0);
  for (int i = 1; i <= 4; ++i) {
    const VKMEdge& next = *edges[i % 4 + 1];
    double gap = 1;
    for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
      const VKMMathPoint point = edges[i]->EvalPoint(edges[i]->GetParam(side));
      gap = std::min({gap, point.DistanceTo(next.EvalPoint(next.GetStartParam())),
                      point.DistanceTo(next.EvalPoint(next.GetEndParam()))});
    }
    EXPECT_LT(gap, 1e-6);
  }
}

TEST_F(LoopFilling, RefusesInconsistentNetworks) {
  const auto status = [&] {
    VKMBvqBaseNetworkAlgo fresh(factory, 0.2);
    return Load(fresh);
  };
  ASSERT_EQ(Load(engine), 0);
  EXPECT_EQ(Load(engine), 1);
  // Each fault is met before those made earlier.
  normals.RemovePosition(1);
  EXPECT_EQ(status(), 6);
  links[9] = 3;
  EXPECT_EQ(status(), 5) << "a ring without end";
  snFlags.Append(0);
  EXPECT_EQ(status(), 7);
  sides[5] = -1;
  EXPECT_EQ(status(), 11);
  inputs = {nullptr};
  EXPECT_EQ(status(), 2);
}

TEST_F(LoopFilling, LabelsEachNodeWithItsEnds) {
  ASSERT_EQ(Load(engine), 0);
  VKMListValVKMMathPoint points;
  VKMListValVKMUnicodeString labels;
  engine.GetAllVertices(points, labels);
  ASSERT_EQ(labels.Size(), 6);
  EXPECT_EQ(labels[1].AsStdString(), "(1) -1+7");
  EXPECT_EQ(labels[3].AsStdString(), "(2) -8+3+9");
  EXPECT_TRUE(Near(points[3], At(0, 30)));
}

/// Lines between the neighbours of `count` by `count` points.
template <class Place>
void AddGrid(VKMBvqBaseNetworkAlgo& engine, VKMGeoFactory* factory, int count, Place place) {
  VKMListPtrVKMEdge lines;
  for (int i = 0; i < count; ++i) {
    for (int j = 1; j < count; ++j) {
      lines.Append(MakeLineEdge(factory, place(i, j - 1), place(i, j)));
      lines.Append(MakeLineEdge(factory, place(j - 1, i), place(j, i)));
    }
  }
  VKMRawCollint numbers;
  engine.AddEdge(lines, {}, numbers);
  ASSERT_EQ(engine.ComputeNoeud(), 0);
}

TEST(FreeEdges, AreTheNodesAroundAFlatGrid) {
  const VKMMathVector far(1e6, -7e5, 4e5);
  for (const VKMMathVector& shift : {VKMMathVector(), far}) {
    SCOPED_TRACE(shift.Norm());
    const ScopedFactory factory;
    VKMBvqBaseNetworkAlgo engine(factory, 0.2);
    AddGrid(engine, factory, 4,
            [&](int i, int j) { return kSkewMotion * VKMMathPoint(30 * i, 30 * j, 0) + shift; });
    for (const char* mode : {"0", "2"}) {
      const ScopedEnvironment filter("CURVE_NETWORK_FILTER_MODE", mode);
      VKMRawCollint nodes, edges, signs;
      engine.GetFreeEdges(nodes);
      EXPECT_EQ(nodes.Size(), 12) << mode;
      for (const int node : nodes) EXPECT_LT(engine.GetEdgeListePourUnNoeud(node, edges, signs), 4);
    }
  }
}

TEST_F(LoopFilling, FreeNodesThatForkAreNoBorder) {
  ASSERT_EQ(Load(engine), 0);
  const ScopedEnvironment filter("CURVE_NETWORK_FILTER_MODE", "2");
  const CapturedOutput output;
  VKMRawCollint nodes;
  engine.GetFreeEdges(nodes);
  EXPECT_TRUE(nodes.IsEmpty());
  EXPECT_EQ(output.Text(), "Fourche dans le chainage des noeuds de bords libres\n");
}

}  // namespace
}  // namespace vkm::test
