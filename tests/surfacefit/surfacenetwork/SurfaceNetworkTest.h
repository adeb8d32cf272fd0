#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMVertex.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/NetworkShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {

/// Four quads, two by two, on a sphere of radius 100 about `kCentre`, between the great circles
/// x = k z and y = k z for k = -0.4, 0 and 0.4, all moved by `kSkewMotion`. They share their
/// vertices and edges and are wound alike, with the outward normal on their left. The edge on
/// x = 0 from y = -0.4 z to y = 0 runs against its curve.
///
/// Vertex (a, b) lies at the slopes a and b. `xArcs[a][b]` runs on x = k_a z from vertex (a, b)
/// to (a, b + 1), `yArcs[b][a]` on y = k_b z from (a, b) to (a + 1, b). Quad (i, j) is loop
/// 1 + i + 2 j.
class SphereQuads : public testing::Test {
protected:
  static constexpr double kSlopes[3] = {-0.4, 0, 0.4};
  static inline const VKMMathPoint kCentre = kSkewMotion * VKMMathPoint(0, 0, 0);

  using Loop = NetworkLoop;

  SphereQuads() {
    const std::vector<Loop> quads =
        MakeQuadLoops(factory, {kSlopes[0], kSlopes[1], kSlopes[2]}, kSkewMotion);
    const auto edgeAt = [&](int quad, int position) {
      return static_cast<VKMEdge*>(quads[quad].cells[position]);
    };
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 2; ++i) {
        yArcs[j][i] = edgeAt(i + 2 * j, 1);
        xArcs[i + 1][j] = edgeAt(i + 2 * j, 2);
        yArcs[j + 1][i] = edgeAt(i + 2 * j, 3);
        xArcs[i][j] = edgeAt(i + 2 * j, 4);
      }
    }
    for (int b = 0; b < 3; ++b) {
      for (int a = 0; a < 3; ++a) {
        vertices[a][b] = a < 2 ? yArcs[b][a]->GetStartVertex() : yArcs[b][1]->GetEndVertex();
      }
    }
    xArcs[1][0] = Arc({1, 0}, {1, 1}, true);
  }

  VKMEdge* Arc(std::array<int, 2> from, std::array<int, 2> to, bool runsAgainstCurve) {
    if (runsAgainstCurve) return MakeReversedEdge(Arc(to, from, false));
    return MakeGreatArcEdge(factory, NetworkPoint(kSlopes[from[0]], kSlopes[from[1]]),
                            NetworkPoint(kSlopes[to[0]], kSlopes[to[1]]), kSkewMotion,
                            vertices[from[0]][from[1]], vertices[to[0]][to[1]]);
  }

  Loop Quad(int i, int j) const {
    return {{yArcs[j][i], xArcs[i + 1][j], yArcs[j + 1][i], xArcs[i][j]}, {1, 1, -1, -1}};
  }

  std::vector<Loop> Quads() const { return {Quad(0, 0), Quad(1, 0), Quad(0, 1), Quad(1, 1)}; }

  /// Adds the quads and decodes them, with `Constrain`.
  void Decode(VKMBvqSurfaceNetworkAlgo& network) {
    for (const Loop& loop : Quads()) network.AddMesh(loop.cells, loop.orientations);
    ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
    Constrain(network);
  }

  /// True node normals, SN codes 0 and no faces, for the network decoded into `edges` and `nodes`.
  void Constrain(VKMBvqSurfaceNetworkAlgo& network) const {
    VKMRawColldouble normals;
    for (const VKMVertex* node : nodes) {
      const VKMMathVector normal = (node->GetPosition() - kCentre).Normalized();
      for (int axis = 0; axis < 3; ++axis) normals.Append(normal[axis]);
    }
    network.SetNodeNormal(normals);
    VKMListPtrVKMCell faces;
    faces.Resize(edges.Size(), nullptr);
    VKMRawCollint zeros;
    zeros.Resize(edges.Size(), 0);
    ASSERT_TRUE(network.SetConstraint(faces, zeros, zeros));
  }

  static std::vector<OrientedEdge> UsesOf(const Loop& loop) {
    std::vector<OrientedEdge> uses;
    for (int i = 1; i <= loop.cells.Size(); ++i) {
      uses.push_back({static_cast<VKMEdge*>(loop.cells[i]), short(loop.orientations[i])});
    }
    return uses;
  }

  /// A body of one wire for each loop.
  VKMBody* WiresOf(const std::vector<Loop>& loops) const {
    VKMBody* body = factory->CreateBody();
    for (const Loop& loop : loops) AddWire(*body, UsesOf(loop));
    return body;
  }

  double DistanceFromSphere(const VKMMathPoint& point) const {
    return std::abs(point.DistanceTo(kCentre) - kNetworkRadius);
  }

  ScopedFactory factory;
  std::array<std::array<VKMVertex*, 3>, 3> vertices{};
  std::array<std::array<VKMEdge*, 2>, 3> xArcs{};
  std::array<std::array<VKMEdge*, 2>, 3> yArcs{};
  VKMListPtrVKMCell edges;
  VKMListPtrVKMVertex nodes;
};

}  // namespace vkm::test
