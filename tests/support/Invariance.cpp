/*
 * Builds altered copies of one mesh, each with the maps that lead from the original to the copy.
 * Each copy starts as a plain one with identity maps, and its maker changes just the parts that
 * differ: windings, triangle order, corner order, point order or position. The two shuffling
 * makers draw from one generator, so their order in the table is part of what a seed means. Moved,
 * turned and scaled copies share one path that applies a transformation and records it.
 */
#include "tests/support/Invariance.h"

#include <algorithm>
#include <numeric>

#include "platform/math/VKMMathLine.h"
#include "tests/support/Random.h"

namespace vkm::test {
namespace {

VKMMathPoint BoxCentre(const IndexedMesh& mesh) {
  // Without points there is no first point to start the box from, so the centre is a default
  // point.
  if (mesh.points.empty()) return {};
  VKMMathPoint low = mesh.points.front(), high = low;
  for (const VKMMathPoint& point : mesh.points) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], point[axis]);
      high[axis] = std::max(high[axis], point[axis]);
    }
  }
  return VKMMathPoint((low.AsVector() + high.AsVector()) * 0.5);
}

std::vector<int> Identity(std::size_t count) {
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// Each slot, from the last down, is swapped with a random one at or before it. Fewer than two
// values draw nothing from the generator.
template <class Value>
void Shuffle(std::vector<Value>& values, Random& random) {
  for (int index = static_cast<int>(values.size()) - 1; index > 0; --index)
    std::swap(values[index], values[random.Integer(0, index)]);
}

MeshVariant Plain(std::string name, const IndexedMesh& mesh) {
  return {std::move(name),
          mesh,
          {},
          1.0,
          Identity(mesh.triangles.size()),
          Identity(mesh.points.size()),
          false};
}

void TurnOver(std::array<int, 3>& triangle) { std::swap(triangle[1], triangle[2]); }

MeshVariant HalfTurned(const IndexedMesh& mesh) {
  MeshVariant variant = Plain("half turned", mesh);
  // Starts at 1, so the first triangle keeps its winding. A mesh of one triangle is left as it
  // was, hence the test on the size below.
  for (std::size_t index = 1; index < mesh.triangles.size(); index += 2)
    TurnOver(variant.mesh.triangles[index]);
  variant.isRewound = mesh.triangles.size() > 1;
  return variant;
}

// Half of the triangles turned over, all of them reordered, and a turned one first, so that an
// operator that takes the first face's winding as the truth takes the wrong one.
MeshVariant FirstFaceInward(const IndexedMesh& mesh, Random& random) {
  MeshVariant variant = Plain("face 1 inward", mesh);
  const std::size_t count = mesh.triangles.size();
  std::vector<int> order = Identity(count);
  Shuffle(order, random);
  variant.mesh.triangles.clear();
  for (std::size_t slot = 0; slot < count; ++slot) {
    std::array<int, 3> triangle = mesh.triangles[order[slot]];
    if (slot % 2 == 0) TurnOver(triangle);
    variant.mesh.triangles.push_back(triangle);
    // `order` gives the original triangle for a slot, and this stores the inverse. The order {2,
    // 0, 1} gives triangleOf {1, 2, 0}.
    variant.triangleOf[order[slot]] = static_cast<int>(slot);
  }
  variant.isRewound = count > 1;
  return variant;
}

MeshVariant CornersRotated(const IndexedMesh& mesh) {
  MeshVariant variant = Plain("corners rotated", mesh);
  for (std::size_t index = 0; index < mesh.triangles.size(); ++index) {
    std::array<int, 3>& triangle = variant.mesh.triangles[index];
    // Even triangles {a, b, c} become {b, c, a} and odd ones {c, a, b}. Both are cyclic shifts, so
    // the winding stays.
    std::rotate(triangle.begin(), triangle.begin() + 1 + index % 2, triangle.end());
  }
  return variant;
}

MeshVariant PointsShuffled(const IndexedMesh& mesh, Random& random) {
  MeshVariant variant = Plain("points shuffled", mesh);
  Shuffle(variant.pointOf, random);
  // Points are read from the original, since moving them within the copy would overwrite some not
  // yet moved. With pointOf {2, 0, 1}, point 0 goes to slot 2 and each corner 0 becomes 2.
  for (std::size_t index = 0; index < mesh.points.size(); ++index)
    variant.mesh.points[variant.pointOf[index]] = mesh.points[index];
  for (std::array<int, 3>& triangle : variant.mesh.triangles)
    for (int& corner : triangle) corner = variant.pointOf[corner];
  return variant;
}

// `scale` is only recorded: `motion` must already contain it, or lengths on the copy would not
// match.
MeshVariant Mapped(std::string name, const IndexedMesh& mesh, const VKMMathTransformation& motion,
                   double scale) {
  MeshVariant variant = Plain(std::move(name), mesh);
  for (VKMMathPoint& point : variant.mesh.points) point = motion * point;
  variant.motion = motion;
  variant.scale = scale;
  return variant;
}

MeshVariant Turned(std::string name, const IndexedMesh& mesh, double angle) {
  const VKMMathPoint centre = BoxCentre(mesh);
  const VKMMathLine axis(centre, VKMMathVector(2, 3, 5).Normalized());
  return Mapped(std::move(name), mesh, VKMMathTransformation(angle, axis), 1.0);
}

MeshVariant Scaled(std::string name, const IndexedMesh& mesh, double factor) {
  const VKMMathVector centre = BoxCentre(mesh).AsVector();
  // The shift keeps the centre in place. For a factor of 1000 and a centre at x = 2 it is 2 - 2000
  // = -1998, and 1000 * 2 - 1998 = 2.
  const VKMMathTransformation scaling(VKMMath3x3Matrix(factor), centre - centre * factor);
  return Mapped(std::move(name), mesh, scaling, factor);
}

}  // namespace

std::vector<MeshVariant> InvarianceTable(const IndexedMesh& mesh, unsigned seed) {
  Random random(seed);
  std::vector<MeshVariant> table;
  table.push_back(Plain("as given", mesh));
  table.push_back(HalfTurned(mesh));
  // Draws from `random` before the point shuffle does. Another draw in between, or a swap of the
  // two, would change the shuffled points for the same seed.
  table.push_back(FirstFaceInward(mesh, random));
  table.push_back(CornersRotated(mesh));
  table.push_back(PointsShuffled(mesh, random));
  table.push_back(Turned("turned 1e-3", mesh, 1e-3));
  table.push_back(Turned("turned 1", mesh, 1.0));
  table.push_back(
      Mapped("moved 1e5", mesh, VKMMathTransformation(VKMMathVector(1e5, -1e5, 1e5)), 1.0));
  table.push_back(Scaled("scaled 1e-3", mesh, 1e-3));
  table.push_back(Scaled("scaled 1e3", mesh, 1e3));
  return table;
}

std::vector<MeshVariant> InvarianceTableAndFar(const IndexedMesh& mesh, const VKMMathVector& offset,
                                               unsigned seed) {
  std::vector<MeshVariant> table = InvarianceTable(mesh, seed);
  // Goes last, so the other copies keep the positions they have in the plain table.
  table.push_back(Mapped("moved 1e6", mesh, VKMMathTransformation(offset), 1.0));
  return table;
}

VKMMathPoint OnVariant(const MeshVariant& variant, const VKMMathPoint& point) {
  return variant.motion * point;
}

}  // namespace vkm::test
