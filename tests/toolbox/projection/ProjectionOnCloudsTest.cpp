/*
 * Checks VKMCldProjectionOper on meshes, scans and point clouds: nearest points, hits along a
 * direction, normals, and the cell and element that were hit. Foot runs one query and stores all
 * that the operator tells about it in the fixture, where the next query overwrites it. Unlike a
 * load, which replaces the targets, RemoveTriangle and AddTriangle edit a loaded mesh in the
 * search. The remaining tests follow the operator that is shared through a body's attributes and
 * the holder that merely points to one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "VKMCldD2SAttr.h"
#include "VKMCldProjectionOper.h"
#include "platform/base/VKMDictionary.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Oper = VKMCldProjectionOper;

class ProjectionOnClouds : public testing::Test {
protected:
  // Works in the coordinates of the targets, so tests that move a mesh must move the query too.
  // GetNormal comes after GetResult because it answers for the result type last asked for.
  VKMMathPoint Foot(const VKMMathPoint& point, Oper::VKMCldPrjResultType type = Oper::kOnMesh) {
    EXPECT_TRUE(oper.Run(point));
    VKMMathPoint foot;
    position = oper.GetResult(foot, type);
    hasNormal = oper.GetNormal(normal);
    oper.GetInfos(&index, &element, &cell, &kind);
    return foot;
  }

  ScopedFactory factory;
  Oper oper;
  Oper::VKMCldProjectionPosition position = Oper::kNoProjection;
  bool hasNormal = false;
  VKMMathVector normal;
  int index = -1;
  int element = -1;
  VKMCldUniCell* cell = nullptr;
  Oper::VKMCldPrjProjectionType kind = Oper::kNoElement;
};

TEST_F(ProjectionOnClouds, AgreesWithABruteForceSearchThroughEdits) {
  const auto wave = [](double x, double y) { return std::sin(x) * std::cos(0.7 * y); };
  VKMCldPolygon* mesh =
      MakeMesh(factory, Moved(HeightFieldMesh(12, 12, 10, 10, wave), kSkewMotion));
  ASSERT_TRUE(oper.LoadTargets({mesh}, true));
  Random random;
  // Each round removes the triangle just hit, so later queries meet a changed mesh. Rounds 0, 3,
  // up to 99 put it back, which leaves 66 fewer triangles at the end.
  for (int round = 0; round < 100; ++round) {
    const VKMMathPoint point = kSkewMotion * (VKMMathPoint(5, 5, 0) + random.Vector(7));
    const VKMMathPoint foot = Foot(point);
    EXPECT_NEAR(point.DistanceTo(foot), DistanceToMesh(ArraysOf(*mesh), point), 1e-9);
    ASSERT_EQ(cell, mesh);
    const auto [a, b, c] = mesh->GetCornerPoints(element);
    // The foot must lie on the very triangle that is named, not merely at the right distance.
    EXPECT_NEAR(DistanceToMesh({{a, b, c}, {{0, 1, 2}}}, foot), 0, 1e-9);
    // For a vertex hit, index counts the triangle's corners from 0.
    if (kind == Oper::kVertex) {
      EXPECT_TRUE(Near(foot, mesh->GetCornerPoints(element)[index]));
    }

    // Read before the removal, while the number still stands for this triangle.
    const VKMCldPolygon::Corners corners = mesh->GetCorners(element);
    // The operator drops the triangle while the mesh still has it. Adding goes the other way: the
    // mesh makes the triangle first, and the operator takes the number it returns.
    EXPECT_TRUE(oper.RemoveTriangle(mesh, element));
    mesh->RemoveTriangle(element);
    if (round % 3 == 0) {
      EXPECT_TRUE(oper.AddTriangle(mesh, mesh->AddTriangle(corners)));
    }
  }
  // Number 0, a null mesh and a mesh that was not loaded are each refused.
  EXPECT_FALSE(oper.AddTriangle(mesh, 0));
  EXPECT_FALSE(oper.AddTriangle(nullptr, 1));
  EXPECT_FALSE(oper.RemoveTriangle(MakeMesh(factory, GridMesh(1, 1)), 1));
}

TEST_F(ProjectionOnClouds, EachResultTypeHasItsPositionAndNormalAtABorder) {
  ASSERT_TRUE(oper.LoadTargets({MakeMeshBody(factory, Moved(GridMesh(4, 4), kSkewMotion))}, false));
  const struct {
    Oper::VKMCldPrjResultType type;
    // The position expected past the border, at x = 5, where the foot is (4, 1.5, 0). There the
    // linear and cubic types report 2, as they do for a foot inside the grid, while the others
    // report 1.
    int position;
    bool hasNormal;
  } cases[] = {{Oper::kRaw, 1, false},
               {Oper::kOnMesh, 1, true},
               {Oper::kExact, 1, true},
               {Oper::kLinear, 2, false},
               {Oper::kCubic, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    for (const double x : {3.3, 5.0}) {
      const VKMMathPoint foot = Foot(kSkewMotion * VKMMathPoint(x, 1.5, 2), c.type);
      EXPECT_TRUE(Near(foot, kSkewMotion * VKMMathPoint(std::min(x, 4.0), 1.5, 0)));
      EXPECT_EQ(position, x < 4 ? 2 : c.position);
      EXPECT_EQ(hasNormal, c.hasNormal);
      // The flag serves as the z component, so a type without a normal must give the zero vector.
      EXPECT_TRUE(Near(normal, kSkewMotion * VKMMathVector(0, 0, c.hasNormal)));
    }
  }
}

TEST_F(ProjectionOnClouds, HitsAlongADirectionFromBothSidesAndFailsCleanly) {
  ASSERT_TRUE(oper.LoadTargets({MakeMesh(factory, Moved(GridMesh(4, 4), kSkewMotion))}, false));
  const VKMMathVector direction = kSkewMotion * VKMMathVector(1, 0.5, 3);
  const VKMMathPoint hit = kSkewMotion * VKMMathPoint(1.3, 2.4, 0);
  oper.SetProjectionDirection(direction.ToArray().data());
  for (const int mode : {1, 2}) {
    oper.SetProjectionMode(mode);
    // The start lies twice the direction before the hit or three times past it, so both modes must
    // search the line both ways.
    for (const double side : {-2.0, 3.0}) EXPECT_TRUE(Near(Foot(hit + side * direction), hit));
  }

  // This point is in the plane of the mesh but 5 past its edge, so its line meets the plane
  // outside the grid and the query fails. The NaN point must fail as well, with no result type
  // reporting a projection.
  const VKMMathPoint beside = kSkewMotion * VKMMathPoint(9, 2, 0);
  for (const VKMMathPoint& point : {beside, VKMMathPoint(std::nan(""), 0, 0)}) {
    EXPECT_FALSE(oper.Run(point));
    for (int type = 0; type <= 4; ++type) {
      VKMMathPoint foot;
      EXPECT_EQ(oper.GetResult(foot, Oper::VKMCldPrjResultType(type)), Oper::kNoProjection);
      EXPECT_FALSE(oper.GetNormal(normal));
      EXPECT_TRUE(normal.IsZero());
    }
  }
  EXPECT_FALSE(oper.Run(static_cast<const float*>(nullptr)));
  // An unknown mode gives the nearest point: the query that has just failed now finds the edge at
  // x = 4.
  oper.SetProjectionMode(7);
  EXPECT_TRUE(Near(Foot(beside), kSkewMotion * VKMMathPoint(4, 2, 0)));
}

TEST_F(ProjectionOnClouds, NamesTheCellHitAndForgetsItOnAReload) {
  VKMCldBody* body = MakeCloudBody(factory);
  VKMCldPolygon* mesh = AddMesh(body, GridMesh(1, 1));
  VKMCldScan* scan = AddScan(body, {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}});
  VKMCldCloud* cloud = AddCloud(body, {{20, 0, 0}, {21, 0, 0}});
  // A null entry is passed over, and the mesh is given twice, once in its body and once by itself.
  ASSERT_TRUE(oper.LoadTargets({nullptr, body, mesh}, true));
  const struct {
    double x;
    VKMCldUniCell* cell;
    int element, kind, position;
  } cases[] = {{11.5, scan, 2, 3, 2}, {13, scan, 3, 2, 1}, {22, cloud, 2, 2, 2}};
  for (const auto& c : cases) {
    Foot({c.x, 0, 1});
    EXPECT_EQ(std::tuple(cell, element, int{kind}, int{position}, hasNormal),
              std::tuple(c.cell, c.element, c.kind, c.position, false));
  }

  // The mesh is listed twice, and must leave the search all the same.
  EXPECT_TRUE(oper.RemoveTriangle(mesh, 1) && oper.RemoveTriangle(mesh, 2));
  Foot({0, 0, 1});
  EXPECT_EQ(cell, scan);

  // A load that finds no target still drops the old ones: the last result is gone and a new query
  // fails.
  EXPECT_FALSE(oper.LoadTargets({nullptr}, true));
  EXPECT_EQ(oper.GetResult(static_cast<double*>(nullptr), Oper::kCubic), Oper::kNoProjection);
  EXPECT_FALSE(oper.Run({0, 0, 1}));
}

TEST_F(ProjectionOnClouds, CubicResultLiftsAFacetOntoTheSphere) {
  VKMCldPolygon* mesh = MakeMesh(factory, IcosphereMesh(10, 2));
  ASSERT_TRUE(oper.LoadTargets({mesh}, true));
  for (int triangle = 1; triangle <= mesh->GetTriangleCount(); triangle += 7) {
    const auto [a, b, c] = mesh->GetCornerPoints(triangle);
    // The query is on the facet, a fifth of the way from the centroid to a corner. The mesh result
    // therefore stays below 9.9, and the cubic one has to rise to the radius of 10.
    const VKMMathPoint point = Lerp(Centroid(a, b, c), a, 0.2);
    EXPECT_LT(Foot(point).AsVector().Norm(), 9.9);
    EXPECT_NEAR(Foot(point, Oper::kCubic).AsVector().Norm(), 10, 0.02);
  }
}

TEST_F(ProjectionOnClouds, SharedOperatorLivesFromTheFirstUseToTheLast) {
  VKMCldBody* body = MakeMeshBody(factory, GridMesh(1, 1));
  Oper* shared = Oper::GetOperator(body);
  ASSERT_NE(shared, nullptr);
  // A list that starts with the same body gets the same operator and counts as a second use, so
  // two releases are needed before the attribute goes.
  EXPECT_EQ(Oper::GetOperator({body, MakeMeshBody(factory, GridMesh(2, 2))}), shared);
  Oper::ReleaseOperator(body);
  EXPECT_TRUE(shared->Run({0, 0, 1}));
  Oper::ReleaseOperator(VKMListPtrVKMGeometry{body});
  EXPECT_TRUE(body->GetAttributes().empty());
  // One release more than there were uses must pass without harm.
  Oper::ReleaseOperator(body);

  VKMCldBody* empty = MakeCloudBody(factory);
  EXPECT_EQ(Oper::GetOperator(empty), nullptr);
  EXPECT_TRUE(empty->GetAttributes().empty());
  // A list that starts with null gets no operator, although a usable body follows.
  EXPECT_EQ(Oper::GetOperator({nullptr, body}), nullptr);
  EXPECT_EQ(Oper::GetOperator(VKMListPtrVKMGeometry()), nullptr);
  // One that is never released goes with its geometry.
  EXPECT_NE(Oper::GetOperator(body), nullptr);
}

/// The normal is that of the mesh's oriented order: one sense over each piece in every copy,
/// with triangles of both windings, whichever way its lowest triangle faces, and outwards on the
/// closed ball.
TEST_F(ProjectionOnClouds, TheNormalFacesOneWayOverEachPieceInEveryCopy) {
  const VKMMathPoint centre = kSkewMotion * VKMMathPoint();
  const IndexedMesh ball = Moved(SphereMesh(10, 32, 16), kSkewMotion);
  // Cutting off the part above z = 7 leaves an open cup, which has no inside to settle which way
  // its normals face.
  const IndexedMesh cup =
      Without(ball, [&](const VKMMathPoint& p) { return (*kSkewMotion.Inverse() * p).z > 7; });
  Random random;
  std::vector<VKMMathVector> radials;
  for (int i = 0; i < 40; ++i) radials.push_back(random.Direction());
  for (const auto& [name, shape] : {std::pair{"ball", ball}, std::pair{"cup", cup}}) {
    for (const MeshVariant& variant : InvarianceTable(shape)) {
      SCOPED_TRACE(testing::Message() << name << ", " << variant.name);
      const VKMMathTransformation back = *variant.motion.Inverse();
      ASSERT_TRUE(oper.LoadTargets({MakeMeshBody(factory, variant.mesh)}, false));
      // On the ball the normal must face outwards, hence 1. On the cup 0 means not yet known: the
      // first foot sets the sense, and the rest of that copy must agree with it.
      double sense = std::string_view(name) == "ball" ? 1 : 0;
      for (std::size_t i = 0; i < radials.size(); ++i) {
        // Queries alternate between 1 outside and 1 inside the surface, so the normal cannot
        // simply point towards the query.
        const VKMMathPoint query = centre + (i % 2 ? 11 : 9) * radials[i];
        for (const auto type : {Oper::kOnMesh, Oper::kExact}) {
          const VKMMathPoint foot = back * Foot(OnVariant(variant, query), type);
          ASSERT_TRUE(hasNormal);
          // Both vectors are normalised, so the limit of 0.95 is a cosine, about 18 degrees,
          // whatever the scale of the copy.
          const double cosine = Dot((back * normal).Normalized(), (foot - centre).Normalized());
          if (sense == 0) sense = cosine > 0 ? 1 : -1;
          EXPECT_GT(sense * cosine, 0.95);
        }
      }
    }
  }
}

TEST_F(ProjectionOnClouds, AttributesAreRegisteredAndTheHolderOwnsNothing) {
  for (const char* id : {"VKMCldProjectionAttrId", "VKMCldD2SAttrId"}) {
    EXPECT_NE(VKMHWBAttrId::Find(id), nullptr);
    const auto binder = VKMFillDictionary::CreateExtension<VKMIHWBDomainBinder>(id);
    ASSERT_TRUE(binder);
    EXPECT_STREQ(binder->GetAttrIdName(), id);
  }
  VKMCldPolygon* mesh = MakeMesh(factory, GridMesh(1, 1));
  ASSERT_TRUE(oper.LoadTargets({mesh}, true));
  VKMCldD2SAttr holder;
  // The projector is the fixture's own member, not a heap object, so an attribute that deleted it
  // on release would break the last query.
  holder.SetProjector(&oper);
  mesh->PutAttribute(new VKMCldD2SAttr(holder));
  EXPECT_EQ(mesh->GetAttribute<VKMCldD2SAttr>()->GetProjector(), &oper);
  mesh->ReleaseAttribute(mesh->GetAttribute<VKMCldD2SAttr>());
  EXPECT_TRUE(oper.Run({0, 0, 1}));
}

}  // namespace
}  // namespace vkm::test
