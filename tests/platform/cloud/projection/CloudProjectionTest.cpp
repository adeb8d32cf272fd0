/*
 * Checks the projection engine on triangle meshes, scans and clouds against independently computed
 * answers. A handle wraps plain arrays as a target, Load hands the targets to the engine, Run
 * projects one query, and the accessors read the hit that this Run left behind. Mode, direction
 * and parameters stay in the engine between runs, so a test sets them before the Run they matter
 * to. Most shapes are put through one skew motion, and queries and expected points have to go
 * through the same motion to match them. The last tests go through the operator built for poly
 * surfaces and through the projection on a single triangle.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/cloud/projection/PolyMeshHandle.h"
#include "platform/cloud/projection/VKMCldProjectionOnTriangle.h"
#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/cloud/projection/VKMPolyProjectionOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Engine = VKMCloudProjection;

// A mesh target whose triangles can be withheld by number while the mesh itself stays unchanged.
class MeshHandle : public PolyMeshHandle {
public:
  // Nothing here keeps what MakePolyMesh returns, so every later use of Mesh() relies on the base
  // class holding the mesh.
  explicit MeshHandle(const IndexedMesh& arrays) : PolyMeshHandle(*MakePolyMesh(arrays)) {}
  bool IsTriangleUsable(int triangle) const override {
    return PolyMeshHandle::IsTriangleUsable(triangle) && !hidden.contains(triangle);
  }

  // Triangle numbers count from one. Fill the set before Load, as the grid test does.
  std::set<int> hidden;
};

/// The points of a mesh without triangles, as another kind of target.
class PointsHandle : public MeshHandle {
public:
  // With kOther the handle answers no to mesh, scan and cloud alike, which makes it a target the
  // engine has to pass over.
  enum Shape { kScan, kCloud, kOther };

  // The points are moved here, so tests write them in plain coordinates and apply kSkewMotion to
  // their queries only.
  PointsHandle(Shape shape, std::vector<VKMMathPoint> points)
      : MeshHandle({Moved(std::move(points)), {}}), _shape(shape) {}
  bool IsMesh() const override { return false; }
  bool IsScan() const override { return _shape == kScan; }
  bool IsCloud() const override { return _shape == kCloud; }

private:
  Shape _shape;
};

bool Load(Engine& engine, std::vector<Engine::T_Mesh*> targets) {
  return engine.LoadTargets(targets, true);
}

/// The point that the element number, the index, the kind and the weights of a hit describe.
void ExpectConsistent(const Engine::Hit& hit) {
  const auto corners = hit.target->GetTrianglePoints(hit.element).value();
  VKMMathVector sum;
  for (int corner = 0; corner < 3; ++corner) {
    sum += hit.weights[corner] * corners[corner].AsVector();
    // An inside hit uses all three corners, a vertex hit only the corner at index, and an edge hit
    // that corner and the next one. For an edge hit with index 2 these are corners 2 and 0, hence
    // the modulo.
    const bool counts = hit.kind == Engine::kInside || corner == hit.index ||
                        (hit.kind == Engine::kEdge && corner == (hit.index + 1) % 3);
    // A corner that takes no part must not keep even a tiny positive rounding residue, so there is
    // no tolerance here.
    EXPECT_EQ(hit.weights[corner] > 0, counts);
  }
  EXPECT_TRUE(Near(hit.point, VKMMathPoint(sum), 1e-12));
}

TEST(CloudProjection, GivesTheNearestPointAndTheNormalOfItsElement) {
  // A torus has no border, so every query must come out as orthogonal, whether it lies inside or
  // outside the tube.
  const IndexedMesh torus = Moved(TorusMesh(5, 2, 9, 5), kSkewMotion);
  MeshHandle handle(torus);
  const TriangleStore& store = handle.Mesh().Store();
  Engine engine;
  engine.SetParameters(true, false, 1e-3, 0.2);
  engine.SetProjectionMode(7);
  // The expected distance below is that of the nearest point, so in mode 7 this direction must
  // have no influence on the result.
  engine.SetProjectionDirection(0, 0, 1);
  ASSERT_TRUE(Load(engine, {&handle}));

  Random random;
  std::set<int> kinds;
  for (int trial = 0; trial < 500; ++trial) {
    const VKMMathPoint query = kSkewMotion * random.Point(9);
    ASSERT_TRUE(engine.Run(query));
    VKMMathPoint point;
    EXPECT_EQ(engine.GetResult(point), Engine::kOrthogonal);
    EXPECT_NEAR(point.DistanceTo(query), DistanceToMesh(torus, query), 1e-12);
    ExpectConsistent(engine.GetHit());

    int index = -1, triangle = -1, kind = -1;
    Engine::T_Mesh* target = nullptr;
    engine.GetInfos(index, triangle, target, kind);
    kinds.insert(kind);
    const TriangleCorners corners = store.Corners(triangle);
    const int start = corners[index];
    VKMMathVector normal;
    ASSERT_TRUE(engine.GetNormal(normal));
    if (kind == Engine::kVertex) {
      EXPECT_TRUE(Near(normal, store.VertexNormal(start)));
      // Several triangles share the vertex, and the hit must name the first one in the store's
      // list, so that the answer does not depend on the search order.
      EXPECT_EQ(triangle, store.TrianglesAround(start).front());
    } else if (kind == Engine::kEdge) {
      EXPECT_TRUE(Near(normal, store.EdgeNormal(start, corners[(index + 1) % 3])));
      // Neighbours()[index] is the triangle across the edge that starts at corner index. Of the
      // two triangles at an edge the hit names the one with the lower number.
      EXPECT_LT(triangle, store.Neighbours(triangle)[index]);
    } else {
      EXPECT_TRUE(Near(normal, store.TriangleNormal(triangle)));
    }
  }
  // Makes sure that the random queries reached vertices, edges and interiors; otherwise a branch
  // above could go unchecked without a failure.
  EXPECT_EQ(kinds, (std::set{2, 3, 4}));
}

TEST(CloudProjection, OnlyAnOverhangOfTheBorderIsNotOrthogonal) {
  // Stored as floats, with a hidden cell at (1..2, 1..2) and a collapsed triangle on an inner edge.
  IndexedMesh grid = Moved(GridMesh(4, 4), kSkewMotion);
  // Rounding to float moves the vertices a little out of the plane and off the border lines.
  // Queries straight above an edge or corner must still count as orthogonal, even from a height of
  // 200, while an overhang of 0.001 at height 1 must not.
  for (VKMMathPoint& point : grid.points) point = VKMMathPointf(point);
  // The arrays count from zero with five points to a row, so 18 is the point (3, 3) and 13 is (3,
  // 2). Two equal corners leave the triangle without area or normal.
  grid.triangles.insert(grid.triangles.begin(), {18, 18, 13});
  MeshHandle handle(grid);
  // The cell is number 5 of the grid counted from zero, which gives triangles 11 and 12 counted
  // from one. The triangle inserted in front shifts them to 12 and 13.
  handle.hidden = {12, 13};
  Engine engine;
  ASSERT_TRUE(Load(engine, {&handle}));

  const struct {
    const char* name;
    VKMMathPoint query;
    Engine::Position position;
  } cases[] = {
      {"beyond an edge", {2.5, -0.001, 1}, Engine::kNotOrthogonal},
      {"beyond a vertex", {2, -1, 0}, Engine::kNotOrthogonal},
      {"beyond a corner", {5, 5, -1}, Engine::kNotOrthogonal},
      {"over the hidden cell", {1.5, 1.2, 1}, Engine::kNotOrthogonal},
      {"on an edge", {2.5, 0, 0}, Engine::kOrthogonal},
      {"high above an edge", {0, 2.5, 200}, Engine::kOrthogonal},
      {"below a corner", {4, 4, -3}, Engine::kOrthogonal},
      {"above the collapsed triangle", {3, 2.5, 1}, Engine::kOrthogonal},
      {"above its vertex", {3, 3, 1}, Engine::kOrthogonal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.Run(kSkewMotion * c.query));
    EXPECT_EQ(engine.GetHit().position, c.position);
    // The grid is flat, so border, corner and collapsed triangle must all give the plane's normal;
    // 1e-5 leaves room for the float rounding.
    EXPECT_TRUE(Near(engine.GetHit().normal, kSkewMotion * VKMMathVector(0, 0, 1), 1e-5));
  }
}

TEST(CloudProjection, SearchesTheWholeLineAndNeverSnaps) {
  // Two parallel sheets at heights 0 and 4, so that a line through both has one hit behind the
  // query and another ahead.
  MeshHandle sheets(
      Moved(Joined(GridMesh(3, 3), Moved(GridMesh(3, 3), VKMMathVector(0, 0, 4))), kSkewMotion));
  Engine engine;
  engine.SetParameters(false, true, 0.5, 0.0);
  ASSERT_TRUE(Load(engine, {&sheets}));
  // In the first case the line from (1.2, 1.1, 1) along (0.1, 0, 1) meets the lower sheet one step
  // back at (1.1, 1.1, 0) and the upper one three steps ahead, so the hit behind wins. The length
  // of the direction must not matter, be it 1e-30 or 5. A zero direction gives the nearest point
  // instead, while values that are not finite give no hit.
  const struct {
    const char* name;
    VKMMathPoint query;
    VKMMathVector direction;
    std::optional<VKMMathPoint> hit;
  } cases[] = {
      {"nearer behind", {1.2, 1.1, 1}, {0.1, 0, 1}, {{1.1, 1.1, 0}}},
      {"nearer ahead", {1.2, 1.1, 3}, {0, 0, 1e-30}, {{1.2, 1.1, 4}}},
      {"border vertex from afar", {3, 3, 1e4}, {0, 0, 5}, {{3, 3, 4}}},
      {"just past the border", {3.000001, 1, 1}, {0, 0, 1}, {}},
      {"no direction", {1.5, 1.2, 1}, {0, 0, 0}, {{1.5, 1.2, 0}}},
      {"bad direction", {1.5, 1.2, 1}, {NAN, 0, 1}, {}},
      {"bad point", {INFINITY, 1, 1}, {0, 0, 1}, {}},
  };
  // Both modes must give the same answers for every case.
  for (const int mode : {1, 2}) {
    engine.SetProjectionMode(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      engine.SetProjectionDirection(kSkewMotion * c.direction);
      ASSERT_EQ(engine.Run(kSkewMotion * c.query), c.hit.has_value());
      const Engine::Hit& hit = engine.GetHit();
      EXPECT_EQ(hit.position, c.hit ? Engine::kOrthogonal : Engine::kNoProjection);
      if (c.hit) {
        EXPECT_TRUE(Near(hit.point, kSkewMotion * *c.hit));
        ExpectConsistent(hit);
      } else {
        // A failed Run has to clear the hit, or callers would read the one from the run before.
        EXPECT_TRUE(!hit.target && hit.kind == 0 && hit.element == 0 && hit.normal.IsZero());
      }
    }
  }
}

TEST(CloudProjection, HitsTheSegmentsOfScansAndThePointsOfClouds) {
  PointsHandle scan(PointsHandle::kScan, {{0, 0, 0},
                                          {4, 0, 0},
                                          {4, 4, 0},
                                          {6, 4, 0},
                                          {8, 4, 0},
                                          {9, 4, 0},
                                          {12, 4, 0},
                                          {14, 4, 0},
                                          {14, 4, 0}});
  // Vertex numbers count from one, so this and the next line take out (6, 4, 0) and (9, 4, 0). The
  // scan must not bridge the gaps: (8, 4, 0) is left without a segment on either side.
  scan.Mesh().RemoveVertex(4);
  scan.Mesh().RemoveVertex(6);
  PointsHandle dot(PointsHandle::kScan, {{0, 20, 0}});
  // The third point repeats the first point of the scan. At equal distance the target loaded
  // earlier has to win, which here is the scan.
  PointsHandle cloud(PointsHandle::kCloud, {{0, 0, 20}, {9, 0, 20}, {0, 0, 0}});
  // This point coincides with the first query and would win at distance zero if its target were
  // not passed over.
  PointsHandle ignored(PointsHandle::kOther, {{1, -1, 0}});
  Engine engine;
  ASSERT_TRUE(Load(engine, {&ignored, nullptr, &scan, &dot, &cloud}));
  // For the first case the foot is (1, 0, 0) on a segment of length 4, so the weight of its
  // starting point is 0.75. Position 1 is expected beyond the ends of a scan and 2 elsewhere; a
  // point beside a hole is not an end.
  const struct {
    const char* name;
    VKMMathPoint query;
    const Engine::T_Mesh* target;
    int kind, element, position;
    double weight;
  } cases[] = {
      {"segment", {1, -1, 0}, &scan, 3, 1, 2, 0.75},
      {"first point, also in the cloud", {-1, 0, 0}, &scan, 2, 1, 1, 1},
      {"inner point", {5, -1, 0}, &scan, 2, 2, 2, 1},
      {"next to a hole", {5.5, 4.5, 0}, &scan, 2, 3, 2, 1},
      {"between holes", {9, 4, 0}, &scan, 2, 5, 2, 1},
      {"repeated last point", {15, 4, 0}, &scan, 2, 8, 1, 1},
      {"scan of one point", {1, 19, 0}, &dot, 2, 1, 1, 1},
      {"cloud", {5, 0, 20}, &cloud, 2, 2, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.Run(kSkewMotion * c.query));
    const Engine::Hit& hit = engine.GetHit();
    EXPECT_EQ(hit.target, c.target);
    EXPECT_EQ((std::array<int, 4>{hit.kind, hit.element, hit.position, hit.index}),
              (std::array{c.kind, c.element, c.position, 0}));
    EXPECT_NEAR(hit.weights[0], c.weight, 1e-12);
    VKMMathVector normal;
    // Scans and clouds have no triangles to take a normal from.
    EXPECT_FALSE(engine.GetNormal(normal));
  }

  engine.SetProjectionMode(1);
  engine.SetProjectionDirection(kSkewMotion * VKMMathVector(0, 0, 1));
  // The line through this point passes the first segment at a distance of 0.3. It misses at first
  // and hits once the third parameter is 0.4, without a new load.
  const VKMMathPoint above = kSkewMotion * VKMMathPoint(2, 0.3, 50);
  EXPECT_FALSE(engine.Run(above));
  engine.SetParameters(false, true, 0.4, 0.0);
  ASSERT_TRUE(engine.Run(above));
  EXPECT_TRUE(Near(engine.GetHit().point, kSkewMotion * VKMMathPoint(2, 0, 0)));
}

TEST(CloudProjection, ALoadDropsAllThatCameBefore) {
  MeshHandle grid(GridMesh(1, 1));
  MeshHandle empty({});
  Engine engine;
  EXPECT_FALSE(engine.Run({0, 0, 0}));
  EXPECT_FALSE(engine.AddTriangle(&grid, 1));
  // Covers both an empty list and a mesh without triangles. Each pass loads and runs the grid
  // again first, so that there is an earlier result to drop.
  for (const std::vector<Engine::T_Mesh*>& nothing : {std::vector<Engine::T_Mesh*>{}, {&empty}}) {
    ASSERT_TRUE(Load(engine, {&grid}) && engine.Run({0, 0, 0}));
    EXPECT_FALSE(Load(engine, nothing));
    VKMMathPoint point;
    EXPECT_EQ(engine.GetResult(point), Engine::kNoProjection);
    EXPECT_FALSE(engine.Run({0, 0, 0}));
    // After the failed load the grid is no longer a target, so edits to it are refused.
    EXPECT_FALSE(engine.RemoveTriangle(&grid, 1));
  }
}

TEST(CloudProjection, FollowsEditsLikeAFreshLoad) {
  // The second mesh coincides with the first, so that ties show the order of the targets.
  const IndexedMesh cap = Moved(SphereCapMesh(5, 1.2, 8, 2), kSkewMotion);
  MeshHandle edited(cap);
  MeshHandle twin(cap);
  VKMIPolyMesh& mesh = edited.Mesh();
  Engine engine;
  ASSERT_TRUE(Load(engine, {&edited, &twin}));
  EXPECT_FALSE(engine.RemoveTriangle(&edited, mesh.GetMaxTriangleNumber() + 1));
  EXPECT_FALSE(engine.AddTriangle(&edited, mesh.GetMaxTriangleNumber() + 1));

  Random random;
  for (int edit = 0; edit < 150; ++edit) {
    const int triangle = mesh.GetTriangles()[random.Integer(0, mesh.GetNbTriangles() - 1)];
    const TriangleCorners corners = mesh.GetTriangleVertices(triangle);
    // Read before the edit, since the triangle may be gone by the time the queries below aim at
    // this place.
    const auto [a, b, c] = mesh.Store().CornerPositions(triangle);
    if (edit % 3 == 0) {
      const std::vector<int> pair = mesh.GetBarTriangles(corners[0], corners[1]);
      // The flip keeps the triangle numbers but changes their corners, so the engine must let go
      // of both triangles before it and take them up again after it.
      for (const int flipped : pair) ASSERT_TRUE(engine.RemoveTriangle(&edited, flipped));
      mesh.Store().FlipEdge(corners[0], corners[1]);
      for (const int flipped : pair) ASSERT_TRUE(engine.AddTriangle(&edited, flipped));
    } else {
      // The engine hears of only every other removal, and skips the others by itself.
      mesh.RemoveTriangle(triangle);
      // The triangle has already left the mesh at this point, and the engine must still be able to
      // remove it.
      ASSERT_TRUE(edit % 2 == 0 || engine.RemoveTriangle(&edited, triangle));
      const int apex = mesh.AddVertex(Centroid(a, b, c) + random.Vector(0.2));
      // Each removed triangle is replaced by a fan around the new apex. Every tenth edit that
      // comes here leaves out the first side, which opens a hole with new border edges.
      for (int side = edit % 10 == 0 ? 1 : 0; side < 3; ++side) {
        const int added = mesh.AddTriangle(corners[side], corners[(side + 1) % 3], apex);
        ASSERT_TRUE(engine.AddTriangle(&edited, added));
      }
    }

    Engine fresh;
    ASSERT_TRUE(Load(fresh, {&edited, &twin}));
    for (const VKMMathPoint& query : {a, Centroid(a, b, c), b + random.Vector(2)}) {
      ASSERT_TRUE(engine.Run(query) && fresh.Run(query));
      const Engine::Hit& hit = engine.GetHit();
      const Engine::Hit& expected = fresh.GetHit();
      // Compared exactly: with a coinciding twin, a tie resolved in another order would show up as
      // a different target or element.
      ASSERT_EQ(std::tie(hit.target, hit.element, hit.point, hit.position),
                std::tie(expected.target, expected.element, expected.point, expected.position));
      EXPECT_TRUE(Near(hit.normal, expected.normal));
    }
  }
}

TEST(CloudProjection, AveragesNormalsAcrossANonManifoldVertex) {
  // The triangles share only the origin, with normals (0, 0, 1) and (1, 0, 0). Their angles there
  // are 90 and 45 degrees, so weighting by angle gives (1, 0, 2), whereas their equal areas would
  // give (1, 0, 1).
  MeshHandle bowTie(
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, -1}}, {{0, 1, 2}, {0, 3, 4}}});
  Engine engine;
  ASSERT_TRUE(Load(engine, {&bowTie}) && engine.Run({-1, -1, 1}));
  EXPECT_TRUE(Near(engine.GetHit().normal, VKMMathVector(1, 0, 2).Normalized()));
}

TEST(PolyProjectionOper, KeepsItsMeshesAndGivesTheirOrientedNormal) {
  const auto oper = VKMPolyProjectionOper::NewOperator();
  VKMListPtrVKMIPolySurface surfaces;
  // The null entry stays in the list for the later loads, which must skip it; alone it is nothing
  // to load.
  surfaces.Append(nullptr);
  EXPECT_FALSE(oper->LoadTargets(surfaces));
  {
    // The local hold on the mesh ends with this block, yet the load after it uses the mesh again,
    // so the mesh has to be kept alive from the first load through the second.
    const auto mesh = MakePolyMesh({{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}},
                                    {{0, 1, 2}, {1, 2, 3}}});  // the second is wound backwards
    surfaces.Append(&*mesh);
    ASSERT_TRUE(oper->LoadTargets(surfaces));
  }
  ASSERT_TRUE(oper->LoadTargets(surfaces));
  ASSERT_TRUE(oper->Run({3, 1, 1}));

  VKMMathPoint point;
  VKMMathVector normal;
  int corner = 0, triangle = 0, kind = 0;
  ASSERT_TRUE(oper->GetResult(point) && oper->GetNormal(normal));
  oper->GetInfos(corner, triangle, kind);
  EXPECT_TRUE(Near(point, {2, 1, 0}));
  EXPECT_TRUE(Near(normal, {0, 0, 1}));
  // The nearest point (2, 1, 0) lies on an edge of the second triangle, which as given runs from
  // corner 2 back to corner 0. The normal still points up, in agreement with the first triangle.
  EXPECT_EQ((std::array{corner, triangle, kind}), (std::array{2, 2, 3}));
}

TEST(ProjectionOnTriangle, GivesTheWeightsInCornerOrder) {
  const VKMCldProjectionOnTriangle triangle({1, 1, 0}, {5, 1, 0}, {1, 9, 0});
  VKMMathPoint point;
  std::array<double, 3> weights;
  ASSERT_TRUE(triangle.Project({2, 2, 7}, point, weights));
  EXPECT_EQ(point, VKMMathPoint(2, 2, 0));
  // The foot (2, 2, 0) is 1/4 of the way along the first side and 1/8 along the other, which
  // leaves 0.625 for the first corner. All of these are exact in binary, so no tolerance is
  // needed.
  EXPECT_EQ(weights, (std::array{0.625, 0.25, 0.125}));
  EXPECT_FALSE(triangle.Project({NAN, 2, 7}, point, weights));
}

}  // namespace
}  // namespace vkm::test
