/*
 * Tests how the engine reads, fills and empties the loops of a curve network, and how it finds the
 * nodes on the free border. The LoopFilling fixture loads a ready-made network of two loops with
 * its own numbering of edges, ends and nodes; tests may alter its fields before Load, then Read a
 * loop and pass the edge numbers back with the face that fills it. The FreeEdges tests instead
 * describe a network by cells with integer corners, draw its sides as edges, let the engine build
 * the nodes, and check which of them it reports as free.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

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
#include "tests/support/Random.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

constexpr double kRadius = 50;
constexpr double kSweep = 40 * VKMDegreeToRadian;
// The arc at height 30, the top of the lower loop and the bottom of the upper one.
constexpr int kSharedEdge = 2;

/// Two patches of a cylinder about z, one above the other. Edges 1 to 3 are the arcs at the heights
/// 10, 30 and 50; 4 and 5 rise at their start, and 6 and 7 at their end.
class LoopFilling : public testing::Test {
protected:
  static VKMMathPoint At(double angle, double height) {
    return {kRadius * std::cos(angle), kRadius * std::sin(angle), height};
  }

  // Nodes 1 to 3 go up the side at angle 0 and 4 to 6 up the side at kSweep. Each gives three
  // numbers to `normals`, its outward radial direction, so there are 18 in all.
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
    // Loop 1 takes positions 1 to 4 of the edge list, {1, 6, 2, 4}, and loop 2 positions 5 to 8,
    // {2, 7, 3, 5}. Edge e has end 2e - 1 at its start and end 2e at its finish. `firstEnds` gives
    // one end at each node, from which `links` leads to the others; entry 0 belongs to no node.
    // Node 2 begins with end 3, the start of edge 2.
    const int firstEnds[] = {0, 1, 3, 5, 2, 4, 6};
    return target.SetCurveNetwork(inputs, {}, snFlags, {}, {1, 5}, {4, 8}, {1, 6, 2, 4, 2, 7, 3, 5},
                                  sides, links.data(), nodeCount, firstEnds, normals);
  }

  // The lists hold the loop read last, with one entry per side from position 1. SetLoopFilled
  // takes `numbers`, so read a loop before filling it.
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
  // For each place in the loops, 1 where the edge is run from start to end and -1 where it is run
  // back. The shared edge has -1 in the lower loop and 1 in the upper.
  VKMRawCollint sides{1, 1, -1, -1, 1, 1, -1, -1};
  // The next end at the same node, or -1 after the last. At node 2, end 3 leads to 9 and 9 to 8,
  // which has -1: the start of edge 2, the start of edge 5 and the end of edge 4.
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
    // Taking out the part along z leaves the outward direction from the axis. The ribbon is read
    // at the edge's own parameter, and its point is taken as a vector.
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
  // Neither a null face (2) nor an edge that is not in the loop (1) takes the loop: the fill after
  // them still succeeds.
  EXPECT_EQ(engine.SetLoopFilled(1, numbers, nullptr), 2);
  EXPECT_EQ(engine.SetLoopFilled(1, {99}, lower), 1);
  ASSERT_EQ(engine.SetLoopFilled(1, numbers, lower), 0);
  // The type of the shared edge follows which loops are filled: 3 for the lower alone, 4 for the
  // upper alone and 5 for both.
  EXPECT_EQ(SharedType(), 3);
  EXPECT_EQ(engine.SetLoopFilled(1, numbers, lower), 100);

  ASSERT_EQ(Read(2), 0);
  const int shared = numbers.Locate(kSharedEdge);
  // The upper loop now gets the lower face, and an edge bounding that face in place of the
  // network's, still at height 30.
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
  // A sweep of 44 degrees instead of 40 puts that end 0.1 * 34.9 = 3.5 past the corner, against a
  // tolerance of 0.2.
  VKMFace* lower = BuildPatchFace(*factory->CreateCylinder(VKMMathPlane(), kRadius),
                                  {VKMCrvLimits(0, 1.1 * kSweep), VKMCrvLimits(10, 30)});
  ASSERT_EQ(engine.SetLoopFilled(1, numbers, lower), 0);
  ASSERT_EQ(Read(2), 0);

  VKMRawCollint errorNodes, errorEdges, errorLoops;
  engine.GetErrInfos(errorNodes, errorEdges, errorLoops);
  // One node is reported as an error although Read(2) succeeds, so the status alone does not tell
  // of the misfit.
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
  // The start of edge 4 is off node 1 by sqrt(0.04^2 + 0.03^2) = 0.05, less than the 0.2 that the
  // engine is given, and the network still loads.
  inputs[4] = MakeLineEdge(factory, At(0, 10) + VKMMathVector(0, -0.04, 0.03), At(0, 30));
  ASSERT_EQ(Load(engine), 0);
  {
    // While this is set, Read leaves the gap as it is and the node reports it in full. The inner
    // scope ends it before the next Read, which closes the corner.
    const ScopedEnvironment disabled("CLD_Gjw_NO_ADJUST_NODE", "1");
    ASSERT_EQ(Read(1), 0);
    EXPECT_NEAR(engine.VerifAjustementNoeud(1), 0.05, 1e-9);
  }
  ASSERT_EQ(Read(1), 0);
  for (int i = 1; i <= 4; ++i) {
    const VKMEdge& next = *edges[i % 4 + 1];
    // Sides may run either way, so the gap is the smallest of the four distances between the ends
    // of this edge and of the next. After side 4 comes side 1.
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
    // A loaded engine refuses a second load with 1, so each trial needs a new one.
    VKMBvqBaseNetworkAlgo fresh(factory, 0.2);
    return Load(fresh);
  };
  ASSERT_EQ(Load(engine), 0);
  EXPECT_EQ(Load(engine), 1);
  // Each fault is met before those made earlier.
  normals.RemovePosition(1);
  EXPECT_EQ(status(), 6);
  // End 9 now leads back to end 3, which leads to 9 again, so node 2 has no last end.
  links[9] = 3;
  EXPECT_EQ(status(), 5) << "a ring without end";
  snFlags.Append(0);
  EXPECT_EQ(status(), 7);
  // The upper loop now runs the shared edge backwards, as the lower one does.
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
  // The third entry is node 2, so the lists are not in order of node number. Its ends 8, 3 and 9
  // are the end of edge 4 and the starts of edges 2 and 5.
  EXPECT_EQ(labels[3].AsStdString(), "(2) -8+3+9");
  EXPECT_TRUE(Near(points[3], At(0, 30)));
}

/// A network drawn as the sides of quadrilateral cells, whose corners are named by integer keys:
/// a side of one cell alone is on the free border.
struct CellNetwork {
  using Key = std::array<int, 3>;
  const char* name;
  std::function<VKMMathPoint(const Key&)> place;
  // Corners in order around the cell: neighbours in the array, and the last and the first, share a
  // side.
  std::vector<std::array<Key, 4>> cells;
  /// The scan that the network is drawn on, if any.
  std::optional<IndexedMesh> scan;
  /// The point a share of the way along the side from one corner to another; unset, sides are
  /// straight.
  std::function<VKMMathPoint(const Key&, const Key&, double)> along;

  std::map<std::pair<Key, Key>, int> SideCounts() const {
    std::map<std::pair<Key, Key>, int> counts;
    for (const auto& cell : cells) {
      for (int corner = 0; corner < 4; ++corner) {
        // minmax puts the smaller key first, so two cells that run a side in opposite directions
        // add to one count: 2 for an inner side, 1 for the border.
        ++counts[std::minmax(cell[corner], cell[(corner + 1) % 4])];
      }
    }
    return counts;
  }

  /// The side from one corner to another as an edge, placed by `moved`.
  template <class Motion>
  VKMEdge* DrawSide(VKMGeoFactory* factory, const Key& from, const Key& to,
                    const Motion& moved) const {
    if (!along) return MakeLineEdge(factory, moved(place(from)), moved(place(to)));
    // Nine samples make the spline, both corners included.
    constexpr int kSteps = 8;
    std::vector<VKMMathPoint> points;
    for (int k = 0; k <= kSteps; ++k) {
      points.push_back(moved(along(from, to, static_cast<double>(k) / kSteps)));
    }
    return MakeSplineEdge(factory, points);
  }

  std::set<Key> BorderCorners() const {
    std::set<Key> corners;
    for (const auto& [side, count] : SideCounts()) {
      if (count == 1) corners.insert({side.first, side.second});
    }
    return corners;
  }
};

/// The cells (i, j) of a grid for which `isKept` holds, on the surface `place` (i, j).
CellNetwork GridCells(const char* name, int count, std::function<bool(int, int)> isKept,
                      std::function<VKMMathPoint(int, int)> place, int period = 0) {
  CellNetwork network{
      name, [place](const CellNetwork::Key& key) { return place(key[0], key[1]); }, {}, {}, {}};
  // With a period, column i wraps round: for period 8, key(8, j) is key(0, j), so the last column
  // shares its sides with the first and no seam counts as border. `count` then limits j alone.
  const auto key = [period](int i, int j) {
    return CellNetwork::Key{period ? i % period : i, j, 0};
  };
  for (int i = 0; i < (period ? period : count); ++i) {
    for (int j = 0; j < count; ++j) {
      if (isKept(i, j))
        network.cells.push_back({key(i, j), key(i + 1, j), key(i + 1, j + 1), key(i, j + 1)});
    }
  }
  return network;
}

/// The faces of the cube [0, 60]^3, each cut into two by two cells.
CellNetwork SplitCube() {
  CellNetwork network{"closed box",
                      [](const CellNetwork::Key& key) {
                        return VKMMathPoint(30 * key[0], 30 * key[1], 30 * key[2]);
                      },
                      {},
                      {},
                      {}};
  for (int axis = 0; axis < 3; ++axis) {
    for (const int level : {0, 2}) {
      for (int u = 0; u < 2; ++u) {
        for (int v = 0; v < 2; ++v) {
          // The two other axes follow in cyclic order. Keys are positions on the cube, so faces
          // that meet share keys, each side has two cells and there is no border.
          const auto key = [&](int du, int dv) {
            CellNetwork::Key corner{};
            corner[axis] = level;
            corner[(axis + 1) % 3] = u + du;
            corner[(axis + 2) % 3] = v + dv;
            return corner;
          };
          network.cells.push_back({key(0, 0), key(1, 0), key(1, 1), key(0, 1)});
        }
      }
    }
  }
  return network;
}

/// Two circles about one centre on a dish, cut at four nodes each and joined by four spokes: the
/// inner disc is a face whose corners do not turn at all, its arcs turn by a full turn.
CellNetwork RoundFaceInARing() {
  const auto place = [](const CellNetwork::Key& key) {
    const double radius = key[0] == 0 ? 25 : 60;
    const double angle = VKMPI / 2 * key[1];
    return VKMMathPoint(radius * std::cos(angle), radius * std::sin(angle), radius * radius / 200);
  };
  CellNetwork network{"round face in a ring", place, {}, {}, {}};
  network.along = [place](const CellNetwork::Key& from, const CellNetwork::Key& to, double share) {
    if (from[0] != to[0]) return place(from) + share * (place(to) - place(from));
    // SideCounts puts the smaller key first, so the arc between 3 and 0 goes from 0 to 3: (3 - 0 +
    // 4) % 4 = 3 gives -1, a quarter turn back and not three on.
    const int step = (to[1] - from[1] + 4) % 4 == 1 ? 1 : -1;
    const double radius = from[0] == 0 ? 25 : 60;
    const double angle = VKMPI / 2 * (from[1] + step * share);
    return VKMMathPoint(radius * std::cos(angle), radius * std::sin(angle), radius * radius / 200);
  };
  const auto key = [](int ring, int around) { return CellNetwork::Key{ring, around % 4, 0}; };
  for (int k = 0; k < 4; ++k)
    network.cells.push_back({key(0, k), key(1, k), key(1, k + 1), key(0, k + 1)});
  // The disc itself. It gives the inner arcs their second cell, so the border is the four nodes of
  // the outer circle.
  network.cells.push_back({key(0, 0), key(0, 1), key(0, 2), key(0, 3)});
  return network;
}

TEST(FreeEdges, AreTheNodesOfTheFreeBorderOnEveryCopy) {
  const auto wave = [](int i, int j) {
    return VKMMathPoint(30 * i, 30 * j, 9 * std::sin(1.3 * i) * std::cos(0.9 * j));
  };
  const auto tube = [](int i, int j) {
    const double angle = VKM2PI * i / 8;
    return VKMMathPoint(40 * std::cos(angle), 40 * std::sin(angle), 30 * j);
  };
  CellNetwork onTube = GridCells(
      "tube", 3, [](int, int) { return true; }, tube, 8);
  onTube.scan = TubeMesh(40, 90, 64, 12);
  CellNetwork box = SplitCube();
  box.scan = BoxMesh({0, 0, 0}, {60, 60, 60}, 6);
  // The concave outline leaves out eight cells: i from 3 to 5 with j 2 and 3, and i = 5 with j 4
  // and 5. The box has no border, so it expects success with no nodes.
  const CellNetwork networks[] = {
      GridCells(
          "wavy grid", 6, [](int, int) { return true; }, wave),
      GridCells(
          "concave outline", 6, [](int i, int j) { return i < 3 || j < 2 || (j > 3 && i < 5); },
          wave),
      onTube,
      box,
      RoundFaceInARing(),
  };
  // `shuffle` seeds the random order and directions; 0 keeps the edges as listed.
  const struct {
    const char* name;
    VKMMathTransformation motion;
    double scale;
    unsigned shuffle;
  } copies[] = {
      {"as given", kSkewMotion, 1, 0},
      {"turned 1", TurnOfPose(0, {1, -2, 3}) * kSkewMotion, 1, 0},
      {"moved 1e6", VKMMathTransformation(VKMMathVector(1e6, -7e5, 4e5)) * kSkewMotion, 1, 0},
      {"scaled 1e-2", kSkewMotion, 1e-2, 0},
      {"scaled 1e3", kSkewMotion, 1e3, 0},
      {"edges shuffled and reversed", kSkewMotion, 1, 5},
  };
  for (const CellNetwork& network : networks) {
    SCOPED_TRACE(network.name);
    std::vector<std::pair<CellNetwork::Key, CellNetwork::Key>> sides;
    for (const auto& entry : network.SideCounts()) sides.push_back(entry.first);
    for (const auto& copy : copies) {
      SCOPED_TRACE(copy.name);
      const auto moved = [&](const VKMMathPoint& point) {
        // Scales about the origin first and then moves, as `motion * scaling` does for the scan
        // below, so that edges and mesh stay together.
        return copy.motion * VKMMathPoint(copy.scale * (point - VKMMathPoint()));
      };
      const auto at = [&](const CellNetwork::Key& key) { return moved(network.place(key)); };
      Random random(copy.shuffle);
      auto drawn = sides;
      if (copy.shuffle) {
        for (std::size_t k = drawn.size(); k > 1; --k) {
          std::swap(drawn[k - 1], drawn[random.Integer(0, static_cast<int>(k) - 1)]);
        }
      }
      const ScopedFactory factory;
      VKMListPtrVKMEdge lines;
      for (auto [from, to] : drawn) {
        if (copy.shuffle && random.Integer(0, 1)) std::swap(from, to);
        lines.Append(network.DrawSide(factory, from, to, moved));
      }
      // The tolerance scales with the network: at 1e-2 it is 0.002, for grid cells 0.3 wide.
      VKMBvqBaseNetworkAlgo engine(factory, 0.2 * copy.scale);
      if (network.scan) {
        const VKMMathTransformation scaling(VKMMath3x3Matrix(copy.scale), {});
        engine.SetPolygon(MakeMesh(factory, Moved(*network.scan, copy.motion * scaling)));
      }
      VKMRawCollint numbers;
      engine.AddEdge(lines, {}, numbers);
      ASSERT_EQ(engine.ComputeNoeud(), 0);

      std::set<CellNetwork::Key> expected;
      for (const auto& key : network.BorderCorners()) expected.insert(key);
      const auto keyOf = [&](int node) {
        VKMMathPoint position;
        engine.GetCoordsNoeud(node, position);
        for (const auto& [side, count] : network.SideCounts()) {
          for (const auto& key : {side.first, side.second}) {
            if (position.DistanceTo(at(key)) < 1e-6 * copy.scale) return key;
          }
        }
        // A node on no corner gets a key that no network has, so the comparison fails.
        return CellNetwork::Key{-1, -1, -1};
      };
      // Before the loops are searched, and after, when the outer border is one of them.
      for (const bool hasLoops : {false, true}) {
        SCOPED_TRACE(hasLoops);
        if (hasLoops) {
          ASSERT_EQ(engine.ComputeLoops(), 0);
        }
        VKMRawCollint nodes;
        ASSERT_EQ(engine.GetFreeEdges(nodes), 0);
        std::set<CellNetwork::Key> found;
        for (const int node : nodes) found.insert(keyOf(node));
        EXPECT_EQ(found, expected);
        // The set hides a node listed twice; the count does not.
        EXPECT_EQ(nodes.Size(), static_cast<int>(expected.size()));
      }
    }
  }
}

/// The sphere of radius 60 from its pole down to 30 degrees below its equator, along four meridians
/// and four parallels: its border holds three quarters of the sphere's curvature, and turns by
/// half a turn.
CellNetwork SphereDownToMinus30() {
  const double latitudes[] = {60, 20, -10, -30};
  const auto at = [](double longitude, double latitude) {
    const double east = longitude * VKMDegreeToRadian;
    const double north = latitude * VKMDegreeToRadian;
    return VKMMathPoint(60 * std::cos(north) * std::cos(east),
                        60 * std::cos(north) * std::sin(east), 60 * std::sin(north));
  };
  CellNetwork network{
      "sphere down to -30",
      [=](const CellNetwork::Key& key) { return at(90 * key[0], latitudes[key[1]]); },
      {},
      {},
      {}};
  network.along = [=](const CellNetwork::Key& from, const CellNetwork::Key& to, double share) {
    // From meridian 0 to 3 the difference is 3, taken as -1: from 0 to -90 degrees. Along a
    // meridian it is 0 and the latitude alone changes.
    const double step = (to[0] - from[0] + 4) % 4 == 3 ? -1 : (to[0] - from[0] + 4) % 4;
    return at(90 * (from[0] + share * step),
              latitudes[from[1]] + share * (latitudes[to[1]] - latitudes[from[1]]));
  };
  const auto key = [](int around, int down) { return CellNetwork::Key{around % 4, down, 0}; };
  // The cap over the pole, bounded by the parallel at 60 degrees; the pole is no node.
  network.cells.push_back({key(0, 0), key(1, 0), key(2, 0), key(3, 0)});
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      network.cells.push_back({key(i, j), key(i, j + 1), key(i + 1, j + 1), key(i + 1, j)});
    }
  }
  return network;
}

TEST(FreeEdges, AreNotToldWhereTheNetworkLeavesThemOpen) {
  // A band of twelve by two cells with a half twist: its normals join into no one side.
  constexpr int kAround = 12;
  const auto place = [](const CellNetwork::Key& key) {
    const double angle = VKM2PI * key[0] / kAround;
    const double across = 15.0 * (key[1] - 1);
    const double radius = 60 + across * std::cos(angle / 2);
    return VKMMathPoint(radius * std::cos(angle), radius * std::sin(angle),
                        across * std::sin(angle / 2));
  };
  CellNetwork band{"one-sided band", place, {}, {}, {}};
  // After a whole turn angle / 2 is 180 degrees, whose cosine is -1, so row j arrives where row 2
  // - j began. Joining them by key closes the band.
  const auto key = [](int i, int j) {
    return i == kAround ? CellNetwork::Key{0, 2 - j, 0} : CellNetwork::Key{i, j, 0};
  };
  for (int i = 0; i < kAround; ++i) {
    for (int j = 0; j < 2; ++j) {
      band.cells.push_back({key(i, j), key(i + 1, j), key(i + 1, j + 1), key(i, j + 1)});
    }
  }
  // Without a scan, the normals at the rims of a tube and at the corners of a box come from their
  // edges alone, which leave them as from the tip of a cone: the edges of an open tube are those
  // of a closed can, and those of a box could bound it with or without any of its faces.
  const auto tube = [](int i, int j) {
    const double angle = VKM2PI * i / 8;
    return VKMMathPoint(40 * std::cos(angle), 40 * std::sin(angle), 30 * j);
  };
  const CellNetwork cases[] = {
      band,
      GridCells(
          "tube without a scan", 3, [](int, int) { return true; }, tube, 8),
      SplitCube(),
      SphereDownToMinus30(),
  };
  for (const CellNetwork& network : cases) {
    SCOPED_TRACE(network.name);
    const ScopedFactory factory;
    VKMListPtrVKMEdge lines;
    for (const auto& [side, count] : network.SideCounts()) {
      lines.Append(network.DrawSide(factory, side.first, side.second,
                                    [](const VKMMathPoint& point) { return kSkewMotion * point; }));
    }
    VKMBvqBaseNetworkAlgo engine(factory, 0.2);
    VKMRawCollint numbers;
    engine.AddEdge(lines, {}, numbers);
    ASSERT_EQ(engine.ComputeNoeud(), 0);
    VKMRawCollint nodes;
    // Status 1 with an empty list says that the border is not known, unlike 0 with an empty list
    // for the scanned box above, which has none.
    EXPECT_EQ(engine.GetFreeEdges(nodes), 1);
    EXPECT_TRUE(nodes.IsEmpty());
  }
}

TEST(FreeEdges, OfFewEdgesAreThoseOfAtMostThree) {
  const ScopedFactory factory;
  // Of the 16 nodes, 4 have two edges, 8 have three and the 4 inner ones have four, which leaves
  // 12 with fewer than four.
  const CellNetwork grid = GridCells(
      "grid", 3, [](int, int) { return true; },
      [](int i, int j) { return kSkewMotion * VKMMathPoint(30 * i, 30 * j, 0); });
  VKMListPtrVKMEdge lines;
  for (const auto& [side, count] : grid.SideCounts()) {
    lines.Append(MakeLineEdge(factory, grid.place(side.first), grid.place(side.second)));
  }
  VKMBvqBaseNetworkAlgo engine(factory, 0.2);
  VKMRawCollint numbers;
  engine.AddEdge(lines, {}, numbers);
  ASSERT_EQ(engine.ComputeNoeud(), 0);
  const ScopedEnvironment filter("CURVE_NETWORK_FILTER_MODE", "2");
  VKMRawCollint nodes, edges, signs;
  engine.GetFreeEdges(nodes);
  EXPECT_EQ(nodes.Size(), 12);
  for (const int node : nodes) EXPECT_LT(engine.GetEdgeListePourUnNoeud(node, edges, signs), 4);
}

TEST_F(LoopFilling, FreeNodesThatForkAreNoBorder) {
  ASSERT_EQ(Load(engine), 0);
  // None of the six nodes has more than three edges, so this mode takes them as free. The shared
  // edge joins nodes 2 and 5, each of which then has three free neighbours, and no single chain
  // can pass through.
  const ScopedEnvironment filter("CURVE_NETWORK_FILTER_MODE", "2");
  const CapturedOutput output;
  VKMRawCollint nodes;
  EXPECT_EQ(engine.GetFreeEdges(nodes), 1);
  EXPECT_TRUE(nodes.IsEmpty());
  EXPECT_EQ(output.Text(), "Fourche dans le chainage des noeuds de bords libres\n");
}

TEST_F(LoopFilling, FreeEdgesAreNotToldWithANormalThatIsNoNumber) {
  // The x of the normal at node 2, as each node has three numbers, counted from 1. Load still
  // returns 0, so the value first shows in the search for the border.
  normals[4] = std::numeric_limits<double>::quiet_NaN();
  ASSERT_EQ(Load(engine), 0);
  VKMRawCollint nodes;
  EXPECT_EQ(engine.GetFreeEdges(nodes), 1);
  EXPECT_TRUE(nodes.IsEmpty());
}

}  // namespace
}  // namespace vkm::test
