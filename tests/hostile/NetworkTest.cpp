/*
 * Runs curve network computation, edge breaking and node adjustment on hostile rows, whose points
 * may be huge, tiny, coincident or not finite. An algorithm may refuse a row: a failure status is
 * not an error here, but a result reported as a success must hold finite numbers. Two of the tests
 * take their edges and mesh from one shared helper, while the node test builds its own edges from
 * the row's points.
 */
#include "VKMBvqBreakEdge.h"
#include "VKMBvqCurveNetworkAlgo.h"
#include "VKMBvqCurveNetworkAlgoV2.h"
#include "VKMBvqTools_AdjustNode.h"
#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMEdge.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/NetworkShapes.h"

namespace vkm::test {
namespace {

/// A network on the row's mesh, and one on the row's points over a sound cap: the corners of a
/// polygon through a few of them.
struct Case {
  VKMListPtrVKMEdge edges;
  VKMCldPolygon* mesh;
};

// The arc network with the row's mesh comes first and does not depend on the number of points, so
// there is at least one case even for an empty row.
std::vector<Case> Cases(const HostileInput& in) {
  std::vector<Case> cases{{MakeArcNetwork(in.factory), in.mesh}};
  std::vector<VKMMathPoint> corners;
  // For an empty row, size() - 1 wraps to the largest std::size_t, and the bound check below drops
  // it with the other indices. A row of 18 points gives 0, 17 and 17 again, so one corner is
  // repeated.
  for (const std::size_t i :
       {std::size_t{0}, std::size_t{17}, std::size_t{30}, in.points.size() - 1}) {
    if (i < in.points.size()) corners.push_back(in.points[i]);  // with those not finite
  }
  if (corners.size() >= 3) {
    try {
      cases.push_back(
          {MakePolygonEdges(in.factory, corners), MakeMesh(in.factory, NetworkCapMesh())});
    } catch (const VKMError&) {  // no line through coincident corners
    }
  }
  return cases;
}

TEST(Hostile, CurveNetworks) {
  ForEachHostileInput([](HostileInput& in) {
    for (const Case& c : Cases(in)) {
      // Three algorithms get the same edges in turn, and each is constructed anew for each case,
      // so no settings or results pass from one case to the next.
      VKMBvqCurveNetworkAlgo first(in.factory, c.edges);
      first.SetPolygon(c.mesh);
      first.SetToleranceG0(1);
      first.Set_Rayon_Vertex(1);
      if (first.ComputeCurveNetwork() == 0) {
        VKMListPtrVKMEdge edges;
        first.GetEdgeOutList(edges);
        EXPECT_TRUE(HasFiniteEdges(edges));
        // Nodes are numbered from 1, so the loop includes GetNbNodes() itself.
        for (int node = 1; node <= first.GetNbNodes(); ++node) {
          VKMMathPoint point;
          VKMMathVector normal;
          if (first.GetInfoNoeud(node, point, normal) == 0) {
            EXPECT_TRUE(point.IsFinite());
          }
        }
      }

      // Declared before the two objects that are given its address, so it is destroyed after them.
      VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
      const int count = c.edges.Size();
      // One null cell and one zero code for each edge: the two lists run parallel to the edge list
      // and must have its length.
      VKMBvqCurveNetworkAlgoV2 second(in.factory, &data, c.edges,
                                      VKMListPtrVKMCell(std::vector<VKMCell*>(count)),
                                      VKMRawCollint(std::vector<int>(count)));
      second.SetPolygon(c.mesh);
      second.SetToleranceG0(1);
      // The status is not looked at: this step asks only that the call returns.
      second.ComputeCurveNetwork();

      VKMBvqBreakEdge breaker(in.factory, c.edges, &data);
      breaker.SetToleranceG0(1);
      if (breaker.ComputeBreakEdge() == 0) {
        VKMListPtrVKMEdge pieces;
        breaker.GetBreakResult(pieces);
        EXPECT_TRUE(HasFiniteEdges(pieces));
      }
    }
  });
}

TEST(Hostile, NetworkOperator) {
  ForEachHostileInput([](HostileInput& in) {
    for (const Case& c : Cases(in)) {
      VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
      VKMListPtrVKMCell supports;
      supports.Resize(c.edges.Size());
      VKMRawCollint codes;
      codes.Resize(c.edges.Size());
      const std::unique_ptr<VKMBvqTopCurveNetworkAlgoOper> oper(
          VKMCreateBvqTopCurveNetworkAlgoOper(in.factory, &data, c.edges, supports, codes));
      oper->SetPolygon(c.mesh);
      oper->SetToleranceG0(1);
      // A refusal moves on to the next case. The output lists are read only after S_OK.
      if (oper->Run() != S_OK) continue;
      VKMListPtrVKMEdge edges;
      VKMListPtrVKMFace faces;
      VKMListPtrVKMWire wires;
      oper->GetBody(edges, faces, wires);
      EXPECT_TRUE(HasFiniteEdges(edges));
    }
  });
}

/// Edges from one of the row's points to others, to be made to meet there smoothly.
TEST(Hostile, NodeAdjustment) {
  ForEachHostileInput([](HostileInput& in) {
    if (in.points.size() < 4) return;
    const VKMMathPoint node = in.points[17];
    VKMListPtrVKMEdge edges;
    // Each line starts at the shared node. A pair that makes no line is skipped, so there may be
    // fewer than three edges.
    for (const std::size_t i : {std::size_t{0}, std::size_t{30}, in.points.size() - 1}) {
      try {
        edges.Append(MakeLineEdge(in.factory, node, in.points[i]));
      } catch (const VKMError&) {  // no line between coincident points
      }
    }
    VKMBvqTools_AdjustNode adjuster(in.factory);
    // The tolerance follows the row's size, so a row of size 100 gets 1 and a tiny row is not
    // swallowed by a fixed value.
    adjuster.SetToleranceG0(in.size / 100);
    VKMListPtrVKMCell faces;
    // Sized after the loop above, because the faces and both code lists need one entry for each
    // edge that was really made.
    faces.Resize(edges.Size());
    if (!adjuster.SetLists(edges, faces, VKMRawCollint(std::vector<int>(edges.Size())),
                           VKMRawCollint(std::vector<int>(edges.Size())), {})) {
      return;
    }
    VKMListPtrVKMEdge results;
    VKMMathPoint point;
    VKMMathVector normal;
    double distortion = 0;
    int index = 0;
    if (adjuster.RunAdjustNode(results, point, normal, distortion, index) == 0) {
      EXPECT_TRUE(HasFiniteEdges(results));
      EXPECT_TRUE(point.IsFinite() && normal.IsFinite() && std::isfinite(distortion));
    }
  });
}

}  // namespace
}  // namespace vkm::test
