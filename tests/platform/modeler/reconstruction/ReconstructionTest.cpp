/*
 * Checks the way from a segmented triangle mesh to exact solids by comparing volumes, areas and
 * counts with closed formulas. Shapes and forms are written upright and share one skew motion.
 * Patches sorts the triangles by form into a poly body, the converter turns that into a shell, and
 * VolumeOnceClosed closes and measures it. Factory, patches and converter are declared in that
 * order, so the converter is destroyed before the body and map it was given. The last test hands
 * bare points straight to the face builder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/geometry/VKMSurface.h"
#include "platform/math/Simplex.h"
#include "platform/meshops/boolean/VKMPolyBooleanOper.h"
#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/meshops/regions/VKMPolySegmentLayer.h"
#include "platform/modeler/reconstruction/VKMBuildPolyBodyFromSegm.h"
#include "platform/modeler/reconstruction/VKMPGMCloseOperator.h"
#include "platform/modeler/reconstruction/VKMPolyBodySegToBrep.h"
#include "platform/modeler/reconstruction/VKMPolyBuildCanonicFace.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Topology.h"
#include "tests/support/BrepMeasures.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/PartShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Form = VKMPolyGeometricForm;
using Point = VKMMathPoint;
using Vector = VKMMathVector;

constexpr Vector kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// Forms of shapes that the skew motion has moved.

Form Plane(const Point& point, const Vector& normal) {
  Form form;
  form.SetPlane(kSkewMotion * point, kSkewMotion * normal);
  return form;
}
Form Level(double z) { return Plane({0, 0, z}, kZ); }
Form Cylinder(const Point& point, const Vector& axis, double radius) {
  Form form;
  form.SetCylinder(kSkewMotion * point, kSkewMotion * axis, radius);
  return form;
}
Form Cone(double radius, double height) {
  Form form;
  form.SetCone(kSkewMotion * Point(0, 0, height), kSkewMotion * Point(), {}, 0, radius);
  return form;
}
Form Sphere(double z, double radius) {
  Form form;
  form.SetSphere(kSkewMotion * Point(0, 0, z), radius);
  return form;
}
Form Torus(double z, double major, double minor) {
  Form form;
  form.SetTorus(kSkewMotion * Point(0, 0, z), kSkewMotion * kZ, major, minor);
  return form;
}

// Run leaves the intersection in its first operand, which is why `result` is read afterwards. A
// second mesh that is turned over stands for the space outside it, so passing one subtracts it, as
// the drilled shaft does.
IndexedMesh Common(const IndexedMesh& first, const IndexedMesh& second) {
  const auto result = MakePolyMesh(first);
  const auto tool = MakePolyMesh(second);
  VKMPolyBooleanOper oper;
  oper.SetFirstOperand(*result);
  oper.SetSecondOperand(*tool);
  oper.SetBooleanOperation(VKMPolyBooleanOper::Intersection);
  EXPECT_EQ(oper.Run(), S_OK);
  return ArraysOf(*result);
}

/// The patches of the tilted shape: each triangle goes to the form that it lies and faces along.
struct Patches {
  Patches(const IndexedMesh& shape, const std::vector<Form>& forms, bool splitsPieces = true) {
    const IndexedMesh mesh = Moved(shape, kSkewMotion);
    VKMPolyIntegerSetPartition partition;
    VKMPolySegmentLayer layer;
    for (const Form& form : forms) layer.SetForm(partition.MakeSubSet(), form);
    int number = 0;
    for (const auto& [i, j, k] : mesh.triangles) {
      const std::array corners{mesh.points[i], mesh.points[j], mesh.points[k]};
      // Sums the distances of the corners, plus 0.01 times the sine of the angle between the two
      // normals. The sine decides where the corners touch two forms at once, as on the rim shared
      // by a cylinder and its lid. It ignores the sign, so a mesh wound inwards finds the same
      // forms.
      const auto misfit = [&](const Form& form) {
        // A form without a surface costs a flat 0.1, so it takes the triangles that fit no listed
        // surface better than that.
        if (!form.IsSurface()) return 0.1;
        const Vector normal = TriangleCross(corners[0], corners[1], corners[2]).Normalized();
        double sum = 0.01 * Cross(normal, form.NormalAt(corners[0])).Norm();
        for (const Point& corner : corners) sum += std::abs(form.SignedDistance(corner));
        return sum;
      };
      // Subsets count from 1 in the order of the forms, hence the + 1; on a tie the earlier form
      // wins.
      partition.AddElement(std::ranges::min_element(forms, {}, misfit) - forms.begin() + 1,
                           ++number);
    }
    VKMBuildPolyBodyFromSegm builder(nullptr, nullptr, MakePolyMesh(mesh));
    builder.SetTrimFillets(splitsPieces);
    builder.SetPartition(&partition, &layer);
    builder.Run();
    builder.GetResult(body, formsByFace);
  }
  ~Patches() {
    body->Release();
    delete formsByFace;
  }

  VKMPolyBody* body = nullptr;
  VKMMapOfPtrToPtr* formsByFace = nullptr;
};

// A missing shell counts as volume 0, so the comparison with a positive volume fails instead of
// reading through null.
double VolumeOnceClosed(VKMBody* shell) {
  if (!shell) return 0;
  VKMPGMCloseOperator closer(*shell->GetFactory(), nullptr, *shell);
  closer.Run();
  return SolidVolume(closer.GetResult());
}

/// The common volume of a cylinder and a thinner one that crosses its axis squarely.
double CrossHoleVolume(double radius, double holeRadius) {
  constexpr int kSteps = 2000;
  double volume = 0;
  for (int i = 0; i < kSteps; ++i) {
    // Midpoint rule over slices of the hole at height r cos(angle). A slice is 2 r sin(angle)
    // wide, 2 sqrt(R^2 - r^2 cos^2(angle)) long and r sin(angle) d(angle) thick, and the term
    // below is their product.
    const double angle = VKMPI * (i + 0.5) / kSteps;
    volume += 4 * Square(holeRadius * std::sin(angle)) * VKMPI / kSteps *
              std::sqrt(Square(radius) - Square(holeRadius * std::cos(angle)));
  }
  return volume;
}

TEST(PatchesToBrep, GivesTheExactSolidAndAgainWithAnyPatchRebuilt) {
  IndexedMesh drill = Moved(CylinderMesh(3, 30, 40, 1), Vector(0, 0, -15));
  // Swapping the coordinates in a cycle is a rotation, so the winding survives while the axis
  // turns from z to x.
  for (Point& point : drill.points) point = {point.z, point.x + 1e-3, point.y + 10};
  // The cut misses the meridians of the meshes, at which it would leave slivers without area.
  IndexedMesh halfSpace = BoxMesh({-50, 0, -50}, {50, 50, 50});
  // The shear turns the wall y = 0 into y = x / 16, which still contains the z axis and so halves
  // a shape of revolution about it exactly.
  for (Point& point : halfSpace.points) point.y += point.x / 16;
  const Form cut = Plane({}, {-1, 16, 0});
  const IndexedMesh ball = IcosphereMesh(10);
  const double ballVolume = 4000 * VKMPI / 3;
  // Volume that a flat cuts off the ball. Flats at 8.1 leave caps of height 1.9, and as 8.1^2 +
  // 8.1^2 = 131.22 exceeds 100, the caps do not overlap and can be subtracted one by one.
  const auto cap = [](double height) { return VKMPI * height * height * (10 - height / 3); };
  const std::vector<Form> blockForms{Plane({-10, 0, 0}, kX), Plane({5, 0, 0}, kX), Plane({}, kY),
                                     Plane({0, 15, 0}, kY),  Level(-10),           Level(5),
                                     Cylinder({}, kY, 5)};

  const struct {
    const char* name;
    IndexedMesh mesh;
    std::vector<Form> forms;
    // Volumes of the ideal shapes, not of their meshes. The pin, in units of pi, adds a core of
    // radius 6 and height 4 (144), the quarter round about it (48 pi + 128 / 3) and a shaft of
    // radius 10 from z = 4 to 20 (1600), then half a ball. The filleted block has a section of 15
    // * 15 whose 5 * 5 corner gives way to a quarter disc: 225 - 25 + 6.25 pi.
    double volume;
  } cases[] = {
      {"sphere", ball, {Sphere(0, 10)}, ballVolume},
      {"torus", TorusMesh(10, 3), {Torus(0, 10, 3)}, 180 * VKMPI * VKMPI},
      {"pointed cone", ConeMesh(5, 0, 9, 32, 4, 1), {Level(0), Cone(5, 9)}, 75 * VKMPI},
      {"half cone",
       Common(ConeMesh(5, 0, 9, 32, 4, 1), halfSpace),
       {Level(0), Cone(5, 9), cut},
       37.5 * VKMPI},
      {"cylinder wound inwards",
       TurnedOver(CylinderMesh(5, 9, 8, 1)),
       {Cylinder({}, kZ, 5), Level(0), Level(9)},
       225 * VKMPI},
      {"pin",
       Pin(),
       {Level(0), Torus(4, 6, 4), Cylinder({}, kZ, 10), Sphere(20, 10)},
       VKMPI * (144 + 48 * VKMPI + 128.0 / 3 + 1600) + ballVolume / 2},
      {"block with a fillet", FilletedBlock(), blockForms, 15 * (200 + 6.25 * VKMPI)},
      {"elbow", Common(TorusMesh(10, 3), halfSpace), {Torus(0, 10, 3), cut}, 90 * VKMPI * VKMPI},
      {"ball with three flats",
       Common(ball, BoxMesh({-20, -20, -8.1}, {8.1, 20, 8.1})),
       {Sphere(0, 10), Level(8.1), Level(-8.1), Plane({8.1, 0, 0}, kX)},
       ballVolume - 3 * cap(1.9)},
      {"cross-drilled shaft",
       Common(CylinderMesh(10, 20, 64, 7), TurnedOver(drill)),
       {Cylinder({}, kZ, 10), Level(0), Level(20), Cylinder({0, 1e-3, 10}, kX, 3)},
       2000 * VKMPI - CrossHoleVolume(10, 3)},
      {"hollow ball",
       Joined(ball, TurnedOver(IcosphereMesh(5))),
       {Sphere(0, 10), Sphere(0, 5)},
       ballVolume * 7 / 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedFactory factory;
    const Patches patches(c.mesh, c.forms);
    VKMPolyBodySegToBrep converter(factory, nullptr, nullptr, patches.body, patches.formsByFace);
    EXPECT_EQ(converter.Run(), 0);
    EXPECT_EQ(converter.GetListOfFacesKO().AsVector(), std::vector<int>());
    EXPECT_NO_THROW(
        EXPECT_NEAR(VolumeOnceClosed(converter.GetResult()), c.volume, 2e-5 * c.volume));

    VKMMapOfIntToPtr bodies;
    converter.GetResult(bodies);
    for (int patch = 1; patch <= bodies.Size(); ++patch) {
      SCOPED_TRACE(patch);
      // With one entry cleared and the others kept, RunUpdate must give back a whole shell of the
      // same volume.
      bodies[patch] = nullptr;
      converter.RunUpdate(patches.body, patches.formsByFace, bodies);
      EXPECT_NO_THROW(
          EXPECT_NEAR(VolumeOnceClosed(converter.GetResult()), c.volume, 2e-5 * c.volume));
    }
  }
}

TEST(PatchesToBrep, LeadsTheSeamRoundStaggeredSlots) {
  // Each slot spans three quarters of a turn, so no straight seam passes both.
  const IndexedMesh tube = Without(TubeMesh(10, 20, 32, 10), [](const Point& p) {
    return (p.z > 4 && p.z < 6 && p.x < std::abs(p.y)) ||
           (p.z > 14 && p.z < 16 && -p.x < std::abs(p.y));
  });
  const ScopedFactory factory;
  const Patches patches(tube, {Cylinder({}, kZ, 10)});
  VKMPolyBodySegToBrep converter(factory, nullptr, nullptr, patches.body, patches.formsByFace);
  ASSERT_EQ(converter.Run(), 0);
  const VKMFace* face = converter.GetResult()->GetAllFaces().front();
  // The seam joins the two rims into one loop and each slot adds one. The slots take 2 * 2 * 3/4 =
  // 3 from the height of 20, which leaves the 17 in the area.
  EXPECT_EQ(face->GetNbLoops(), 3);
  EXPECT_NEAR(face->CalcArea(), 20 * VKMPI * 17, 1e-3);
}

TEST(PatchesToBrep, CutsAWindowInAWholeTorus) {
  // A quarter turn of the outer half of the tube is missing.
  const IndexedMesh ring = Without(TorusMesh(10, 3), [](const Point& p) {
    return p.x > std::abs(p.y) && std::hypot(p.x, p.y) > 10;
  });
  const ScopedFactory factory;
  const Patches patches(ring, {Torus(0, 10, 3)});
  VKMPolyBodySegToBrep converter(factory, nullptr, nullptr, patches.body, patches.formsByFace);
  ASSERT_EQ(converter.Run(), 0);
  // The whole torus has 4 pi^2 * 10 * 3 = 120 pi^2. Per radian the outer half of the tube has 3 *
  // (10 pi + 6) = 30 pi + 18, and a quarter turn of it is missing.
  EXPECT_NEAR(converter.GetResult()->GetAllFaces().front()->CalcArea(),
              120 * VKMPI * VKMPI - VKMPIBY2 * (30 * VKMPI + 18), 1e-2);
}

TEST(PatchesToBrep, SewsAFreeFormToThePlanesRoundIt) {
  IndexedMesh block = BoxMesh({0, 0, 0}, {20, 20, 10}, 20);
  // The sine is 0 at x = 0 and x = 20 and points move along z alone, so walls and floor stay flat.
  // It averages to 0 over the width, which keeps the volume at 4000. The wavy top fits none of the
  // planes and falls to the empty form.
  for (Point& p : block.points) p.z *= 1 + 0.1 * std::sin(VKM2PI * p.x / 20) * std::cos(p.y / 5);
  const ScopedFactory factory;
  const Patches patches(block, {Form(), Level(0), Plane({}, kX), Plane({20, 0, 0}, kX),
                                Plane({}, kY), Plane({0, 20, 0}, kY)});
  VKMPolyBodySegToBrep converter(factory, nullptr, nullptr, patches.body, patches.formsByFace);
  ASSERT_EQ(converter.Run(), 0);
  EXPECT_EQ(converter.GetResult()->GetAllEdges().size(), 12U);
  EXPECT_NEAR(VolumeOnceClosed(converter.GetResult()), 4000, 2);
}

TEST(PatchesToBrep, ReportsWhatItCannotBuildOrSew) {
  const ScopedFactory factory;
  const Patches closed(IcosphereMesh(5, 1), {Form()});
  VKMPolyBodySegToBrep failing(factory, nullptr, nullptr, closed.body, closed.formsByFace);
  EXPECT_NE(failing.Run(), 0);
  EXPECT_EQ(failing.GetListOfFacesKO(), VKMRawCollint{1});
  EXPECT_EQ(CountObjects(factory), 0);

  // The lid lies on a plane that the wall does not come near.
  const Patches apart(CylinderMesh(5, 9, 64), {Cylinder({}, kZ, 5), Level(0), Level(9)});
  *static_cast<Form*>((*apart.formsByFace)[apart.body->GetFace(3)]) = Level(15);
  VKMPolyBodySegToBrep converter(factory, nullptr, nullptr, apart.body, apart.formsByFace);
  ASSERT_EQ(converter.Run(), 0);
  EXPECT_THROW(VolumeOnceClosed(converter.GetResult()), VKMError);
}

TEST(PolyBodyFromSegments, HasAFaceForEachSubsetOrEachPiece) {
  // The gap leaves two pieces on one plane. Level(7) attracts no triangle, and its empty subset
  // gives no face.
  const IndexedMesh halves =
      Without(GridMesh(5, 2), [](const Point& p) { return p.x > 2 && p.x < 3; });
  EXPECT_EQ(Patches(halves, {Level(7), Level(0)}, false).body->GetNbFaces(), 1);
  EXPECT_EQ(Patches(halves, {Level(7), Level(0)}, true).body->GetNbFaces(), 2);

  const Patches box(BoxMesh({}, {1, 1, 1}, 3), {Level(0), Level(1), Plane({}, kX), Plane({}, kY),
                                                Plane({1, 0, 0}, kX), Plane({0, 1, 0}, kY)});
  EXPECT_EQ(box.body->GetNbVertices(), 8);
  EXPECT_EQ(box.body->GetNbEdges(), 12);
}

TEST(CanonicFace, CoversTheParameterRangeOfItsPoints) {
  const auto half = [](const IndexedMesh& mesh) {
    return Without(mesh, [](const Point& p) { return p.x > 0; });
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
    Form form;
    // Without it the face makes the full turn: the half tube gives 6 pi with the flag and 12 pi
    // without.
    bool boundsAngle;
    double area;
  } cases[] = {
      {"plane", GridMesh(4, 2), Level(0), false, 8},
      {"tube", TubeMesh(2, 3), Cylinder({}, kZ, 2), true, 12 * VKMPI},
      {"half tube", half(TubeMesh(2, 3)), Cylinder({}, kZ, 2), true, 6 * VKMPI},
      {"half tube, full turn", half(TubeMesh(2, 3)), Cylinder({}, kZ, 2), false, 12 * VKMPI},
      {"half cone", half(ConeMesh(3, 0, 4)), Cone(3, 4), true, 7.5 * VKMPI},
      {"sphere", IcosphereMesh(2), Sphere(0, 2), true, 16 * VKMPI},
      {"cap", SphereCapMesh(2, VKMPI / 3), Sphere(0, 2), true, 4 * VKMPI},
      {"half torus", half(TorusMesh(5, 1)), Torus(0, 5, 1), true, 10 * VKMPI * VKMPI},
      {"one circle", TubeMesh(2, 0), Cylinder({}, kZ, 2), true, 0},
      {"one line", GridMesh(4, 1, 0), Level(0), true, 0},
      {"no form", GridMesh(4, 2), Form(), true, 0},
      {"not finite", Moved(GridMesh(4, 2), Vector(NAN, 0, 0)), Level(0), true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedFactory factory;
    const std::vector<double> xyz = Flattened(Moved(c.mesh.points));
    const VKMBody* body = VKMPolyBuildCanonicFace::MakeFace(factory, c.form, xyz.size() / 3,
                                                            xyz.data(), c.boundsAngle);
    // Without a body, the number of objects left in the factory takes the place of the area, so an
    // expected 0 demands both a null result and an empty factory.
    EXPECT_NEAR(body ? body->GetAllFaces().front()->CalcArea() : CountObjects(factory), c.area,
                1e-6);
  }
}

}  // namespace
}  // namespace vkm::test
