/*
 * Checks the projection of a query onto a point cloud, which gives a foot and the normal fitted to
 * the points near it, and the sharing of a cloud's projection data between clients. The clouds
 * with a known answer are spheres and rings placed by a fixed skew motion, so the expected centres
 * and axes are images of the origin and the z axis under that motion. Normals are compared up to
 * their sign.
 */
#include <gtest/gtest.h>

#include "VKMCldProjectionManager.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Manager = VKMCldProjectionManager;

TEST(ProjectionManager, GivesTheRadialNormalOfADenseSphere) {
  const ScopedFactory factory;
  VKMCldBody* sphere = MakeCloudBody(factory, Moved(IcosphereMesh(10, 5).points), Precision::Float);
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  Random random;
  VKMMathPoint projected;
  VKMMathVector normal;
  for (int i = 0; i < 20; ++i) {
    const VKMMathVector radial = random.Direction();
    // The query stands 1 outside the radius of 10, so its foot is expected 10 out along the same
    // ray. The foot may miss that spot by 0.3, as the cloud has points only at the mesh's corners.
    ASSERT_TRUE(Manager::Project(centre + 11 * radial, sphere, projected, normal));
    EXPECT_TRUE(Near(projected, centre + 10 * radial, 0.3));
    EXPECT_TRUE(NearUpToSign(normal, radial, 2 * VKMDegreeToRadian));
  }

  // Three points are too few for a normal, and a null body has to be refused as well.
  VKMCldBody* triangle = MakeCloudBody(factory, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_FALSE(Manager::Project(centre, triangle, projected, normal));
  EXPECT_FALSE(Manager::Project(centre, nullptr, projected, normal));
}

TEST(ProjectionManager, GivesTheSameNormalFarFromTheOrigin) {
  const ScopedFactory factory;
  const VKMMathVector far(1e6, -7e5, 4e5);
  const std::vector<VKMMathPoint> home = Moved(IcosphereMesh(10, 5).points);
  VKMCldBody* near = MakeCloudBody(factory, home);
  VKMCldBody* moved = MakeCloudBody(factory, Moved(home, VKMMathTransformation(far)));
  Random random;
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  for (int i = 0; i < 20; ++i) {
    const VKMMathPoint query = centre + 10.3 * random.Direction();
    VKMMathPoint projected, projectedFar;
    VKMMathVector normal, normalFar;
    ASSERT_TRUE(Manager::Project(query, near, projected, normal));
    ASSERT_TRUE(Manager::Project(query + far, moved, projectedFar, normalFar));
    // Doubles near 1e6 step by about 1.2e-10, so 1e-9 leaves room for a few roundings. Floats
    // there step by 0.0625 and could not meet it.
    EXPECT_TRUE(Near(projectedFar, projected + far, 1e-9));
    EXPECT_TRUE(NearUpToSign(normalFar, normal, 1e-6));
  }
}

/// The rings of a ball are mirrored by every plane through its axis and a point of a ring, so the
/// normal under a query in such a plane lies in it, whichever of the points at one distance are
/// numbered first and however the ball is placed.
TEST(ProjectionManager, TakesTheNormalOfAllPointsAsNearAsTheLast) {
  const IndexedMesh rings = SphereMesh(10, 32, 16);
  const VKMMathVector mirrorNormal = kSkewMotion * VKMMathVector(0, 1, 0);
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  for (const MeshVariant& variant : InvarianceTable(Moved(rings, kSkewMotion))) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    VKMCldBody* ball = MakeCloudBody(factory, variant.mesh.points);
    const VKMMathTransformation back = *variant.motion.Inverse();
    for (const double latitude : {-1.0, -0.55, 0.2, 0.8, 1.35}) {
      SCOPED_TRACE(latitude);
      const VKMMathPoint query =
          kSkewMotion * VKMMathPoint(13 * std::cos(latitude), 0, 13 * std::sin(latitude));
      VKMMathPoint projected;
      VKMMathVector normal;
      ASSERT_TRUE(Manager::Project(OnVariant(variant, query), ball, projected, normal));
      // A scaled variant can change the length on the way home, so the normal is made a unit
      // vector before it is judged.
      normal = (back * normal).Normalized();
      // The symmetry about the plane is exact, hence 1e-6 across it. Within the plane nothing
      // balances the points above and below the query, hence the 3 degrees.
      EXPECT_NEAR(Dot(normal, mirrorNormal), 0, 1e-6);
      EXPECT_TRUE(NearUpToSign(normal, (query - centre).Normalized(), 3 * VKMDegreeToRadian));
    }
  }
}

/// Every point of a wavy ring lies at one distance from its centre, and its three-fold symmetry
/// makes its axis the normal of the plane of all of them, however they are numbered. A ring of
/// more points than are read leaves none nearer to fit.
TEST(ProjectionManager, TakesAllPointsOfARingAboutTheQuery) {
  const auto ring = [](int count, int start, bool isReversed) {
    std::vector<VKMMathPoint> points;
    for (int i = 0; i < count; ++i) {
      // Reversed, the numbering still begins at `start` but runs down: with 61 points from 5, i =
      // 0, 1, 6 give k = 5, 4, 60.
      const int k = (start + (isReversed ? count - i : i)) % count;
      const double longitude = 2 * VKMPI * k / count;
      // Heights stay within 10 * sin(0.4), about 3.9, against 10 across, so the axis is the
      // direction of least spread.
      const double latitude = 0.4 * std::sin(3 * longitude);
      points.emplace_back(10 * std::cos(latitude) * std::cos(longitude),
                          10 * std::cos(latitude) * std::sin(longitude), 10 * std::sin(latitude));
    }
    return Moved(points);
  };
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  const VKMMathVector axis = kSkewMotion * VKMMathVector(0, 0, 1);
  const ScopedFactory factory;
  VKMMathPoint projected;
  VKMMathVector normal;
  for (const int count : {61, 200, 1000}) {
    for (const auto& [start, isReversed] :
         {std::pair{0, false}, {count / 3 + 7, false}, {5, true}}) {
      SCOPED_TRACE(testing::Message()
                   << count << " points from " << start << (isReversed ? ", reversed" : ""));
      VKMCldBody* body = MakeCloudBody(factory, ring(count, start, isReversed));
      ASSERT_TRUE(Manager::Project(centre, body, projected, normal));
      // The plane of the whole ring passes through the centre, so a foot on that plane would be at
      // distance 0. The foot has to keep the distance of the points.
      EXPECT_NEAR((projected - centre).Norm(), 10, 1e-9);
      EXPECT_TRUE(NearUpToSign(normal, axis, 1e-6));
    }
  }
  EXPECT_FALSE(
      Manager::Project(centre, MakeCloudBody(factory, ring(2000, 0, false)), projected, normal));
}

TEST(ProjectionManager, LeavesABodyAsItsFirstClientFoundIt) {
  const ScopedFactory factory;
  for (const bool wasLoaded : {false, true}) {
    VKMCldBody* body = MakeCloudBody(factory, GridMesh(2, 2).points);
    if (wasLoaded) body->Load(VKMCldData::Projection);
    // Two loads need two unloads: after the first unload one client is left, so the data must
    // stay. The second restores the state that the first load found, and a third has no load to
    // match.
    EXPECT_TRUE(Manager::Load(body) && Manager::Load(body) && Manager::Unload(body));
    EXPECT_TRUE(body->IsLoaded(VKMCldData::Projection));
    EXPECT_TRUE(Manager::Unload(body));
    EXPECT_EQ(body->IsLoaded(VKMCldData::Projection), wasLoaded);
    EXPECT_FALSE(Manager::Unload(body));
  }
}

}  // namespace
}  // namespace vkm::test
