/*
 * Checks the measuring and orienting services of VKMCldGeoServices: planes and inertia frames
 * fitted to points, volume, area and centroid of cloud entities, scans turned to run one way, and
 * rotations between vectors. The tests on shapes use simple coordinates with measures known by
 * hand, carried by kSkewMotion. Expected points and directions are carried the same way, so a
 * result that leans on the coordinate axes shows up. Where a service reports success, its outputs
 * are read once that has been asserted.
 */
#include "VKMCldGeoServices.h"

#include <gtest/gtest.h>

#include "platform/math/VKMMathAxis.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace {

using namespace vkm::test;
using Services = VKMCldGeoServices;

// GridMesh(6, 2) gives 21 points, 63 doubles once flattened, with their middle at (3, 1, 0). A
// fitted normal or axis has no preferred sense, hence the comparisons up to sign.
TEST(GeoServices, MedianPlaneOfATiltedGrid) {
  std::vector<double> xyz = Flattened(Moved(GridMesh(6, 2).points));
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0, 0, 1);
  VKMMathPlane plane;
  double values[3];
  ASSERT_TRUE(Services::GetMedianPlaned(xyz.data(), 21, plane, values));
  EXPECT_TRUE(NearUpToSign(plane.GetNormal(), normal, 1e-6));
  EXPECT_TRUE(Near(plane.GetOrigin(), kSkewMotion * VKMMathPoint(3, 1, 0)));
  EXPECT_NEAR(values[2], 0, 1e-6);

  const std::vector<float> floats(xyz.begin(), xyz.end());
  VKMMathAxis frame;
  ASSERT_TRUE(Services::InertialFrame(21, floats.data(), frame));
  // The patch is three times as long in x as in y, which makes x the first direction of the frame.
  // The tolerance is ten times wider than for the plane because the coordinates went through
  // floats.
  EXPECT_TRUE(NearUpToSign(frame.GetFirstDirection(), kSkewMotion * VKMMathVector(1, 0, 0), 1e-5));

  // Index 3 is the x of the second point. One coordinate that is not a number makes the fit over
  // all 21 points fail.
  xyz[3] = std::nan("");
  EXPECT_FALSE(Services::GetMedianPlane(xyz.data(), 21, nullptr, 0, plane));
  // Offsets count doubles, not points: 0, 18 and 60 begin the 1st, 7th and 21st point, which leave
  // the spoilt index 3 unread. Offset 63 lies just past the last double, index 62, so the list of
  // four is refused while its first three suffice.
  const int offsets[] = {0, 18, 60, 63};
  // Clearing the plane makes sure that the normal checked below comes from the last call and not
  // from the fit at the top.
  plane = {};
  EXPECT_FALSE(Services::GetMedianPlane(xyz.data(), 21, offsets, 4, plane));
  ASSERT_TRUE(Services::GetMedianPlane(xyz.data(), 21, offsets, 3, plane));
  EXPECT_TRUE(NearUpToSign(plane.GetNormal(), normal, 1e-6));
}

TEST(GeoServices, MeasuresEntitiesByTheirDimension) {
  const vkm::ScopedFactory factory;
  const vkm::IndexedMesh box = Moved(BoxMesh({0, 0, 0}, {1, 2, 3}), kSkewMotion);
  // The box measures 1 by 2 by 3, so its volume is 6 and its area 2 * (2 + 3 + 6) = 22. The open
  // grid holds no volume and has the area 4 * 2 = 8. The scan of two points has neither, and its
  // center is halfway between them.
  const struct {
    VKMCldGenEntity* entity;
    int dimension;
    double volume, area;
    VKMMathPoint center;
  } cases[] = {
      {MakeMesh(factory, box), 3, 6, 22, {0.5, 1, 1.5}},
      {MakeMeshBody(factory, box), 3, 6, 22, {0.5, 1, 1.5}},
      {MakeMeshBody(factory, Moved(GridMesh(4, 2), kSkewMotion)), 2, 0, 8, {2, 1, 0}},
      {MakeScan(factory, Moved<VKMMathPoint>({{0, 0, 0}, {2, 4, 0}})), 1, 0, 0, {1, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dimension);
    double volume, area, center[3];
    int dimension;
    ASSERT_TRUE(Services::GetVolumeAreaCOfG(c.entity, volume, area, center, dimension));
    EXPECT_EQ(dimension, c.dimension);
    EXPECT_EQ(Services::GetCldDimension(c.entity), c.dimension);
    EXPECT_NEAR(volume, c.volume, 1e-5);
    EXPECT_NEAR(area, c.area, 1e-5);
    EXPECT_TRUE(Near(VKMMathPoint(center), kSkewMotion * c.center, 1e-5));
  }
  // A body without content answers -1, which keeps it apart from the 0 of a cloud of points.
  EXPECT_EQ(Services::GetCldDimension(MakeCloudBody(factory)), -1);
  EXPECT_EQ(Services::GetCldDimension(MakeCloud(factory, {{1, 2, 3}})), 0);
}

/// A solid measures as its matter, whatever the winding of its pieces and on every copy: a cavity
/// wound outwards of its own volume is taken out, and a part wound inwards is added.
TEST(GeoServices, ASolidMeasuresAsItsMatterOnEveryCopy) {
  const vkm::ScopedFactory factory;
  // The cavity lies wholly inside the block, while the turned part stands apart from x = 8 on.
  // Adding up the signed volumes as the pieces are wound would give 216 + 8 - 6 = 218 instead of
  // 214.
  const vkm::IndexedMesh block = BoxMesh({0, 0, 0}, {6, 6, 6}, 3);
  const vkm::IndexedMesh cavity = BoxMesh({1, 1, 1}, {3, 3, 3}, 2);
  const vkm::IndexedMesh inwards = TurnedOver(BoxMesh({8, 0, 0}, {9, 2, 3}));
  const vkm::IndexedMesh solid = Moved(Joined(Joined(block, cavity), inwards), kSkewMotion);
  const double matter = 216 - 8 + 6;
  // The centroid follows from moments: each box counts with its own middle times its volume, the
  // cavity negatively. For x this is (648 - 16 + 51) / 214, about 3.19.
  const VKMMathPoint center(
      (216 * VKMMathVector(3, 3, 3) - 8 * VKMMathVector(2, 2, 2) + 6 * VKMMathVector(8.5, 1, 1.5)) /
      matter);
  for (const MeshVariant& variant : InvarianceTableAndFar(solid)) {
    // The variant was made from the solid already moved by kSkewMotion. Undoing its motion leads
    // back to that pose, not to the home position, so the centroid is compared with kSkewMotion *
    // center.
    const VKMMathTransformation back = *variant.motion.Inverse();
    VKMCldGenEntity* const entities[] = {MakeMesh(factory, variant.mesh),
                                         MakeMeshBody(factory, variant.mesh)};
    for (VKMCldGenEntity* entity : entities) {
      SCOPED_TRACE(testing::Message() << variant.name << (entity == entities[0] ? "" : ", body"));
      double volume, area, centroid[3];
      int dimension;
      ASSERT_TRUE(Services::GetVolumeAreaCOfG(entity, volume, area, centroid, dimension));
      EXPECT_EQ(dimension, 3);
      // Volume grows with the cube of the scale and area with its square. Dividing these out lets
      // one relative tolerance serve copies of every size.
      const double scale = variant.scale;
      EXPECT_NEAR(volume / (scale * scale * scale), matter, 1e-9 * matter);
      // The cavity's wall adds to the area although its volume is taken away. The 216 here is the
      // block's surface, 6 * 36, which happens to equal its volume.
      EXPECT_NEAR(area / (scale * scale), 216 + 24 + 22, 1e-9 * 262);
      EXPECT_TRUE(Near(back * VKMMathPoint(centroid), kSkewMotion * center, 1e-8));
    }
  }
}

/// The closed pieces of every mesh of a body nest together, and hidden points take their pieces
/// out of the nesting: a cavity whose block is hidden is matter of its own.
TEST(GeoServices, HiddenPiecesHoldNoMatterAndMeshesNestTogether) {
  const vkm::ScopedFactory factory;
  const vkm::IndexedMesh block = Moved(BoxMesh({0, 0, 0}, {6, 6, 6}, 3), kSkewMotion);
  const vkm::IndexedMesh cavity = Moved(BoxMesh({1, 1, 1}, {3, 3, 3}, 2), kSkewMotion);
  const vkm::IndexedMesh part = Moved(BoxMesh({8, 0, 0}, {9, 2, 3}), kSkewMotion);

  VKMCldPolygon* const hidden = MakeMesh(factory, Joined(Joined(block, cavity), part));
  // The block was joined first, so its points hold the first positions, which count from 1.
  for (int position = 1; position <= std::ssize(block.points); ++position) {
    hidden->SetActiveAt(position, false);
  }
  // Neither mesh holds both shells, so the cavity is found just by nesting pieces across meshes.
  // Measured mesh by mesh, the volume would be 216 + 8.
  VKMCldBody* const apart = MakeMeshBody(factory, block);
  AddMesh(apart, cavity);
  const struct {
    const char* name;
    VKMCldGenEntity* entity;
    double volume, area;
    VKMMathVector moment;  // the centroid times the volume
  } cases[] = {
      {"block hidden", hidden, 8 + 6, 24 + 22,
       8 * VKMMathVector(2, 2, 2) + 6 * VKMMathVector(8.5, 1, 1.5)},
      {"cavity in a mesh of its own", apart, 216 - 8, 216 + 24,
       216 * VKMMathVector(3, 3, 3) - 8 * VKMMathVector(2, 2, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double volume, area, center[3];
    int dimension;
    ASSERT_TRUE(Services::GetVolumeAreaCOfG(c.entity, volume, area, center, dimension));
    EXPECT_EQ(dimension, 3);
    EXPECT_NEAR(volume, c.volume, 1e-9 * c.volume);
    EXPECT_NEAR(area, c.area, 1e-9 * c.area);
    EXPECT_TRUE(Near(VKMMathPoint(center), kSkewMotion * VKMMathPoint(c.moment / c.volume), 1e-9));
  }
}

TEST(GeoServices, AlternatingScansEndUpRunningOneWay) {
  const vkm::ScopedFactory factory;
  VKMCldSetOfScans* scans = factory->CreateCldSetOfScans();
  int row = 0;
  // The index products of the two long scans pass 2^31.
  for (const int count : {5, 8, 1, 50'000, 60'000, 3}) {
    VKMCldScan* const scan = factory->CreateCldScan(scans);
    for (int i = 0; i < count; ++i) {
      const double share = 1.0 * i / count;
      // Even rows run from x = 0 upwards and odd rows from 10 downwards, so neighbours start out
      // opposed.
      scan->AddPoint(kSkewMotion * VKMMathPoint(10 * (row % 2 ? 1 - share : share), row, 0));
    }
    scan->SetPlane(kSkewMotion * VKMMathPlane({0, 1.0 * row, 0}, VKMMathVector(0, 1, 0.1 * row)));
    scans->AddScan(scan);
    ++row;
  }
  Services::ScansOrientation(scans);
  for (const auto& points : PolylinesOf(*scans)) {
    // The first row runs towards +x and sets the sense for the rest. The scan of one point has its
    // front as its back and gives 0, which is why equality passes.
    EXPECT_GE(Dot(points.back() - points.front(), kSkewMotion * VKMMathVector(1, 0, 0)), 0);
  }
}

TEST(GeoServices, ClosedScansRunOneWayWhereverTheyStart) {
  // Stacked sections of a lopsided egg, in planes that lean apart. The rank of a point along a
  // loop counts from the loop's start, so matching points by rank reads a loop started half way
  // round as reversed.
  const auto egg = [](int row, int start, int sense, bool repeatsStart) {
    constexpr int kCount = 40;
    std::vector<VKMMathPoint> points;
    for (int k = 0; k <= kCount - (repeatsStart ? 0 : 1); ++k) {
      const double angle = 2 * VKMPI * (start + sense * k) / kCount;
      const double radius = 5 + row + 1.5 * std::cos(angle) + 0.4 * std::sin(2 * angle);
      points.push_back(VKMMathPoint(radius * std::cos(angle), 2.0 * row,
                                    radius * std::sin(angle) + 0.3 * row * std::cos(angle)));
    }
    return points;
  };
  const VKMMathVector axis = kSkewMotion * VKMMathVector(0, 1, 0);
  // Adds up a fan of triangles from points[0], twice the area vector of the loop, whose sign along
  // the axis tells the sense. Differences keep the far shift out of the products, and a repeated
  // last point adds a triangle of zero area. Growing angles turn from x to z, whose cross product
  // is -y, hence the negative sign of the first loop.
  const auto turn = [&](const std::vector<VKMMathPoint>& points) {
    VKMMathVector twice;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      twice += Cross(points[i] - points[0], points[i + 1] - points[0]);
    }
    return Dot(twice, axis);
  };
  // At home, and a thousand times smaller far from the origin, on points of doubles: floats
  // there would round the points by more than the loops' size.
  const struct {
    VKMMathVector shift;
    double scale;
  } poses[] = {{{}, 1}, {{1e6, -7e5, 4e5}, 1e-3}};
  for (const auto& [shift, scale] : poses) {
    const auto place = [&](const VKMMathPoint& point) {
      return VKMMathPoint(shift + scale * (kSkewMotion * point).AsVector());
    };
    for (int start = 0; start < 40; start += 3) {
      for (const int sense : {1, -1}) {
        for (const bool repeatsStart : {true, false}) {
          SCOPED_TRACE(testing::Message() << "scale " << scale << ", start " << start << ", sense "
                                          << sense << (repeatsStart ? ", repeated" : ", flagged"));
          const vkm::ScopedFactory factory;
          VKMCldSetOfScans* scans = factory->CreateCldSetOfScans(factory->CreateCldSetOfPointsD());
          for (int row = 0; row < 3; ++row) {
            VKMCldScan* const scan = factory->CreateCldScan(scans);
            const bool isFirst = row == 0;
            // Row 0 is the reference. The others begin start * row points on: with start 21, row 1
            // begins at 189 degrees and row 2 at 378, that is 18, so those two disagree with each
            // other as well.
            for (const VKMMathPoint& point :
                 egg(row, isFirst ? 0 : start * row, isFirst ? 1 : sense, repeatsStart)) {
              scan->AddPoint(place(point));
            }
            scan->SetClosed(!repeatsStart);
            scan->SetPlane(VKMMathPlane(place({0, 2.0 * row, 0}),
                                        kSkewMotion * VKMMathVector(0.1 * row, 1, 0).Normalized()));
            scans->AddScan(scan);
          }
          Services::ScansOrientation(scans);
          // The first loop, never reversed, turns negatively about the axis.
          for (const auto& points : PolylinesOf(*scans)) EXPECT_LT(turn(points), 0);
        }
      }
    }
  }
}

TEST(GeoServices, VectorRotationIsProperEvenBetweenOppositeVectors) {
  const VKMMathVector from(1, 2, 3);
  // A general direction, the opposite one and the same one. For the last two the cross product
  // with from vanishes and can't supply an axis.
  for (const VKMMathVector& to : {VKMMathVector(0, 5, -1), -0.7 * from, from}) {
    const auto turned = [&](const VKMMathVector& vector) {
      double result[3];
      Services::VectorRotation(from.ToArray().data(), to.ToArray().data(), vector.ToArray().data(),
                               result);
      return VKMMathVector(result);
    };
    EXPECT_TRUE(Near(turned(from.Normalized()), to.Normalized()));
    EXPECT_TRUE(Near(turned(Cross(from, to)), Cross(from, to)));
    // The images of the axes must span a volume of +1. Between opposite vectors, plain negation
    // would pass both checks above, but it is a reflection and gives -1 here.
    EXPECT_NEAR(TripleProduct(turned({1, 0, 0}), turned({0, 1, 0}), turned({0, 0, 1})), 1, 1e-12);
  }
}

TEST(GeoServices, TransformationsAreTheSameWithinAThousandth) {
  EXPECT_TRUE(Services::IsSameTransformation({}, VKMMathTransformation(VKMMathVector(5e-4, 0, 0))));
  // This shift is about 8.5e-4 long, under a thousandth, and still has to be refused: its absolute
  // entries add up to 1.2e-3. Entries of opposite sign must not cancel.
  EXPECT_FALSE(
      Services::IsSameTransformation({}, VKMMathTransformation(VKMMathVector(6e-4, -6e-4, 0))));
}

}  // namespace
