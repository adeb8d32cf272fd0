/*
 * Runs the boolean of two closed triangle meshes and checks the outcome by volume, free edges and
 * winding. Operands start as plain point and triangle arrays, become mesh objects in Combined, and
 * the result is read back from the first operand, which the operation overwrites. Expected volumes
 * come from inclusion and exclusion, so a union can be checked against known box sizes or against
 * the measured intersection. Further cases cover refused operands, mixed winding, moved copies and
 * edits made after the run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/meshops/boolean/VKMPolyBooleanOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// The tests expect codes 0 and 1 to give the union, 2 the intersection, and 3 to be refused. An
// empty optional means that the run failed, after a check that the first mesh kept its triangles
// and its number of points. A result without volume is still a success and comes back as a value.
std::optional<IndexedMesh> Combined(const IndexedMesh& first, const IndexedMesh& second, int code) {
  const auto firstMesh = MakePolyMesh(first);
  const auto secondMesh = MakePolyMesh(second);
  VKMPolyBooleanOper oper;
  oper.SetFirstOperand(*firstMesh);
  oper.SetSecondOperand(*secondMesh);
  oper.SetBooleanOperation(code);
  if (SUCCEEDED(oper.Run())) return ArraysOf(*firstMesh);
  EXPECT_EQ(ArraysOf(*firstMesh).triangles, first.triangles);
  EXPECT_EQ(firstMesh->GetNbVertices(), std::ssize(first.points));
  return std::nullopt;
}

// A failed ASSERT_TRUE leaves only this helper, which keeps the lines below from reading an empty
// optional; the calling test goes on.
void ExpectSolid(const std::optional<IndexedMesh>& mesh, double volume) {
  ASSERT_TRUE(mesh);
  EXPECT_EQ(FreeEdgeCount(*mesh), 0);
  EXPECT_TRUE(IsConsistentlyWound(*mesh));
  EXPECT_NEAR(Volume(*mesh), volume, 1e-9);
}

// Tilted, the coplanar faces become ones that cross at angles of rounding size.
TEST(PolyBoolean, BoxesInEveryContactGiveTheirVolumes) {
  const struct {
    const char* name;
    VKMMathPoint low, high;
    // The volume shared with the box from 0 to 2. "through" is 0.5 by 0.5 across and spans the
    // full height of 2, so it shares 0.5 * 0.5 * 2 = 0.5.
    double common;
  } cases[] = {
      {"corner", {1, 1, 1}, {4, 4, 4}, 1},
      {"shifted", {1, 0, 0}, {3, 2, 2}, 4},
      {"equal", {0, 0, 0}, {2, 2, 2}, 8},
      {"face to face", {2, 0.5, 0.5}, {3, 1, 3}, 0},
      {"inside", {0.5, 0.5, 0.5}, {1, 1, 1}, 0.125},
      {"around", {-1, -1, -1}, {3, 3, 3}, 8},
      {"apart", {5, 5, 5}, {6, 6, 6}, 0},
      {"in a corner", {0, 0, 0}, {1, 1, 1}, 1},
      {"through", {0.5, 0.5, -1}, {1, 1, 3}, 0.5},
  };
  for (const auto& c : cases) {
    for (const auto& motion : {VKMMathTransformation(), kSkewMotion}) {
      SCOPED_TRACE(c.name);
      const IndexedMesh first = Moved(BoxMesh({0, 0, 0}, {2, 2, 2}, 2), motion);
      const IndexedMesh second = Moved(BoxMesh(c.low, c.high, 3), motion);
      // For "shifted" this is 8 + 8 - 4 = 12.
      ExpectSolid(Combined(first, second, 0), 8 + Volume(second) - c.common);
      ExpectSolid(Combined(first, second, 2), c.common);
      // Turned over, the second box stands for the space outside it, so the intersection becomes a
      // difference: 8 - 0.125 = 7.875 for "inside", and 0 for "equal", where the run must still
      // succeed.
      ExpectSolid(Combined(first, TurnedOver(second), 2), 8 - c.common);
    }
  }
}

TEST(PolyBoolean, CurvedSolidsAddUpAndKeepTheFirstVertices) {
  const IndexedMesh torus = TorusMesh(10, 3);
  for (const IndexedMesh& other : {SphereMesh(10), Moved(IcosphereMesh(9), kSkewMotion)}) {
    const auto common = Combined(torus, other, 2);
    ASSERT_TRUE(common);
    // Guards the sum below: if the solids did not overlap, it would hold without any cutting.
    EXPECT_GT(Volume(*common), 1);
    // The comparison is exact and starts at the first point, so the result may append points but
    // must not move or renumber those of the torus.
    EXPECT_TRUE(std::equal(torus.points.begin(), torus.points.end(), common->points.begin()));
    ExpectSolid(Combined(torus, other, 1), Volume(torus) + Volume(other) - Volume(*common));
  }
}

TEST(PolyBoolean, RefusesWhatHasNoAnswerAndChangesNothing) {
  const IndexedMesh cube = BoxMesh({-1, -1, -1}, {2, 2, 2});
  // Applies one edit to a fresh tetrahedron, so that a case differs from a valid operand by a
  // single defect. Repeating a triangle, for instance, puts a third triangle on each of its edges.
  const auto edited = [](auto edit) {
    IndexedMesh mesh = TetrahedronMesh(5);
    edit(mesh);
    return mesh;
  };
  const std::pair<const char*, IndexedMesh> tools[] = {
      {"empty", {}},
      {"non-manifold", edited([](auto& m) { m.triangles.push_back(m.triangles[0]); })},
      {"pinched", Welded(Joined(TetrahedronMesh(5), BoxMesh({-3, -3, -3}, {0, 0, 0})))},
      {"not orientable", MoebiusMesh(3, 2)},
      {"not finite", edited([](auto& m) { m.points[1].x = NAN; })},
      {"crosses itself", Joined(TetrahedronMesh(5), BoxMesh({1, 1, -0.5}, {3, 3, 1}))},
      {"stops half-way", GridMesh(4, 4)},
      {"open and apart", Moved(GridMesh(1, 1), VKMMathVector(0, 0, 9))},
  };
  for (const auto& [name, tool] : tools) EXPECT_FALSE(Combined(cube, tool, 1)) << name;
  // The operand is valid here, so the refusal must come from the code.
  EXPECT_FALSE(Combined(cube, TetrahedronMesh(5), 3));
}

TEST(PolyBoolean, OrientsShuffledOperandsFirst) {
  // Reverses triangles 0, 3, 6 and so on, which leaves neighbours that disagree; TurnedOver, in
  // contrast, keeps them in agreement.
  const auto shuffled = [](IndexedMesh mesh) {
    for (std::size_t triangle = 0; triangle < mesh.triangles.size(); triangle += 3) {
      mesh.triangles[triangle] = Reversed(mesh.triangles[triangle]);
    }
    return mesh;
  };
  const IndexedMesh cube = Moved(BoxMesh({-1, -1, -1}, {2, 2, 2}), kSkewMotion);
  const IndexedMesh corner = Moved(BoxMesh({1, 1, 1}, {3, 3, 3}), kSkewMotion);
  ExpectSolid(Combined(shuffled(cube), corner, 1), 27 + 8 - 1);
  ExpectSolid(Combined(cube, shuffled(corner), 2), 1);
  // Turned inside out as well, a shuffled closed operand still counts as a solid.
  ExpectSolid(Combined(TurnedOver(shuffled(cube)), shuffled(TurnedOver(corner)), 1), 27 + 8 - 1);
}

// A copy of mixed winding is oriented outwards, and every other copy is outward as given.
TEST(PolyBoolean, EveryCopyOfAnOutwardSolidGivesTheSameVolumes) {
  const IndexedMesh cube = Moved(BoxMesh({-1, -1, -1}, {2, 2, 2}, 2), kSkewMotion);
  const IndexedMesh corner = Moved(BoxMesh({1, 1, 1}, {3, 3, 3}), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(cube)) {
    SCOPED_TRACE(variant.name);
    const IndexedMesh other = Moved(corner, variant.motion);
    // Taking the result back through the inverse undoes the scale of the copy as well, so one
    // expected volume serves all copies.
    const VKMMathTransformation back = *variant.motion.Inverse();
    for (const auto& [code, volume] : {std::pair(1, 27.0 + 8 - 1), std::pair(2, 1.0)}) {
      // Union and intersection do not depend on the order of the operands, so both orders share
      // the expected volume although a different mesh is overwritten.
      for (const bool isSwapped : {false, true}) {
        const auto result =
            isSwapped ? Combined(other, variant.mesh, code) : Combined(variant.mesh, other, code);
        ASSERT_TRUE(result);
        EXPECT_NEAR(Volume(Moved(*result, back)), volume, 1e-6 * volume);
      }
    }
  }
}

// The result's winding flags are kept frozen while it is written; afterwards they must follow
// edits again, so that the oriented corners still bound the solid.
TEST(PolyBoolean, LeavesWindingFlagsThatFollowLaterEdits) {
  const auto first = MakePolyMesh(Moved(BoxMesh({0, 0, 0}, {2, 2, 2}), kSkewMotion));
  const auto second = MakePolyMesh(Moved(BoxMesh({1, 1, 1}, {3, 3, 3}), kSkewMotion));
  VKMPolyBooleanOper oper;
  oper.SetFirstOperand(*first);
  oper.SetSecondOperand(*second);
  oper.SetBooleanOperation(VKMPolyBooleanOper::Union);
  ASSERT_TRUE(SUCCEEDED(oper.Run()));

  TriangleStore& store = first->Store();
  const std::vector<int> triangles = store.Triangles();
  // Reversing a stored triangle must also change its flag, so that its oriented corners stay the
  // same.
  for (const int turned : {triangles[triangles.size() / 2], triangles.back()}) {
    ASSERT_TRUE(store.ReverseTriangle(turned));
  }
  double volume = 0;
  // Sums the signed tetrahedra between the origin and each triangle. A flag that missed its edit
  // would give its triangle the wrong sign and spoil the total of 15.
  for (const int triangle : triangles) {
    const auto [a, b, c] = store.OrientedCorners(triangle);
    const VKMMathPoint corner = store.Vertices().VertexPosition(a);
    volume += Dot(TriangleCross(corner, store.Vertices().VertexPosition(b),
                                store.Vertices().VertexPosition(c)),
                  corner.AsVector()) /
              6;
  }
  EXPECT_TRUE(store.IsOriented());
  EXPECT_FALSE(store.OrientationFlag(triangles.back()));
  EXPECT_NEAR(volume, 8 + 8 - 1, 1e-9);
}

}  // namespace
}  // namespace vkm::test
