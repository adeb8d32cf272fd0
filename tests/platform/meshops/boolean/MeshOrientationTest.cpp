/*
 * Checks that orienting a mesh turns its triangles consistently, with closed shells facing out of
 * the matter they bound. Oriented builds a mesh, orients its store in place and reads the arrays
 * back, and the tests then judge them by signed volume or by the area left unturned. Moved, scaled
 * and rewound copies must all pass, while a band with one side must be refused.
 */
#include <gtest/gtest.h>

#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

std::optional<IndexedMesh> Oriented(const IndexedMesh& mesh) {
  const auto polyMesh = MakePolyMesh(mesh);
  if (!OrientOutwards(polyMesh->Store())) return std::nullopt;
  return ArraysOf(*polyMesh);
}

/// Shells nest: a cavity faces into itself and an island in it outwards again, so the signed
/// volume is that of the matter, in every copy of the table.
TEST(MeshOrientation, ClosedShellsFaceOutOfTheirMatterInEveryCopy) {
  const auto box = [](double low, double high) {
    return BoxMesh({low, low, low}, {high, high, high});
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
    // The volume of the matter, whatever the winding of the input. In the "island in a cavity"
    // case the cavity is given outward and the island inward, both wrong, and the answer must
    // still be 216 - 64 + 8 = 160.
    double volume;
  } cases[] = {
      {"sphere", SphereMesh(3, 16, 8), Volume(SphereMesh(3, 16, 8))},
      {"hollow box", Joined(box(0, 4), TurnedOver(box(1, 3))), 64 - 8},
      {"island in a cavity", Joined(Joined(box(0, 6), box(1, 5)), TurnedOver(box(2, 4))),
       216 - 64 + 8},
      {"two boxes apart", Joined(box(0, 1), TurnedOver(box(2, 4))), 1 + 8},
      {"a box against another's face",
       Joined(BoxMesh({-2, -2, -2}, {0, 2, 2}), TurnedOver(BoxMesh({0, 0, 0}, {1, 1, 1}, 2))),
       32 + 1},
      {"a cavity against the wall", Joined(box(0, 4), BoxMesh({1, 1, 1}, {4, 3, 3}, 2)), 64 - 12},
  };
  for (const auto& c : cases) {
    for (const MeshVariant& variant : InvarianceTable(Moved(c.mesh, kSkewMotion))) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << variant.name);
      const std::optional<IndexedMesh> oriented = Oriented(variant.mesh);
      ASSERT_TRUE(oriented);
      // The inverse motion brings the copy back to its first size, and the tolerance is relative
      // to the expected volume.
      EXPECT_NEAR(Volume(Moved(*oriented, *variant.motion.Inverse())), c.volume, 1e-9 * c.volume);
    }
  }
}

// An open piece keeps the stored order of the triangles that hold the larger part of its area.
TEST(MeshOrientation, AnOpenPieceIsWoundAsMostOfItsAreaAndABandHasNoOrientation) {
  // An open cap encloses nothing, so volume cannot tell its sides apart.
  const IndexedMesh cap = Moved(SphereCapMesh(5, 1.0), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(cap)) {
    SCOPED_TRACE(variant.name);
    const std::optional<IndexedMesh> oriented = Oriented(variant.mesh);
    ASSERT_TRUE(oriented);
    EXPECT_TRUE(IsConsistentlyWound(*oriented));
    double kept = 0.0;
    for (std::size_t triangle = 0; triangle < oriented->triangles.size(); ++triangle) {
      const auto& [a, b, c] = variant.mesh.triangles[triangle];
      const double area =
          TriangleArea(variant.mesh.points[a], variant.mesh.points[b], variant.mesh.points[c]);
      // Triangles are compared by index, so orienting must keep their order in the list. Equal
      // corner triples mean that the triangle was not turned.
      kept += oriented->triangles[triangle] == variant.mesh.triangles[triangle] ? area : 0.0;
    }
    // Consistent winding alone would also accept the cap with its minority side chosen; this
    // comparison rules that out.
    EXPECT_GT(kept, Area(variant.mesh) / 2);
  }
  const auto band = MakePolyMesh(MoebiusMesh(5, 2));
  EXPECT_FALSE(OutwardTurns(band->Store()));
  EXPECT_FALSE(OrientOutwards(band->Store()));
  // A mesh without triangles gets no answer either.
  EXPECT_FALSE(OutwardTurns(MakePolyMesh()->Store()));
}

}  // namespace
}  // namespace vkm::test
