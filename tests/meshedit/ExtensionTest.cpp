/*
 * Checks two operators that grow a mesh outwards from its free borders: one extends the selected
 * borders of a body in place, the other leaves its source alone and returns a new polygon. Shapes
 * are laid out in simple coordinates, moved by a skew motion, grown and moved back, so that radii,
 * heights and areas can be compared with plain numbers. Euler numbers tell discs from rings, and
 * winding and area reveal folds and overlaps. The last tests compare growth across differently
 * placed and ordered copies, and try a mesh without a border.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "VKMCldBasicMeshExtendOper.h"
#include "VKMCldSmartMeshExtendOper.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

const VKMMathTransformation kBack = *kSkewMotion.Inverse();

/// The mesh lay in z = 0 before the skew motion, and must still do so, without a fold.
IndexedMesh FlatArraysOf(const VKMCldGenEntity& mesh) {
  const IndexedMesh flat = Moved(ArraysOf(mesh), kBack);
  for (const VKMMathPoint& point : flat.points) EXPECT_NEAR(point.z, 0, 1e-6);
  for (const auto& [a, b, c] : flat.triangles) {
    // Every triangle must face up; one folded over would have a negative z here.
    EXPECT_GT(TriangleCross(flat.points[a], flat.points[b], flat.points[c]).z, 0);
  }
  EXPECT_TRUE(IsConsistentlyWound(flat));
  return flat;
}

// A disc has Euler number 1 and a ring 0, so a hole left in the mesh fails here even if the outer
// border has the right radius. The radius is measured from the origin, where the disc was centred
// before the motion.
void ExpectDisc(const VKMCldPolygon& mesh, double radius, double tolerance) {
  EXPECT_EQ(EulerNumber(FlatArraysOf(mesh)), 1);
  for (const VKMMathPoint& point : mesh.CreateFreeBorders()->GetPoints()) {
    EXPECT_NEAR((kBack * point).AsVector().Norm(), radius, tolerance);
  }
}

TEST(BasicExtension, AddsUpItsDistancesOnTheSelectedBorders) {
  const ScopedFactory factory;
  VKMCldBody* body = MakeMeshBody(factory, Moved(DiscMesh(10), kSkewMotion));
  const VKMCldPolygon* other = AddMesh(body, GridMesh(2, 2));
  VKMCldBasicMeshExtendOper oper;
  VKMRawCollint selection{1};
  oper.LoadMesh(body, selection);
  EXPECT_EQ(oper.Extend(1), 1);

  selection.Append(0);
  oper.LoadMesh(body, selection);
  // The sum is 0 when both calls succeed. The second starts from the border that the first left,
  // so a radius of 10 becomes 10.5 and then 12.
  EXPECT_EQ(oper.Extend(0.5) + oper.Extend(1.5), 0);
  // The refused distance must leave the mesh as it was: the radius is checked only after it.
  EXPECT_EQ(oper.Extend(NAN), 1);
  ExpectDisc(*body->GetMeshes()[0], 12, 1e-3);
  EXPECT_EQ(other->GetTriangleCount(), 8);
}

// Grows the longest free border of the mesh, which on a ring is its outer rim, and returns null if
// that fails. The mesh must have a border, since the maximum of an empty range is undefined. The
// returned flag and the status have to agree.
VKMCldPolygon* Grown(VKMCldPolygon* mesh, float distance, bool closesHoles = false) {
  VKMCldSmartMeshExtendOper oper(mesh);
  oper.SetParameter(distance);
  oper.SetAutoCloseHole(closesHoles);
  const auto borders = mesh->CreateFreeBorders()->GetScans();
  const auto length = [](const VKMCldScan* scan) { return ScanLength(*scan); };
  const bool isDone = oper.Extend(std::ranges::max(borders, {}, length));
  int status = -1;
  VKMCldPolygon* result = oper.GetResultPolygon(status);
  EXPECT_EQ(isDone, status == 0);
  return result;
}

TEST(SmartExtension, GrowsADiscByTheParameter) {
  const ScopedFactory factory;
  VKMCldPolygon* disc = MakeMesh(factory, Moved(DiscMesh(10, 64), kSkewMotion));
  const int triangles = disc->GetTriangleCount();
  ExpectDisc(*Grown(disc, 2), 12, 0.1);
  ExpectDisc(*Grown(disc, 20), 30, 0.3);
  EXPECT_EQ(Grown(disc, 0.3F), nullptr);
  // The source keeps its triangles through all three calls, so each growth started from the same
  // disc of radius 10.
  EXPECT_EQ(disc->GetTriangleCount(), triangles);

  VKMCldPolygon* ring = MakeMesh(factory, Moved(AnnulusMesh(4, 10, 64), kSkewMotion));
  // The inner hole stays open by default, which gives 0; asked to close holes, the operator turns
  // the same ring into a disc.
  EXPECT_EQ(EulerNumber(FlatArraysOf(*Grown(ring, 2))), 0);
  ExpectDisc(*Grown(ring, 2, true), 12, 0.1);
}

TEST(SmartExtension, NeitherFoldsInACornerNorOverlapsInASlot) {
  const ScopedFactory factory;
  const auto grownArea = [&](const std::function<bool(const VKMMathPoint&)>& isCutOut) {
    VKMCldPolygon* sheet =
        MakeMesh(factory, Moved(Without(GridMesh(20, 20), isCutOut), kSkewMotion));
    return Area(FlatArraysOf(*Grown(sheet, 4)));
  };
  // The outline grows from 20 to 28 a side. The notch's two sides move in by 4 as the outer ones
  // move out, so it stays 10 by 10 and the area is near 784 - 100 = 684. Folded or doubled
  // triangles would add to it.
  EXPECT_NEAR(grownArea([](auto& p) { return p.x > 10 && p.y > 10; }), 28 * 28 - 10 * 10, 8);
  const double slotted = grownArea([](auto& p) { return std::abs(p.x - 10) < 2 && p.y > 5; });
  // The slot is about 4 wide and both its sides grow by 4, so the rows meet within it. An area
  // above 784 would mean that they overlap, one far below it that they stopped too early.
  EXPECT_LE(slotted, 28 * 28);
  EXPECT_GT(slotted, 28 * 28 - 50);
}

TEST(SmartExtension, GrowsBothRimsOfATubeByTheDistanceToTheNearer) {
  const ScopedFactory factory;
  const IndexedMesh tube = TubeMesh(5, 8, 24, 4);
  // No border is named here: the ratio sets the distance and both rims grow.
  VKMCldSmartMeshExtendOper oper(MakeMesh(factory, Moved(tube, kSkewMotion)));
  oper.SetExtendRatio(0.1);
  int status = -1;
  ASSERT_TRUE(oper.Extend(status));
  const VKMCldPolygon* result = oper.GetResultPolygon(status);
  ASSERT_NE(result, nullptr);
  // The middle ring is 4 from either rim, so each rim moves 2 x 0.1 x 4 along the tube's sides.
  const IndexedMesh grown = Moved(ArraysOf(*result), kBack);
  const auto [low, high] = std::ranges::minmax(grown.points, {}, &VKMMathPoint::z);
  const auto [lowBefore, highBefore] = std::ranges::minmax(tube.points, {}, &VKMMathPoint::z);
  EXPECT_NEAR(low.z, lowBefore.z - 0.8, 1e-9);
  EXPECT_NEAR(high.z, highBefore.z + 0.8, 1e-9);
  // The sides are straight, so the area follows the height, from 8 to 8 + 2 * 0.8 = 9.6.
  EXPECT_NEAR(Area(grown), Area(tube) * 9.6 / 8, 1e-9 * Area(tube));
  EXPECT_EQ(EulerNumber(grown), 0);
  EXPECT_TRUE(IsConsistentlyWound(grown));
}

/// Each point moved by up to 0.15 in the plane and 0.05 off it, as a scan's points lie.
IndexedMesh Jittered(IndexedMesh mesh) {
  Random random(1);
  for (VKMMathPoint& point : mesh.points) {
    point.x += random.Uniform(-0.15, 0.15);
    point.y += random.Uniform(-0.15, 0.15);
    point.z += random.Uniform(-0.05, 0.05);
  }
  return mesh;
}

TEST(SmartExtension, GrowsTheSameMeshWhateverTheWindingOrderAndPlace) {
  const ScopedFactory factory;
  // Sheets whose borders turn both ways, on a bumpy surface, so that rows crowd in their corners.
  const auto bumpy = [](IndexedMesh mesh) {
    for (VKMMathPoint& point : mesh.points) point.z = 0.01 * point.x * point.y;
    return Moved(mesh, kSkewMotion);
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
  } cases[] = {
      // Its two rims are as long, and each is grown.
      {"tube", Moved(TubeMesh(5, 8, 24, 4), kSkewMotion)},
      {"notched", bumpy(Without(GridMesh(20, 14), [](auto& p) { return p.x > 12 && p.y > 8; }))},
      // A scan's slot, where a row stops beside one that goes on.
      {"jittered slot", Moved(Jittered(Without(GridMesh(20, 20),
                                               [](auto& p) {
                                                 return (std::abs(p.x - 10) < 1.5 && p.y > 5) ||
                                                        (p.x > 15 && p.y < 4);
                                               })),
                              kSkewMotion)},
      {"slotted",
       bumpy(Without(GridMesh(20, 20), [](auto& p) { return std::abs(p.x - 10) < 2 && p.y > 5; }))},
  };
  // Copies number their points and triangles differently, so grown meshes are compared by the
  // centres of their triangles, moved back to the common place.
  const auto centres = [](const IndexedMesh& mesh, const VKMMathTransformation& back) {
    std::vector<VKMMathPoint> result;
    for (const auto& [a, b, c] : mesh.triangles)
      result.push_back(back * Centroid(mesh.points[a], mesh.points[b], mesh.points[c]));
    return result;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MeshVariant> copies = InvarianceTableAndFar(c.mesh);
    // Starting from the first copy keeps its motion and scale; only the name and the mesh are
    // replaced.
    copies.push_back(copies.front());
    copies.back().name = "turned over";
    copies.back().mesh = TurnedOver(c.mesh);
    copies.push_back(copies.back());
    copies.back().name = "turned over, faces shifted";
    // Shifts the order of the triangles by 100 and leaves their corners alone. A case with fewer
    // than 100 triangles would put the iterator past the end.
    std::ranges::rotate(copies.back().mesh.triangles, copies.back().mesh.triangles.begin() + 100);
    std::optional<IndexedMesh> reference;
    for (const MeshVariant& copy : copies) {
      SCOPED_TRACE(copy.name);
      VKMCldSmartMeshExtendOper oper(MakeMesh(factory, copy.mesh));
      oper.SetExtendRatio(0.1);
      int status = -1;
      ASSERT_TRUE(oper.Extend(status));
      const VKMCldPolygon* result = oper.GetResultPolygon(status);
      ASSERT_NE(result, nullptr);
      const IndexedMesh grown = ArraysOf(*result);
      // The first copy sets the standard that the later ones are held to.
      if (!reference) {
        reference = grown;
        continue;
      }
      const double scale = copy.scale;
      // Areas go with the square of the scale: a copy twice as large must have four times the
      // area.
      EXPECT_NEAR(Area(grown), Area(*reference) * scale * scale, 1e-9 * Area(grown));
      ASSERT_EQ(grown.triangles.size(), reference->triangles.size());
      const auto expected = centres(*reference, VKMMathTransformation());
      // The largest distance from a grown centre to the nearest centre of the reference. It looks
      // one way only, so the equal number of triangles checked above is needed as well. Each pair
      // is tried, so the cost grows with the square of the triangle count.
      double farthest = 0;
      for (const VKMMathPoint& centre : centres(grown, *copy.motion.Inverse())) {
        double nearest = VKMMathInfinite;
        for (const VKMMathPoint& other : expected)
          nearest = std::min(nearest, centre.DistanceTo(other));
        farthest = std::max(farthest, nearest);
      }
      EXPECT_LT(farthest, 1e-7);
    }
  }
}

TEST(SmartExtension, FailsOnAClosedMesh) {
  const ScopedFactory factory;
  VKMCldSmartMeshExtendOper oper(MakeMesh(factory, SphereMesh(1)));
  oper.SetExtendRatio(0.5);
  // Starts at 0 so that the 2 at the end can only come from the operator.
  int status = 0;
  EXPECT_FALSE(oper.Extend(status));
  EXPECT_EQ(oper.GetResultPolygon(status), nullptr);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace vkm::test
