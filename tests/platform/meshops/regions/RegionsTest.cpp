/*
 * Runs segmentation, seeded patch detection and shortest mesh paths on generated parts whose faces
 * are known in advance. A shared helper tilts a shape, splits it, checks on a full run that no
 * triangle is lost or doubled, and returns each segment with its form, so that many tests only
 * compare kinds, sizes and parameters. Other cases drive the operators directly, because they need
 * the stored coordinates, the triangle numbering or a failure status. The segments also serve as
 * the reference for patches grown from a seed, and some work is repeated on copies of one mesh
 * that must give equal results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>

#include "platform/meshops/recognition/FormFit.h"
#include "platform/meshops/regions/VKMPolyBuildPartitionOfMesh.h"
#include "platform/meshops/regions/VKMPolyDetectPatch.h"
#include "platform/meshops/regions/VKMSmgMeshGeodesicOperator.h"
#include "platform/meshops/regions/internal/RegionMesh.h"
#include "platform/poly/VKMPolyMCurve.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/PartShapes.h"
#include "tests/support/Random.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Form = VKMPolyGeometricForm;

// Triangle numbers count from 1, while the triangle list of an IndexedMesh counts from 0; hence
// the `triangle - 1` wherever a test looks one up.
struct Segment {
  std::vector<int> triangles;
  Form form;
};

struct Segmentation {
  std::vector<Segment> segments;
  VKMRawCollint slivers;

  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (const Segment& segment : segments) kinds.push_back(segment.form.GetType());
    std::ranges::sort(kinds);
    return kinds;
  }
  // Returns the first match, or a segment without triangles if there is none. Where a part has
  // several faces of the kind, as with planes, this speaks for one of them only.
  Segment OfKind(Form::Kind kind) const {
    for (const Segment& segment : segments) {
      if (segment.form.GetType() == kind) return segment;
    }
    return {};
  }
};

/// Of the shape once it is tilted. Checks that each triangle is there once.
Segmentation Partition(const IndexedMesh& shape, const VKMRawCollint* selection = nullptr) {
  // The tilt happens in here, so callers pass the untilted shape, and a test that needs the
  // vertices the forms refer to must apply the same motion itself.
  const auto mesh = MakePolyMesh(Moved(shape, kSkewMotion));
  VKMPolyBuildPartitionOfMesh oper(mesh.Get());
  EXPECT_EQ(selection ? oper.RunOnSelectedTriangles(*selection) : oper.Run(), 0);
  VKMPolyIntegerSetPartition* partition = nullptr;
  VKMPolySegmentLayer* layer = nullptr;
  oper.GetResult(partition, layer);
  Segmentation result;
  if (!partition) return result;
  oper.GetSmallAngleTriangles(result.slivers);
  std::vector<int> all(result.slivers.begin(), result.slivers.end());
  for (const std::vector<int>& subset : *partition) {
    // Forms are numbered from 1 in the order of the subsets. The count is read before the push, so
    // the first subset takes form 1.
    result.segments.push_back({subset, layer->GetForm(std::ssize(result.segments) + 1)});
    all.insert(all.end(), subset.begin(), subset.end());
  }
  std::ranges::sort(all);
  // Comparing the sorted lists catches both a triangle left out and one that appears twice, be it
  // in two segments or in a segment and among the slivers. A selection covers just part of the
  // mesh and is exempt.
  if (!selection) {
    EXPECT_EQ(all, mesh->GetTriangles());
  }
  return result;
}

double CylinderRadius(const Form& form) {
  VKMMathPoint point;
  VKMMathVector axis;
  double radius = 0;
  form.GetCylinderParameters(point, axis, radius);
  return radius;
}

/// Plane, quarter cylinder of radius 5 and plane, in 16 columns for the arc and `flat` for each
/// plane.
IndexedMesh FilletedSheet(int flat, int rows) {
  const int columns = 16 + 2 * flat;
  return ParametricMesh(columns, rows, [=](double u, double v) {
    // Columns count from -flat, with 0 to 16 on the arc. Past either end the angle stays put and
    // `beyond` runs straight on along the tangent for 10 units: with flat = 1, column -1 lands at
    // x = -10, z = 5 and column 17 at x = 5, z = -10. As a divisor, `flat` must be at least 1.
    const double column = u * columns - flat;
    const double onArc = std::clamp(column, 0.0, 16.0);
    const double angle = VKMPIBY2 * onArc / 16;
    const double beyond = (column - onArc) * 10 / flat;
    return VKMMathPoint(5 * std::sin(angle) + beyond * std::cos(angle), 15 * v,
                        5 * std::cos(angle) - beyond * std::sin(angle));
  });
}

TEST(MeshPartition, FindsTheFacesOfATurnedPart) {
  for (const int bands : {1, 2, 5, 20}) {
    SCOPED_TRACE(bands);
    const Segmentation found = Partition(Bottle(bands));
    // Kinds appear as numbers in these lists: 2 is a plane, 4 a cylinder, 5 a cone, 6 a sphere and
    // 7 a torus. They are sorted, so the order of the segments does not matter.
    ASSERT_EQ(found.Kinds(), (std::vector{2, 2, 4, 5}));
    EXPECT_EQ(std::ssize(found.OfKind(Form::Cylinder).triangles), 128 * bands);
    EXPECT_NEAR(CylinderRadius(found.OfKind(Form::Cylinder).form), 10, 1e-6);
    VKMMathPoint large, small;
    VKMMathVector axis;
    double largeRadius = 0, smallRadius = 0;
    found.OfKind(Form::Cone).form.GetConeParameters(large, small, axis, largeRadius, smallRadius);
    EXPECT_NEAR(largeRadius, 10, 1e-6);
    EXPECT_NEAR(smallRadius, 5, 1e-6);
    // `large` merely receives a point of the plane here. The normal is compared with its sign, so
    // the first segment must be the face that looks down the tilted axis.
    found.segments.front().form.GetPlaneParameters(large, axis);
    EXPECT_TRUE(Near(axis, kSkewMotion * VKMMathVector(0, 0, -1)));
  }
}

TEST(MeshPartition, SeparatesTangentFacesWithAndWithoutNoise) {
  const struct {
    int flat, rows;
    double noise, share;
  } cases[] = {
      {1, 1, 0, 1}, {3, 4, 0, 1}, {20, 30, 0, 1}, {20, 30, 0.002, 0.98}, {20, 30, 0.01, 0.95}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flat << " columns, noise " << c.noise);
    const IndexedMesh sheet = FilletedSheet(c.flat, c.rows);
    const Segmentation found = Partition(Noisy(sheet, c.noise));
    EXPECT_EQ(found.Kinds(), (std::vector{2, 2, 4}));
    EXPECT_NEAR(CylinderRadius(found.OfKind(Form::Cylinder).form), 5, 0.1);
    int right = 0;
    for (const Segment& segment : found.segments) {
      for (const int triangle : segment.triangles) {
        const auto [first, second, third] = sheet.triangles[triangle - 1];
        const VKMMathPoint center =
            Centroid(sheet.points[first], sheet.points[second], sheet.points[third]);
        // In the untilted, noiseless sheet the planes lie at x < 0 and at z < 0, so both
        // coordinates of a centroid are positive only on the arc. A triangle counts as right if it
        // is on the arc and in the cylinder, or off the arc and outside it. Triangles among the
        // slivers count as wrong, since the total is that of the whole sheet.
        right += (center.x > 0 && center.z > 0) == segment.form.IsCylinder();
      }
    }
    // At noise 0.01 the share is 0.95: of the 56 * 30 * 2 = 3360 triangles, at least 3192 must lie
    // in a segment of the right kind.
    EXPECT_GE(right, c.share * std::ssize(sheet.triangles));
  }
}

TEST(MeshPartition, FindsTheFilletOfANoisyBlock) {
  const IndexedMesh block = FilletedBlock();
  const Segmentation exact = Partition(block);
  const Segmentation noisy = Partition(Noisy(block, 0.01));
  ASSERT_EQ(exact.Kinds(), (std::vector{2, 2, 2, 2, 2, 2, 4}));
  ASSERT_EQ(noisy.Kinds(), exact.Kinds());
  EXPECT_EQ(exact.OfKind(Form::Cylinder).triangles.size(), 20U * 30 * 2);
  EXPECT_NEAR(CylinderRadius(noisy.OfKind(Form::Cylinder).form), 5, 0.1);
  for (const Segment& face : exact.segments) {
    // Segments of the two runs need not come in the same order, so each exact face is matched with
    // the noisy segment that shares the most triangles with it.
    size_t most = 0;
    for (const Segment& segment : noisy.segments) {
      std::vector<int> common;
      // The intersection needs both lists in ascending order, so this relies on the partition
      // listing the triangles of a subset that way.
      std::ranges::set_intersection(face.triangles, segment.triangles, std::back_inserter(common));
      most = std::max(most, common.size());
    }
    EXPECT_GE(most, 0.95 * face.triangles.size());
  }
}

TEST(MeshPartition, FindsTheFacesOfAPartStoredInFloatsFarFromTheOrigin) {
  // Floats round a coordinate of 1e5 by up to 0.004, four times the resolution: the tolerance must
  // follow the stored coordinates, not those of the part's own frame.
  IndexedMesh block = Moved(Moved(FilletedBlock(), kSkewMotion), VKMMathVector(1e5, -1e5, 1e5));
  for (VKMMathPoint& point : block.points) point = VKMMathPointf(point).ToDouble();
  // The shared helper would move the block once more and so change the rounded coordinates, so the
  // operator runs directly on them.
  const auto mesh = MakePolyMesh(block);
  VKMPolyBuildPartitionOfMesh oper(mesh.Get());
  ASSERT_EQ(oper.Run(), 0);
  VKMPolyIntegerSetPartition* partition = nullptr;
  VKMPolySegmentLayer* layer = nullptr;
  oper.GetResult(partition, layer);
  std::vector<int> kinds;
  for (const std::vector<int>& subset : *partition) {
    // The size bound rules out scraps: rounding may not split small pieces off a face even if the
    // kinds came out right.
    EXPECT_GT(subset.size(), 1000U);
    kinds.push_back(layer->GetForm(std::ssize(kinds) + 1).GetType());
  }
  std::ranges::sort(kinds);
  EXPECT_EQ(kinds, (std::vector{2, 2, 2, 2, 2, 2, 4}));
}

TEST(MeshPartition, NamesEachFaceOfSimpleSolids) {
  const IndexedMesh pin = Pin();
  const IndexedMesh box = BoxMesh({0, 0, 0}, {10, 12, 14}, 15);
  // Two slopes of 0.2 meet at x = 5, where the normals turn by 2 * atan(0.2), about 22.6 degrees.
  // That is less than the 30 degrees between the sides of the twelve-sided cylinder below, whose
  // facets belong together, so the angle at an edge cannot decide alone.
  const auto roof = [](double x, double) { return 0.4 * std::abs(x - 5) / 2; };

  const struct {
    const char* name;
    IndexedMesh mesh;
    std::vector<int> kinds;
  } cases[] = {
      {"pin", pin, {2, 4, 6, 7}},
      {"noisy pin", Noisy(pin, 0.005), {2, 4, 6, 7}},
      {"coarse box", BoxMesh({0, 0, 0}, {1, 2, 3}), std::vector(6, 2)},
      {"noisy box", Noisy(box, 0.02), std::vector(6, 2)},
      {"tetrahedron", TetrahedronMesh(), std::vector(4, 2)},
      {"blunt roof", HeightFieldMesh(2, 1, 10, 10, roof), {2, 2}},
      {"coarse cylinder", CylinderMesh(5, 9, 12, 1), {2, 2, 4}},
      {"pointed cone", ConeMesh(5, 0, 9, 32, 4, 1), {2, 5}},
      {"sphere", IcosphereMesh(7), {6}},
      {"noisy sphere", Noisy(IcosphereMesh(7, 4), 0.01), {6}},
      {"torus", TorusMesh(10, 3), {7}},
      {"noisy torus", Noisy(TorusMesh(10, 3, 96, 32), 0.01), {7}},
      // Noise of 4 % of the edges, which leaves facets on a crease that lean towards both faces.
      {"rough sphere", Noisy(IcosphereMesh(20, 4), 0.06), {6}},
      {"rough cylinder", Noisy(CylinderMesh(10, 30, 64, 48, 8), 0.04), {2, 2, 4}},
      {"rough torus", Noisy(TorusMesh(20, 6, 96, 32), 0.05), {7}},
      {"rough frustum", Noisy(ConeMesh(10, 5, 20, 64, 24, 6), 0.04), {2, 2, 5}},
      // 8 %, with fans of slivers at the poles.
      {"rougher sphere", Noisy(SphereMesh(20, 64, 32), 0.16), {6}},
  };
  for (const auto& c : cases) EXPECT_EQ(Partition(c.mesh).Kinds(), c.kinds) << c.name;
}

/// A twisted blade 60 wide and 100 long, 3.2 thick at most, bent to a radius of `camber` across:
/// two skins that meet at sharp edges. It is open at both ends.
IndexedMesh Blade(double camber, double twist) {
  constexpr double kChord = 60, kSpan = 100, kThickness = 3.2;
  return Welded(ParametricMesh(160, 70, [=](double u, double v) {
    // The last column takes angle 0 instead of 2 pi, whose sine is not exactly zero in doubles.
    // Its points then equal those of the first column, and welding closes the section.
    const double angle = VKM2PI * (u == 1 ? 0 : u);
    const double x = kChord / 2 * std::cos(angle);
    // The sine puts one skin above the mid surface and the other below, up to 1.6 each at x = 0.
    // The last factor runs from 1.15 at x = -30 to 0.85 at x = 30, so the two edges are not mirror
    // images.
    const double reach = camber + kThickness / 2 * std::sin(angle) * (1 - 0.3 * x / kChord);
    const VKMMathPoint2D section(reach * std::sin(x / camber),
                                 reach * std::cos(x / camber) - camber);
    // The section turns steadily along the span, from 0 at one end to `twist` radians at the
    // other, so with a twist neither skin is exactly a cylinder.
    const double turn = twist * v;
    return VKMMathPoint(section.x * std::cos(turn) - section.y * std::sin(turn),
                        section.x * std::sin(turn) + section.y * std::cos(turn), kSpan * v);
  }));
}

TEST(MeshPartition, KeepsEveryFormOfAThinBladeNearItsVerticesAndWithinItsExtent) {
  const struct {
    double camber, twist, noise;
  } cases[] = {{300, 0, 0}, {160, 0.1, 0}, {300, 0.2, 0.003}, {1600, 0.3, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "camber " << c.camber << ", twist " << c.twist << ", noise " << c.noise);
    const IndexedMesh blade = Noisy(Blade(c.camber, c.twist), c.noise);
    const IndexedMesh moved = Moved(blade, kSkewMotion);
    // The partition gets the blade as it is, because the helper tilts it; the distances below use
    // the copy moved here by the same motion.
    for (const Segment& segment : Partition(blade).segments) {
      EXPECT_GT(segment.triangles.size(), 6u);
      // A free surface has no parameters to measure, so only its size is checked.
      if (!segment.form.IsSurface()) continue;
      std::vector<VKMMathPoint> points;
      for (const int triangle : segment.triangles) {
        for (const int corner : moved.triangles[triangle - 1])
          points.push_back(moved.points[corner]);
      }
      // Being near the vertices is not enough: a huge radius could hug a thin skin, so the form
      // must also be one that the extent of its points supports.
      EXPECT_TRUE(IsSupported(segment.form, points)) << CylinderRadius(segment.form);
      // The bound grows with the noise: 0.01 for the exact blade, 0.07 at noise 0.003 and 0.21 at
      // 0.01.
      EXPECT_LT(MeasureForm(segment.form, points).largestDistance, 0.01 + 20 * c.noise);
    }
  }
}

/// A patch of a cylinder 20 across its axis and 30 along it, or of a sphere 20 by 20, of radius
/// `ratio` times the patch's diagonal.
IndexedMesh GentlePatch(bool isSphere, double ratio) {
  const double radius = ratio * (isSphere ? std::hypot(20, 20) : std::hypot(20, 30));
  // The half angle makes the patch reach 10 to either side whatever the radius. At ratio 50 the
  // cylinder has radius 50 * 36.06 = 1803 and rises by only about 100 / (2 * 1803) = 0.028 over
  // its width.
  const double half = std::asin(10 / radius);
  return ParametricMesh(40, isSphere ? 40 : 60, [=](double u, double v) {
    const double across = (2 * u - 1) * half;
    if (!isSphere) {
      return VKMMathPoint(radius * std::sin(across), 30 * v, radius * (std::cos(across) - 1));
    }
    const double along = (2 * v - 1) * half;
    const VKMMathVector direction(std::sin(across), std::sin(along), 1);
    return VKMMathPoint(0, 0, -radius) + radius * direction.Normalized();
  });
}

TEST(MeshPartition, StoresAGentleRadiusOnlyWhereTheExtentSupportsIt) {
  const struct {
    const char* name;
    bool isSphere;
    double ratio;
  } cases[] = {{"cylinder", false, 50},
               {"flatter cylinder", false, 150},
               {"sphere", true, 50},
               {"flatter sphere", true, 110},
               {"far flatter sphere", true, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Segmentation found = Partition(GentlePatch(c.isSphere, c.ratio));
    // The recogniser's own limit decides which expectation applies, so a change of that constant
    // moves the cases between the two branches without an edit to the table.
    if (c.ratio > kMostRadiusPerExtent) {
      // Planes where they hold the vertices, else a free surface: no round form stands in.
      for (const Segment& segment : found.segments) {
        EXPECT_TRUE(segment.form.IsPlane() || !segment.form.IsSurface()) << segment.form.GetType();
      }
      continue;
    }
    ASSERT_EQ(found.segments.size(), 1u);
    const Form& form = found.segments.front().form;
    VKMMathPoint center;
    double radius = 0;
    if (c.isSphere) {
      ASSERT_TRUE(form.IsSphere()) << form.GetType();
      form.GetSphereParameters(center, radius);
    } else {
      ASSERT_TRUE(form.IsCylinder()) << form.GetType();
      radius = CylinderRadius(form);
    }
    // The error is taken relative to the true radius, which runs into the thousands.
    EXPECT_NEAR(radius / (c.ratio * (c.isSphere ? std::hypot(20, 20) : std::hypot(20, 30))), 1,
                1e-6);
  }
}

TEST(MeshPartition, LeavesAFreeFormInOnePiece) {
  const auto wave = [](double x, double y) { return std::sin(x / 2) * std::cos(y / 3); };
  const struct {
    int cells;
    double noise;
  } cases[] = {{20, 0}, {40, 0}, {80, 0}, {60, 0.005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cells << " cells, noise " << c.noise);
    const IndexedMesh sheet = Noisy(HeightFieldMesh(c.cells, c.cells, 20, 20, wave), c.noise);
    const Segmentation found = Partition(sheet);
    EXPECT_LE(found.segments.size(), 3U);
    // Only the first free segment is looked at, so more than 90 % of the triangles have to be in a
    // single piece, not spread over several free ones.
    EXPECT_GT(found.OfKind(Form::None).triangles.size(), 0.9 * sheet.triangles.size());
  }
}

TEST(MeshPartition, KeepsThinFansAndListsOnlyStraySlivers) {
  // Each triangle of the fan spans just 360 / 5000 = 0.072 degrees at the center, yet together
  // they make up a disc, which must stay a plane. A thin triangle alone is no sliver in this
  // sense.
  IndexedMesh mesh = DiscMesh(1, 5000, 1);
  const int first = static_cast<int>(mesh.points.size());
  // The three added points lie on one line, apart from the disc, so their triangle has no area and
  // no neighbour. It comes after the 5000 of the fan and therefore has number 5001.
  mesh.points.insert(mesh.points.end(), {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
  mesh.triangles.push_back({first, first + 1, first + 2});
  const Segmentation found = Partition(mesh);
  EXPECT_EQ(found.Kinds(), std::vector{2});
  ASSERT_EQ(found.slivers.Size(), 1);
  EXPECT_EQ(found.slivers[1], 5001);
}

/// The distance of a point from a form, from its parameters alone.
double DistanceFromForm(const Form& form, const VKMMathPoint& point) {
  VKMMathPoint center, other;
  VKMMathVector axis;
  double radius = 0, second = 0;
  // Height along the unit axis from `origin`, and distance from the axis.
  const auto axial = [&](const VKMMathPoint& origin) {
    const VKMMathVector unit = axis.Normalized();
    const double height = Dot(point - origin, unit);
    return std::pair(height, (point - origin - height * unit).Norm());
  };
  switch (form.GetType()) {
    case Form::Plane:
      form.GetPlaneParameters(center, axis);
      return std::abs(Dot(point - center, axis.Normalized()));
    case Form::Cylinder:
      form.GetCylinderParameters(center, axis, radius);
      return std::abs(axial(center).second - radius);
    case Form::Sphere:
      form.GetSphereParameters(center, radius);
      return std::abs((point - center).Norm() - radius);
    case Form::Torus: {
      form.GetTorusParameters(center, axis, radius, second);
      const auto [height, reach] = axial(center);
      // In the half plane through the axis the tube is a circle of radius `second` around (radius,
      // 0), which reduces the distance to two dimensions.
      return std::abs(std::hypot(reach - radius, height) - second);
    }
    case Form::Cone: {
      form.GetConeParameters(center, other, axis, radius, second);
      const auto [height, reach] = axial(center);
      const double length = Dot(other - center, axis.Normalized());
      // In the half plane through the axis the cone is the line from (0, radius) to (length,
      // second), taken as endless. With radii 10 and 5 at 10 apart, a point at height 0 and reach
      // 11 is |10 * 1 + 5 * 0| / hypot(10, 5) = 0.894 away.
      return std::abs(length * (reach - radius) - (second - radius) * height) /
             std::hypot(length, second - radius);
    }
    default:
      return 0;
  }
}

TEST(MeshPartition, StoresOnlyFormsThatHoldEveryVertexOfTheirSegment) {
  // Creases of a noisy, bumpy sheet leave scraps that join the free faces beside them, in every
  // copy that describes the same sheet.
  const auto bumps = [](double x, double y) {
    return 2 * std::abs(std::sin(x / 3)) * std::cos(y / 5) + 0.5 * std::abs(std::cos(y / 2));
  };
  std::vector<MeshVariant> copies =
      InvarianceTable(Noisy(HeightFieldMesh(70, 70, 40, 40, bumps), 0.5));
  // The calmer sheet is not a copy of the others; it joins the list because each entry is held to
  // its own tolerance and never compared with another.
  copies.push_back(InvarianceTable(Noisy(HeightFieldMesh(70, 70, 40, 40, bumps), 0.05)).front());
  copies.back().name = "less noisy";
  for (const MeshVariant& copy : copies) {
    SCOPED_TRACE(copy.name);
    const IndexedMesh sheet = Moved(copy.mesh, kSkewMotion);
    const auto mesh = MakePolyMesh(sheet);
    // The tolerance is asked of the region mesh for these very coordinates, so the bounds below
    // follow noise and scale without numbers of their own.
    const double tolerance = RegionMesh::Of(mesh->Store(), mesh->GetTriangles())->Tolerance();
    VKMPolyBuildPartitionOfMesh oper(mesh.Get());
    ASSERT_EQ(oper.Run(), 0);
    VKMPolyIntegerSetPartition* partition = nullptr;
    VKMPolySegmentLayer* layer = nullptr;
    oper.GetResult(partition, layer);
    int index = 0;
    for (const std::vector<int>& subset : *partition) {
      const Form form = layer->GetForm(++index);
      if (!form.IsSurface()) continue;
      double largest = 0, squares = 0;
      // Neighbouring triangles share corners. The set counts each vertex once, so the rms is not
      // weighted by how many triangles meet there.
      std::set<int> corners;
      for (const int triangle : subset) {
        for (const int corner : sheet.triangles[triangle - 1]) corners.insert(corner);
      }
      for (const int corner : corners) {
        const double distance = DistanceFromForm(form, sheet.points[corner]);
        largest = std::max(largest, distance);
        squares += distance * distance;
      }
      SCOPED_TRACE(testing::Message() << "segment " << index << " of kind " << form.GetType()
                                      << " and " << subset.size() << " triangles");
      // A single vertex may stray up to four tolerances, but the rms over the segment has to stay
      // within one, so a form cannot pass by being slightly wrong everywhere.
      EXPECT_LE(largest, 4 * tolerance);
      EXPECT_LE(std::sqrt(squares / corners.size()), tolerance);
    }
  }
}

/// The segments of a mesh as sets of the original's triangle numbers, each with its kind, in order.
std::vector<std::pair<std::vector<int>, int>> SegmentsOf(const MeshVariant& copy) {
  // This inverts the copy's numbering, which tells where each original triangle went, counting
  // from 0. With triangleOf = {2, 0, 1} the result is {2, 3, 1}, so triangle 3 of the copy is the
  // original's triangle 1.
  std::vector<int> originalOf(copy.triangleOf.size());
  for (size_t original = 0; original < copy.triangleOf.size(); ++original) {
    originalOf[copy.triangleOf[original]] = static_cast<int>(original) + 1;
  }
  const auto mesh = MakePolyMesh(copy.mesh);
  VKMPolyBuildPartitionOfMesh oper(mesh.Get());
  EXPECT_EQ(oper.Run(), 0);
  VKMPolyIntegerSetPartition* partition = nullptr;
  VKMPolySegmentLayer* layer = nullptr;
  oper.GetResult(partition, layer);
  std::vector<std::pair<std::vector<int>, int>> segments;
  if (!partition) return segments;
  for (const std::vector<int>& subset : *partition) {
    std::vector<int> triangles;
    for (const int triangle : subset) triangles.push_back(originalOf[triangle - 1]);
    std::ranges::sort(triangles);
    segments.emplace_back(std::move(triangles), layer->GetForm(std::ssize(segments) + 1).GetType());
  }
  // Sorting within and across the segments removes the order in which a copy happens to list them,
  // leaving just the grouping and the kinds to compare.
  std::ranges::sort(segments);
  return segments;
}

TEST(MeshPartition, GivesTheSameSegmentsInEveryCopyOfTheMesh) {
  // A noisy scan of bumps and creases, and an exact part of round faces that meet at tangent
  // joins: rounding, numbering and winding decide nothing.
  const auto bumps = [](double x, double y) {
    return 2 * std::abs(std::sin(x / 3)) * std::cos(y / 5) + 0.5 * std::abs(std::cos(y / 2));
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
  } shapes[] = {
      {"noisy sheet", Noisy(HeightFieldMesh(70, 70, 40, 40, bumps), 0.5)},
      {"bottle", Bottle(5)},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::vector<MeshVariant> copies =
        InvarianceTableAndFar(Moved(shape.mesh, kSkewMotion), {1e6, -1e6, 1e6});
    const auto expected = SegmentsOf(copies.front());
    // Without this, copies that all came back as one piece, or as none, would agree and prove
    // nothing.
    EXPECT_GT(expected.size(), 3U);
    // The first copy is run again as well, which also checks that a second run repeats the first.
    for (const MeshVariant& copy : copies) {
      SCOPED_TRACE(copy.name);
      EXPECT_EQ(SegmentsOf(copy), expected);
    }
  }
}

TEST(MeshPartition, KeepsToTheSelectionAndRefusesBadMeshes) {
  // Numbers may repeat or lie outside the mesh: the 32 triangles of the grid leave only 1 and 2 of
  // this list, each counted once.
  const VKMRawCollint selection{2, 1, 1, 0, -3, 999};
  const Segmentation found = Partition(GridMesh(4, 4), &selection);
  ASSERT_EQ(found.segments.size(), 1U);
  EXPECT_EQ(found.segments[0].triangles, (std::vector{1, 2}));
  // An empty mesh is no error: the helper expects status 0 and finds no segments.
  EXPECT_TRUE(Partition({}).segments.empty());

  IndexedMesh spoilt = GridMesh(4, 4);
  spoilt.points[3].z = std::nan("");
  EXPECT_NE(VKMPolyBuildPartitionOfMesh(MakePolyMesh(spoilt).Get()).Run(), 0);
  EXPECT_NE(VKMPolyBuildPartitionOfMesh(nullptr).Run(), 0);
}

TEST(PatchDetection, GrowsExactlyTheFaceUnderTheSeedAndNoOtherKind) {
  for (const IndexedMesh& shape : {Bottle(1), Bottle(5), FilletedSheet(20, 30)}) {
    // The mesh needs the same tilt as the helper's, so that the faces of the partition and the
    // seeds drawn from them refer to equal geometry.
    const auto mesh = MakePolyMesh(Moved(shape, kSkewMotion));
    for (const Segment& face : Partition(shape).segments) {
      for (const int seed : {face.triangles.front(), face.triangles[face.triangles.size() / 2],
                             face.triangles.back()}) {
        // These shapes consist of planes, cylinders and cones, so 0, 6 and 7 must be refused for
        // every seed, and 2, 4 or 5 accepted only on a face of that kind.
        for (const int kind : {0, 2, 4, 5, 6, 7}) {
          SCOPED_TRACE(testing::Message() << "seed " << seed << ", kind " << kind);
          VKMPolyIntegerSetPartition partition;
          VKMPolySegmentLayer layer;
          const int status = VKMPolyDetectPatch().Run(kind, seed, mesh.Get(), mesh->GetTriangles(),
                                                      partition, layer);
          if (kind != face.form.GetType()) {
            // A refusal is a negative status and must leave the partition empty, not holding a
            // half-grown patch.
            EXPECT_LT(status, 0);
            EXPECT_EQ(partition.GetNbSubSets(), 0);
            continue;
          }
          EXPECT_EQ(status, 0);
          EXPECT_TRUE(std::ranges::equal(partition.GetSubSet(1), face.triangles));
          EXPECT_EQ(layer.GetForm(1).GetType(), kind);
        }
      }
    }
  }
}

TEST(MeshGeodesic, TakesTheShortestWayRoundAHole) {
  const IndexedMesh ring = AnnulusMesh(5, 8, 32, 3);
  // The small grid floats above the ring without touching it, so its vertices have valid numbers
  // but cannot be reached from the ring.
  const auto mesh = MakePolyMesh(Joined(ring, Moved(GridMesh(1, 1), VKMMathVector(0, 0, 9))));
  const auto innerVertex = [&](double angle) {
    const VKMMathPoint target(5 * std::cos(angle), 5 * std::sin(angle), 0);
    const auto distance = [&](const VKMMathPoint& point) { return point.DistanceTo(target); };
    return static_cast<int>(std::ranges::min_element(ring.points, {}, distance) -
                            ring.points.begin()) +
           1;
  };
  VKMSmgMeshGeodesicOperator geodesic(nullptr, mesh.Get());
  geodesic.SetStartExtremity(innerVertex(0));
  // The end lies 20 of 32 columns round the hole, so the shorter way goes back over the other 12.
  geodesic.SetEndExtremity(innerVertex(VKM2PI * 20 / 32));
  ASSERT_EQ(geodesic.Run(), 0);
  EXPECT_EQ(geodesic.GetShortestPath().front(), innerVertex(0));

  VKMPolyMCurve curve(mesh.Get());
  EXPECT_FALSE(curve.IsRegular());
  for (const int vertex : geodesic.GetShortestPath()) curve.AppendVertex(vertex);
  EXPECT_TRUE(curve.IsRegular());
  // One step along the inner circle is a chord of 2 * 5 * sin(pi / 32), about 0.98, and twelve of
  // them give 11.76.
  EXPECT_NEAR(curve.GetLength(), 12 * 10 * std::sin(VKMPI / 32), 1e-9);
  EXPECT_NE(curve.AppendVertex(0), S_OK);
  // Going back to the start repeats a vertex and jumps across the hole without an edge, so the
  // curve stops being regular.
  curve.AppendVertex(innerVertex(0));
  EXPECT_FALSE(curve.IsRegular());

  // The three ends are a number below the range, a vertex of the separate grid and a number above
  // the range. The operator is reused after a success, so a failed run must also drop the earlier
  // path.
  for (const int end : {0, mesh->GetMaxVertexNumber(), mesh->GetMaxVertexNumber() + 1}) {
    geodesic.SetEndExtremity(end);
    EXPECT_NE(geodesic.Run(), 0);
    EXPECT_TRUE(geodesic.GetShortestPath().empty());
  }
}

/// On a fine grid far from the origin the rounding of the coordinates outweighs any share of the
/// length: the equally short paths must still be told by it, giving the path found at home.
TEST(MeshGeodesic, TakesTheSamePathOfEquallyShortOnesFarAway) {
  const auto pathOn = [](double step, double far, bool isReversed) {
    IndexedMesh grid = GridMesh(40, 30, step);
    const VKMMathVector offset = kSkewMotion * VKMMathVector(1, 0.7, 0.3) * far;
    for (VKMMathPoint& point : grid.points) point = kSkewMotion * point + offset;
    const auto mesh = MakePolyMesh(grid);
    const int corner = 1;
    // Rows hold 41 vertices, so this is the vertex at column 40 of row 15. From the corner, the
    // same steps can be taken in different orders at equal length, so many paths tie.
    const int side = 1 + 15 * 41 + 40;
    VKMSmgMeshGeodesicOperator geodesic(nullptr, mesh.Get());
    geodesic.SetStartExtremity(isReversed ? side : corner);
    geodesic.SetEndExtremity(isReversed ? corner : side);
    EXPECT_EQ(geodesic.Run(), 0);
    std::vector<int> path = geodesic.GetShortestPath();
    // A path found from the other end is turned round before it is returned, so both directions
    // must settle the ties alike.
    if (isReversed) std::ranges::reverse(path);
    return path;
  };
  const std::vector<int> home = pathOn(1, 0, false);
  // At 1e6 doubles are about 1e-10 apart, which is 1e-7 of an edge of 0.001 but only 1e-10 of an
  // edge of 1. Paths are compared by vertex numbers, which neither step nor distance changes.
  for (const double step : {1.0, 0.01, 0.001}) {
    for (const double far : {0.0, 1e5, 1e6}) {
      SCOPED_TRACE(testing::Message() << "step " << step << ", " << far << " away");
      EXPECT_EQ(pathOn(step, far, false), home);
      EXPECT_EQ(pathOn(step, far, true), home);
    }
  }
}

}  // namespace
}  // namespace vkm::test
