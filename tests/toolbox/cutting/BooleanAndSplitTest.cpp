/*
 * Cuts triangle meshes in two ways: a boolean of two solids, and a split that keeps the part of a
 * mesh on one side of a tool. Expected volumes and areas follow by hand from boxes, walls and
 * tubes, and many cases are repeated moved, rewound or scaled. Boolean runs on bodies leave the
 * operands as they were and add a result to the factory, while the polyhedral run rewrites its
 * operands' meshes. A split takes its mode before Run and gives its pieces through GetResult.
 */
#include <gtest/gtest.h>

#include "VKMCldTopBooleanOper.h"
#include "VKMCldTopSplitOper.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// With normals towards +x, and wider than the sheet over [0, 10] x [0, 10].
IndexedMesh Wall(double x) {
  // For u and v from 0 to 1 the wall spans y from -2 to 12 and z from -1 to 2, so no cut ends
  // inside the sheet.
  return ParametricMesh(3, 1,
                        [&](double u, double v) { return VKMMathPoint(x, 14 * u - 2, 3 * v - 1); });
}

TEST(MeshBoolean, FlagsChooseTheOperation) {
  for (const auto& motion : {VKMMathTransformation(), kSkewMotion}) {
    const ScopedFactory factory;
    const auto box = [&](const VKMMathPoint& low, const VKMMathPoint& high) {
      return Moved(BoxMesh(low, high), motion);
    };
    const IndexedMesh cube = box({0, 0, 0}, {2, 2, 2});
    const IndexedMesh cornerCube = box({1, 1, 1}, {4, 4, 4});
    VKMCldBody* first = MakeMeshBody(factory, cube);
    VKMCldBody* corner = MakeMeshBody(factory, cornerCube);
    VKMCldBody* shifted = MakeMeshBody(factory, box({1, 0, 0}, {3, 2, 2}));
    VKMCldBody* inner = MakeMeshBody(factory, box({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}));
    // The cube holds 8, the corner cube 27 and their overlap 1. Both flags give the union, 8 + 27
    // - 1 = 34, and neither flag the overlap. keepSecond alone gives first minus second, 8 - 1 =
    // 7, and keepFirst alone second minus first, 27 - 1 = 26. The shifted box shares 4 with the
    // cube and has faces in the same planes: 8 + 8 - 4 = 12. The inner box touches no face and
    // leaves a cavity: 8 - 1 = 7.
    const struct {
      VKMCldBody* second;
      unsigned char keepFirst, keepSecond;
      double volume;
    } cases[] = {{corner, 1, 1, 34}, {corner, 0, 0, 1},   {corner, 0, 1, 7},
                 {corner, 1, 0, 26}, {shifted, 1, 1, 12}, {inner, 0, 1, 7}};
    const int objects = CountObjects(factory);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.volume);
      VKMCldTopBooleanOper oper;
      // The braced list makes both calls before the loop body starts, so the two results exist
      // side by side. Each is removed after its checks, or the object count at the end would not
      // match.
      for (VKMCldBody* result : {oper.Run(first, c.second, c.keepFirst, c.keepSecond),
                                 oper.RunNew(first, c.second, c.keepFirst, c.keepSecond)}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(FreeEdgeCount(ArraysOf(*result)), 0);
        EXPECT_NEAR(Volume(ArraysOf(*result)), c.volume, 1e-4);
        factory->Remove(result, VKMRemoval::WithDependencies);
      }
    }
    // The cases share these operands, so a run that wrote to them would spoil the ones after it.
    EXPECT_EQ(ArraysOf(*first).triangles, cube.triangles);
    EXPECT_EQ(ArraysOf(*first).points, cube.points);
    EXPECT_EQ(ArraysOf(*corner).triangles, cornerCube.triangles);
    EXPECT_EQ(ArraysOf(*corner).points, cornerCube.points);
    EXPECT_EQ(CountObjects(factory), objects);
  }
}

/// The flags read the solid, not its triangles: every copy of the table, as either operand, gives
/// the volumes of a consistently outward copy, scaled with it.
TEST(MeshBoolean, EveryCopyOfASolidGivesTheSameBodies) {
  const IndexedMesh cube = Moved(BoxMesh({0, 0, 0}, {2, 2, 2}, 2), kSkewMotion);
  const IndexedMesh corner = Moved(BoxMesh({1, 1, 1}, {4, 4, 4}), kSkewMotion);
  // Swapping the operands exchanges the two differences, 7 and 26, and leaves the union and the
  // overlap as they are.
  const struct {
    unsigned char keepFirst, keepSecond;
    double volume, swappedVolume;
  } flags[] = {{1, 1, 34, 34}, {0, 0, 1, 1}, {0, 1, 7, 26}, {1, 0, 26, 7}};
  for (const MeshVariant& variant : InvarianceTable(cube)) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldBody* copy = MakeMeshBody(factory, variant.mesh);
    // variant.mesh already stands where its motion puts it, so the other solid needs the same
    // motion to keep the overlap. Taking the result back through the inverse lets one table of
    // volumes serve all copies.
    VKMCldBody* other = MakeMeshBody(factory, Moved(corner, variant.motion));
    const VKMMathTransformation back = *variant.motion.Inverse();
    for (const auto& c : flags) {
      SCOPED_TRACE(testing::Message() << int{c.keepFirst} << int{c.keepSecond});
      for (const bool isSwapped : {false, true}) {
        VKMCldBody* first = isSwapped ? other : copy;
        VKMCldBody* second = isSwapped ? copy : other;
        const double volume = isSwapped ? c.swappedVolume : c.volume;
        for (const bool isNew : {false, true}) {
          VKMCldTopBooleanOper oper;
          VKMCldBody* result = isNew ? oper.RunNew(first, second, c.keepFirst, c.keepSecond)
                                     : oper.Run(first, second, c.keepFirst, c.keepSecond);
          ASSERT_TRUE(result);
          EXPECT_NEAR(Volume(Moved(ArraysOf(*result), back)), volume, 1e-6 * volume);
          factory->Remove(result, VKMRemoval::WithDependencies);
        }
        // In place the result is not turned outwards afterwards: a complement faces in.
        const auto firstMesh =
            MakePolyMesh(isSwapped ? Moved(corner, variant.motion) : variant.mesh);
        const auto secondMesh =
            MakePolyMesh(isSwapped ? variant.mesh : Moved(corner, variant.motion));
        VKMPolyBody firstBody;
        VKMPolyBody secondBody;
        firstBody.MakeFace(firstMesh);
        secondBody.MakeFace(secondMesh);
        ASSERT_TRUE(VKMRef<VKMPolyBody>::Adopt(
            VKMCldTopBooleanOper().Run(&firstBody, &secondBody, c.keepFirst, c.keepSecond)));
        // The result is read from firstMesh, which the run has rewritten. With flags 1 and 0 and
        // no swap it measures -26, where the run on bodies gives 26.
        const double sign = c.keepFirst && c.keepSecond ? 1 : -1;
        EXPECT_NEAR(Volume(Moved(ArraysOf(*firstMesh), back)), sign * volume, 1e-6 * volume);
      }
    }
  }
}

/// A hollow solid keeps its cavity however the cavity's shell is wound.
TEST(MeshBoolean, ACavityStaysACavityInEveryWinding) {
  const ScopedFactory factory;
  const IndexedMesh outer = Moved(BoxMesh({0, 0, 0}, {4, 4, 4}), kSkewMotion);
  const IndexedMesh inner = Moved(BoxMesh({1, 1, 1}, {2, 2, 2}), kSkewMotion);
  // The tool takes the slab from x = 3 to 4, which is 16 of the outer 64, and does not reach the
  // cavity, which ends at x = 2. That leaves 64 - 16 - 1 = 47, where 48 would mean that the cavity
  // was lost.
  VKMCldBody* tool = MakeMeshBody(factory, Moved(BoxMesh({3, -1, -1}, {5, 5, 5}), kSkewMotion));
  for (const IndexedMesh& cavity : {TurnedOver(inner), inner}) {
    for (const bool isOuterTurned : {false, true}) {
      const IndexedMesh hollow = Joined(isOuterTurned ? TurnedOver(outer) : outer, cavity);
      VKMCldBody* result = VKMCldTopBooleanOper().Run(MakeMeshBody(factory, hollow), tool, 0, 1);
      ASSERT_TRUE(result);
      EXPECT_NEAR(Volume(ArraysOf(*result)), 47, 1e-6);
    }
  }
}

/// A scan is open: whatever the flags, the result keeps the winding of its surface, as the closed
/// copy of the same scan shows.
TEST(MeshBoolean, AnOpenFirstOperandKeepsItsWinding) {
  const ScopedFactory factory;
  const IndexedMesh closed = SphereMesh(10, 32, 16);
  const IndexedMesh open = Without(closed, [](const VKMMathPoint& p) { return p.z > 9.5; });
  // The block cuts the bottom of the sphere, far from the hole at the top. The union and the scan
  // minus the block therefore hold the whole hole, and the other two results hold none of it.
  const IndexedMesh block = BoxMesh({-4, -4, -14}, {4, 4, -6});
  VKMCldBody* openScan = MakeMeshBody(factory, Moved(open, kSkewMotion));
  VKMCldBody* closedScan = MakeMeshBody(factory, Moved(closed, kSkewMotion));
  VKMCldBody* tool = MakeMeshBody(factory, Moved(block, kSkewMotion));
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  // About the centre, the hole takes the volume of a thin cone away.
  const auto volumeOf = [&](VKMCldBody* body) { return Volume(Moved(ArraysOf(*body), back)); };
  const struct {
    unsigned char keepFirst, keepSecond;
    bool holdsTheHole;
  } cases[] = {{0, 1, true}, {1, 1, true}, {0, 0, false}, {1, 0, false}};
  for (const auto& [keepFirst, keepSecond, holdsTheHole] : cases) {
    SCOPED_TRACE(testing::Message() << int{keepFirst} << int{keepSecond});
    VKMCldTopBooleanOper oper;
    for (const bool isNew : {false, true}) {
      const auto run = [&](VKMCldBody* first) {
        return isNew ? oper.RunNew(first, tool, keepFirst, keepSecond)
                     : oper.Run(first, tool, keepFirst, keepSecond);
      };
      VKMCldBody* fromClosed = run(closedScan);
      VKMCldBody* fromOpen = run(openScan);
      ASSERT_TRUE(fromClosed && fromOpen);
      const double volume = volumeOf(fromClosed);
      EXPECT_GT(volume, 0);
      // The free edges must be those of the hole and no more: the cut itself has to close although
      // the scan is open.
      EXPECT_EQ(FreeEdgeCount(ArraysOf(*fromOpen)), holdsTheHole ? FreeEdgeCount(open) : 0);
      EXPECT_TRUE(IsConsistentlyWound(ArraysOf(*fromOpen)));
      // A wrong winding would turn the sign and miss by twice the volume, far beyond the 5 percent
      // allowed for the hole.
      EXPECT_NEAR(volumeOf(fromOpen), volume, 0.05 * volume);
    }
  }
}

/// A kept second operand is used as its working copy would be: each closed piece facing outwards.
/// One that already does is read in place and left as it was.
TEST(MeshBoolean, AKeptSecondOperandCountsAsFacingOutwards) {
  const ScopedFactory factory;
  const auto box = [](const VKMMathPoint& low, const VKMMathPoint& high) {
    return Moved(BoxMesh(low, high), kSkewMotion);
  };
  const auto turned = [](IndexedMesh mesh) {
    for (auto& triangle : mesh.triangles) std::swap(triangle[1], triangle[2]);
    return mesh;
  };
  const IndexedMesh inwards = turned(box({1, 1, 1}, {4, 4, 4}));
  // The pieces do not touch and one of them faces in, so the winding has to be settled piece by
  // piece. The small box holds 1.5^3 = 3.375 and shares 0.5^3 = 0.125 with the cube: 34 + 3.375 -
  // 0.125 = 37.25.
  const IndexedMesh apart =
      Joined(box({1, 1, 1}, {4, 4, 4}), turned(box({-1, -1, -1}, {0.5, 0.5, 0.5})));
  VKMCldBody* cube = MakeMeshBody(factory, box({0, 0, 0}, {2, 2, 2}));
  const struct {
    const char* name;
    IndexedMesh second;
    double volume;
  } cases[] = {{"outwards", box({1, 1, 1}, {4, 4, 4}), 34},
               {"inwards", inwards, 34},
               {"two pieces", apart, 37.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMCldBody* second = MakeMeshBody(factory, c.second);
    VKMCldBody* result = VKMCldTopBooleanOper().Run(cube, second, 1, 1);
    ASSERT_TRUE(result);
    EXPECT_NEAR(Volume(ArraysOf(*result)), c.volume, 1e-4);
    // Any turning happens on a working copy: the body keeps its triangles even where they face in.
    EXPECT_EQ(ArraysOf(*second).triangles, c.second.triangles);
  }
}

TEST(MeshBoolean, AFailedOrEmptyRunLeavesNothingBehind) {
  const ScopedFactory factory;
  VKMCldBody* cube = MakeMeshBody(factory, BoxMesh({-1, -1, -1}, {2, 2, 2}));
  VKMCldBody* twoMeshes = MakeMeshBody(factory, BoxMesh({0, 0, 0}, {3, 3, 3}));
  AddMesh(twoMeshes, BoxMesh({5, 5, 5}, {6, 6, 6}));
  IndexedMesh notFinite = BoxMesh({0, 0, 0}, {3, 3, 3});
  notFinite.points[0].x = NAN;
  // Two triangles back to back: closed, without volume.
  const IndexedMesh flat = {{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 2, 1}}};
  const std::vector<VKMCldBody*> others = {nullptr,
                                           MakeCloudBody(factory),
                                           MakeMeshBody(factory, GridMesh(4, 4)),
                                           MakeMeshBody(factory, BoxMesh({5, 5, 5}, {6, 6, 6})),
                                           twoMeshes,
                                           MakeMeshBody(factory, notFinite),
                                           MakeMeshBody(factory, flat)};
  // Counted once all operands exist, so a difference at the end can come from the runs alone. Each
  // operand is tried second through Run and first through RunNew.
  const int objects = CountObjects(factory);
  for (VKMCldBody* other : others) {
    EXPECT_EQ(VKMCldTopBooleanOper().Run(cube, other, 0, 0), nullptr);
    EXPECT_EQ(VKMCldTopBooleanOper().RunNew(other, cube, 0, 0), nullptr);
  }
  EXPECT_EQ(CountObjects(factory), objects);
}

TEST(MeshBoolean, ThePolyhedralRunWorksInPlace) {
  const auto firstMesh = MakePolyMesh(BoxMesh({0, 0, 0}, {2, 2, 2}));
  const auto secondMesh = MakePolyMesh(BoxMesh({1, 1, 1}, {4, 4, 4}));
  VKMPolyBody first;
  VKMPolyBody second;
  first.MakeFace(firstMesh);
  VKMCldTopBooleanOper oper;
  // second has no face yet, so this gives null. It must also leave firstMesh alone, because the
  // next run still needs the whole cube.
  EXPECT_EQ(oper.Run(&first, &second, 1, 0), nullptr);
  second.MakeFace(secondMesh);
  const auto result = VKMRef<VKMPolyBody>::Adopt(oper.Run(&first, &second, 1, 0));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetFace(1)->GetMesh(), firstMesh.Get());
  // keepFirst alone gives second minus first, 27 - 1 = 26, facing in. The second mesh is written
  // as well: its volume goes from 27 to -27.
  EXPECT_NEAR(Volume(ArraysOf(*firstMesh)), -26, 1e-9);
  EXPECT_NEAR(Volume(ArraysOf(*secondMesh)), -27, 1e-9);
}

/// The sides of a square tube across the sheet, with its normals out of it.
IndexedMesh SquareTube(double x, double y) {
  return Without(BoxMesh({x, y, -1}, {x + 2, y + 2, 1}),
                 [](const VKMMathPoint& p) { return std::abs(p.z) > 0.9; });
}

/// Three tubes across the sheet, one turned inside out. The sheet round them then leaves the tool
/// on both sides, so the boolean gives nothing, and the fallback keeps what lies in front of the
/// tool where the sheet leaves it: round the tubes by the most of its cuts, and within the turned
/// one.
IndexedMesh TubesOneTurned() {
  // The three squares of 2 by 2 lie apart and inside the sheet, so they divide it into 100 - 3 * 4
  // = 88 round them and three pieces of 4.
  return Joined(Joined(SquareTube(1.5, 1.5), SquareTube(6.5, 1.5)),
                TurnedOver(SquareTube(1.5, 6.5)));
}

TEST(MeshSplit, KeepsTheSideOfItsMode) {
  const IndexedMesh tubes = TubesOneTurned();
  // Mode 0 keeps the side that the tool's normals point to: beyond x = 3.3 lie 6.7 * 10 = 67, and
  // 33 are left for mode 1. Between the facing walls lie 4 * 10 = 40, with 30 behind each. For the
  // tubes, mode 0 gives the 88 and the 4 within the turned one, mode 1 the 4 within each of the
  // others. The sheet lies wholly behind the wall at 12, so mode 0 keeps nothing.
  const struct {
    const char* name;
    IndexedMesh tool;
    int mode;
    std::vector<double> areas;
  } cases[] = {
      {"front", Wall(3.3), 0, {67}},
      {"behind", Wall(3.3), 1, {33}},
      {"walls facing each other", Joined(Wall(3), TurnedOver(Wall(7))), 0, {40}},
      {"behind walls facing each other", Joined(Wall(3), TurnedOver(Wall(7))), 5, {30, 30}},
      {"fallback, round three squares", tubes, 0, {88, 4}},
      {"fallback, two squares", tubes, 1, {4, 4}},
      {"miss", Wall(12), 0, {}},
  };
  // Coordinates near a million leave fewer digits for the cut, and the areas still have to hold to
  // 1e-3.
  const VKMMathTransformation far =
      VKMMathTransformation(VKMMathVector(1e6, -7e5, 4e5)) * kSkewMotion;
  for (const auto& c : cases) {
    for (const auto& motion : {VKMMathTransformation(), kSkewMotion, far}) {
      SCOPED_TRACE(c.name);
      const ScopedFactory factory;
      VKMCldPolygon* sheet = MakeMesh(factory, Moved(GridMesh(10, 10), motion));
      VKMCldTopSplitOper oper(factory);
      oper.SetEvaluationMode(c.mode);
      ASSERT_EQ(oper.Run(sheet, MakeMesh(factory, Moved(c.tool, motion))), S_OK);
      // The input keeps its 10 * 10 * 2 triangles. Keeping nothing is a success with a null
      // result, not a failure.
      EXPECT_EQ(sheet->GetTriangleCount(), 200);
      ASSERT_EQ(oper.GetResult() == nullptr, c.areas.empty());
      if (c.areas.empty()) continue;
      const auto meshes = oper.GetResult()->GetMeshes();
      ASSERT_EQ(meshes.size(), c.areas.size());
      for (std::size_t i = 0; i < meshes.size(); ++i) {
        EXPECT_NEAR(Area(ArraysOf(*meshes[i])), c.areas[i], 1e-3);
      }
    }
  }
}

TEST(MeshSplit, KeepsNothingOfTheMeshesOnceTheCallerRemovesThem) {
  const ScopedFactory factory;
  const int objects = CountObjects(factory);
  // The walls of the second tool face the same way, so the strip between them lies in front of one
  // and behind the other.
  for (const auto& tool : {Wall(3.3), Joined(Wall(3), Wall(7))}) {
    VKMCldPolygon* sheet = MakeMesh(factory, Moved(GridMesh(10, 10), kSkewMotion));
    VKMCldPolygon* cutter = MakeMesh(factory, Moved(tool, kSkewMotion));
    VKMCldTopSplitOper oper(factory);
    ASSERT_EQ(oper.Run(sheet, cutter), S_OK);
    factory->Remove(oper.GetResult(), VKMRemoval::WithDependencies);
    factory->Remove(sheet, VKMRemoval::WithDependencies);
    factory->Remove(cutter, VKMRemoval::WithDependencies);
    // With the result, the sheet and the tool removed, the count must be what it was before the
    // first mesh was made.
    EXPECT_EQ(CountObjects(factory), objects);
  }
}

TEST(MeshSplit, FailsWhenNeitherRouteCanCut) {
  const ScopedFactory factory;
  VKMCldPolygon* sheet = MakeMesh(factory, GridMesh(10, 10));
  // Three triangles share the edge from (0, 5, 0) to (9, 5, 0), where a plain surface has at most
  // two, and both walls cross that edge.
  VKMCldPolygon* fins = MakeMesh(factory, {{{0, 5, 0}, {9, 5, 0}, {5, 0, 0}, {5, 9, 0}, {5, 5, 1}},
                                           {{1, 0, 2}, {0, 1, 3}, {0, 1, 4}}});
  VKMCldPolygon* walls = MakeMesh(factory, Joined(Wall(3), Wall(7)));
  VKMCldTopSplitOper oper(factory);
  EXPECT_EQ(oper.Run(sheet, nullptr), E_FAIL);
  EXPECT_EQ(oper.Run(fins, walls), E_FAIL);
  // A band without sides has no side to keep.
  const IndexedMesh band = Moved(MoebiusMesh(4, 3), VKMMathVector(5, 5, 0));
  EXPECT_EQ(oper.Run(sheet, MakeMesh(factory, band)), E_FAIL);
  // This stays in force to the end of the scope, so it comes after the other runs. A like pair of
  // walls does cut a sheet in the test above.
  const ScopedEnvironment noFallback("TEST_POLY_BOOLEAN_Kvr", "");
  EXPECT_EQ(oper.Run(sheet, walls), E_FAIL);
  EXPECT_EQ(oper.GetResult(), nullptr);
}

/// A mesh that the boolean refuses, as a band without sides, and that the closed tool does not
/// cut, lies wholly on one side of it.
TEST(MeshSplit, AnUncutMeshThatTheBooleanRefusesKeepsItsSide) {
  const ScopedFactory factory;
  // The box is moved here, while the bands get the same motion only at the run. The band sits
  // about (5, 5, 0), inside the box, and its copy 20 further along x lies outside.
  const IndexedMesh box = Moved(BoxMesh({0, 0, -3}, {10, 10, 3}), kSkewMotion);
  const IndexedMesh band = Moved(MoebiusMesh(2, 1), VKMMathVector(5, 5, 0));
  const IndexedMesh outside = Moved(band, VKMMathVector(20, 0, 0));
  const double area = Area(band);
  const struct {
    const char* name;
    IndexedMesh mesh;
    double front, behind;
  } cases[] = {{"inside", band, 0, area},
               {"outside", outside, area, 0},
               {"both", Joined(band, outside), area, area}};
  for (const auto& c : cases) {
    for (const int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
      VKMCldTopSplitOper oper(factory);
      oper.SetEvaluationMode(mode);
      ASSERT_EQ(oper.Run(MakeMesh(factory, Moved(c.mesh, kSkewMotion)), MakeMesh(factory, box)),
                S_OK);
      const VKMCldBody* result = oper.GetResult();
      // A null result counts as area 0, nothing on that side. With both bands in one mesh, each
      // mode has to give just one of them.
      EXPECT_NEAR(result ? Area(ArraysOf(*result)) : 0.0, mode == 0 ? c.front : c.behind,
                  1e-6 * area);
    }
  }
}

/// Each piece takes its side from the tool, whatever the zones of the mesh, which of them the tool
/// reaches, and how either mesh is wound, numbered or placed.
TEST(MeshSplit, EachPieceTakesItsSideFromTheTool) {
  const IndexedMesh sheet = GridMesh(10, 10);
  const IndexedMesh box = BoxMesh({2, 2, -1}, {5, 6, 1});
  // The wall has 67 of the first sheet in front and (6 - 3.3) * 10 = 27 of the one moved by -4,
  // together 94. The small grid, from x = 5 to 7, is not cut and counts whole: 67 + 4 = 71. The
  // box covers 3 * 4 = 12. A sheet cut by the tubes has 88 + 4 = 92 in front and 8 behind, so two
  // give 184 and 16, and one out of reach adds its full 100 to the front: 192.
  const struct {
    const char* name;
    IndexedMesh mesh, tool;
    double front, behind;
    bool isFallback = false;
  } cases[] = {
      {"two sheets, one wall", Joined(sheet, Moved(sheet, VKMMathVector(-4, 0, 1))), Wall(3.3), 94,
       106},
      {"a zone out of reach", Joined(sheet, Moved(GridMesh(2, 2), VKMMathVector(5, 3, 0.5))),
       Wall(3.3), 71, 33},
      {"a box of mixed winding", sheet, InvarianceTable(box)[1].mesh, 88, 12},
      {"a box facing in", sheet, TurnedOver(box), 88, 12},
      {"two sheets round turned tubes", Joined(sheet, Moved(sheet, VKMMathVector(0.7, 0.4, 0.5))),
       TubesOneTurned(), 184, 16, true},
      {"a zone out of the tubes' reach", Joined(sheet, Moved(sheet, VKMMathVector(20, 0, 0))),
       TubesOneTurned(), 192, 8, true},
  };
  for (const auto& c : cases) {
    for (const MeshVariant& variant : InvarianceTable(Moved(c.mesh, kSkewMotion))) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << variant.name);
      const ScopedFactory factory;
      VKMCldPolygon* mesh = MakeMesh(factory, variant.mesh);
      // The table was made from the mesh after its skew motion, so the tool takes that motion
      // first and the variant's second. In the other order the two would no longer meet in the
      // same place.
      VKMCldPolygon* tool = MakeMesh(factory, Moved(Moved(c.tool, kSkewMotion), variant.motion));
      for (const int mode : {0, 1}) {
        VKMCldTopSplitOper oper(factory);
        oper.SetEvaluationMode(mode);
        const HRESULT status = oper.Run(mesh, tool);
        // The fallback snaps its cuts to the model's resolution, which is no length at the scale
        // of 1e-3: there it must refuse rather than give pieces cut elsewhere.
        if (c.isFallback && variant.scale < 1 && status == E_FAIL) continue;
        ASSERT_EQ(status, S_OK);
        ASSERT_TRUE(oper.GetResult());
        // The pieces are summed because the cases fix the area on each side, not the number of
        // pieces.
        double area = 0;
        for (const VKMCldPolygon* piece : oper.GetResult()->GetMeshes())
          area += Area(ArraysOf(*piece));
        // Areas go with the square of the scale: at 1e-3, 94 becomes 9.4e-5. A fixed tolerance
        // would mean nothing there, so it is relative, and wider for the fallback with its snapped
        // cuts.
        const double expected = (mode == 0 ? c.front : c.behind) * variant.scale * variant.scale;
        EXPECT_NEAR(area, expected, (c.isFallback ? 5e-4 : 1e-6) * expected);
      }
    }
  }
}

}  // namespace
}  // namespace vkm::test
