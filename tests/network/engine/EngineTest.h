/*
 * Provides the base fixture of the engine tests: it draws line networks, hands them to an engine
 * and looks up what the engine made of them. Tests write plain coordinates; Line, Floor and NodeAt
 * apply the same motion, so edges, mesh and looked-up points stay in one frame. Edges go from the
 * drawing helpers through Add or Trace into the engine, and Trace sets the floor and computes the
 * nodes before the loops.
 */
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMBvqBaseNetworkAlgoV2.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {

/// Draws networks of lines. Points are given before `kSkewMotion`, which moves everything.
class EngineTest : public testing::Test {
protected:
  using Points = std::vector<VKMMathPoint>;
  static constexpr double kG0 = 0.5;

  VKMEdge* Line(const VKMMathPoint& start, const VKMMathPoint& end) {
    return MakeLineEdge(factory, kSkewMotion * start, kSkewMotion * end);
  }

  // Pairs index `points` from 0, while the edges are numbered from 1: the first pair becomes edge
  // 1.
  VKMListPtrVKMEdge Lines(const Points& points, const std::vector<std::pair<int, int>>& pairs) {
    VKMListPtrVKMEdge edges;
    for (const auto& [start, end] : pairs) edges.Append(Line(points[start], points[end]));
    return edges;
  }

  VKMListPtrVKMEdge Ring(const Points& points) {
    VKMListPtrVKMEdge edges;
    for (std::size_t i = 0; i < points.size(); ++i) {
      edges.Append(Line(points[i], points[(i + 1) % points.size()]));
    }
    return edges;
  }

  /// Square cells of side 10 in the plane z = 0: the edges along x row by row, then those along y.
  VKMListPtrVKMEdge Grid(int columns, int rows) {
    // Grid(3, 2) has 3 * 3 = 9 edges along x, numbered 1 to 9, then 4 * 2 = 8 along y, 10 to 17.
    VKMListPtrVKMEdge edges;
    for (double y = 0; y <= 10 * rows; y += 10) {
      for (double x = 0; x < 10 * columns; x += 10) edges.Append(Line({x, y, 0}, {x + 10, y, 0}));
    }
    for (double y = 0; y < 10 * rows; y += 10) {
      for (double x = 0; x <= 10 * columns; x += 10) edges.Append(Line({x, y, 0}, {x, y + 10, 0}));
    }
    return edges;
  }

  /// The plane z = 0, facing up.
  VKMCldPolygon* Floor() {
    const IndexedMesh floor = Moved(GridMesh(2, 2, 100), VKMMathVector(-100, -100, 0));
    return MakeMesh(factory, Moved(floor, kSkewMotion));
  }

  static void Add(VKMBvqNetworkEngine& engine, const VKMListPtrVKMEdge& edges) {
    VKMRawCollint numbers;
    engine.AddEdge(edges, {}, numbers);
  }

  /// Clusters the edges and traces their loops on the floor.
  void Trace(VKMBvqNetworkEngine& engine, const VKMListPtrVKMEdge& edges) {
    Add(engine, edges);
    engine.SetPolygon(Floor());
    ASSERT_EQ(engine.ComputeNoeud(), 0);
    ASSERT_EQ(engine.ComputeLoops(), 0);
  }

  // Nodes are numbered from 1, so 0 can mean that no node lies within kG0 of the point.
  static int NodeAt(const VKMBvqNetworkEngine& engine, const VKMMathPoint& point) {
    VKMMathPoint position;
    for (int node = 1; engine.GetCoordsNoeud(node, position) == 0; ++node) {
      if (position.DistanceTo(kSkewMotion * point) < kG0) return node;
    }
    return 0;
  }

  int CountReports(int type) const {
    return static_cast<int>(
        std::ranges::count(journal.GetEntries(), type, &VKMHWBJournalList::Entry::type));
  }

  ScopedFactory factory;
  // Declared before `data`, which is given its address, and so destroyed after it.
  VKMHWBJournalList journal;
  VKMTopData data{MakeRef<VKMSoftwareConfiguration>(), &journal};
};

}  // namespace vkm::test
