#include "tests/hostile/HostileInputs.h"

#include <bit>
#include <cstdint>
#include <optional>

#include "platform/model/ScopedGeometry.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

struct Row {
  const char* name;
  std::optional<IndexedMesh> arrays;
  bool isEdited = false;
};

/// An open, curved patch, which most operators can work on.
IndexedMesh Dome(double scale = 1) {
  const VKMMathTransformation scaling(VKMMath3x3Matrix(scale), {});
  return Moved(SphereCapMesh(10, 1, 12, 4), scaling * kSkewMotion);
}

IndexedMesh DomeWith(double coordinate) {
  IndexedMesh dome = Dome();
  dome.points[17].y = coordinate;
  dome.points.back().x = -coordinate;  // on the border
  return dome;
}

/// The dome's triangles, on points along a line.
IndexedMesh Squeezed(const VKMMathVector& step) {
  IndexedMesh dome = Dome();
  VKMMathPoint next(1, 2, 3);
  for (VKMMathPoint& point : dome.points) point = next += step;
  return dome;
}

/// With a fin, a bow tie, a repeated triangle and one that repeats a vertex.
IndexedMesh NonManifold() {
  IndexedMesh dome = Dome();
  const auto [a, b, c] = dome.triangles[20];
  const int added = static_cast<int>(dome.points.size());
  dome.points.push_back(dome.points[a] + VKMMathVector(1, 1, 2));
  dome.points.push_back(dome.points.front() + VKMMathVector(2, 0, 1));
  dome.points.push_back(dome.points.front() + VKMMathVector(2, 1, 2));
  dome.triangles.insert(dome.triangles.end(),
                        {{a, b, added}, {0, added + 1, added + 2}, dome.triangles[50], {c, c, a}});
  return dome;
}

std::vector<Row> Table() {
  return {
      {"null", std::nullopt},
      {"empty", IndexedMesh{}},
      {"one point", IndexedMesh{{{1, 2, 3}}, {}}},
      {"collinear", Squeezed({0.5, 0.25, 0.125})},
      {"coincident", Squeezed({})},
      {"NaN", DomeWith(NAN)},
      {"infinity", DomeWith(INFINITY)},
      {"far", Moved(Dome(), VKMMathVector(1e7, -1e7, 1e7))},
      {"huge", Dome(1e6)},
      {"tiny", Dome(1e-8)},
      {"non-manifold", NonManifold()},
      {"removed and hidden", Dome(), true},
  };
}

std::array<VKMCldUniCell*, 3> CellsOf(const HostileInput& input) {
  return {input.mesh, input.scan, input.cloud};
}

void Fill(HostileInput& input, const IndexedMesh& arrays, bool isEdited) {
  input.points = arrays.points;
  input.floats = Flattened<float>(arrays.points);
  input.doubles = Flattened(arrays.points);
  input.mesh = AddMesh(input.meshBody = MakeCloudBody(input.factory), arrays);
  input.scan = AddScan(input.scanBody = MakeCloudBody(input.factory), arrays.points);
  input.cloud = AddCloud(input.cloudBody = MakeCloudBody(input.factory), arrays.points);

  VKMMathPoint low(VKMdoubleMax, VKMdoubleMax, VKMdoubleMax), high(-low.AsVector());
  for (const VKMMathPoint& point : arrays.points) {
    if (!point.IsFinite()) continue;
    low = ComponentMin(low, point);
    high = ComponentMax(high, point);
  }
  if (low < high) input.size = low.DistanceTo(high);

  if (!isEdited) return;
  for (const int triangle : {1, 40, input.mesh->GetTriangleCount()})
    input.mesh->RemoveTriangle(triangle);
  for (VKMCldUniCell* cell : CellsOf(input)) {
    for (const int position : {8, cell->GetPointCount()}) cell->RemovePointAt(position);
    for (const int position : {1, 30}) cell->SetActiveAt(position, false);
  }
}

/// Coordinates go in by their bits, so that NaN equals itself.
std::vector<std::int64_t> Fingerprint(const HostileInput& input) {
  std::vector<std::int64_t> values;
  if (!input.mesh) return values;
  for (const VKMCldUniCell* cell : CellsOf(input)) {
    for (const int position : cell->GetPositions()) {
      values.insert(values.end(), {position, cell->IsActiveAt(position)});
      for (const double coordinate : cell->GetPointAt(position).ToArray()) {
        values.push_back(std::bit_cast<std::int64_t>(coordinate));
      }
    }
  }
  for (const int triangle : input.mesh->GetValidTriangles()) {
    const auto [a, b, c] = input.mesh->GetCorners(triangle);
    values.insert(values.end(), {triangle, a, b, c});
  }
  return values;
}

}  // namespace

void ForEachHostileInput(const std::function<void(HostileInput&)>& use, Inputs inputs) {
  for (const Row& row : Table()) {
    SCOPED_TRACE(row.name);
    const ScopedFactory factory;
    HostileInput input;
    input.name = row.name;
    input.factory = factory;
    if (row.arrays) Fill(input, *row.arrays, row.isEdited);

    const std::vector<std::int64_t> before = Fingerprint(input);
    try {
      use(input);
    } catch (const VKMError&) {
    }
    EXPECT_TRUE(inputs == Inputs::MayBeEdited || Fingerprint(input) == before) << "input changed";
  }
}

testing::AssertionResult HasFinitePoints(const VKMCldGenEntity* entity) {
  for (const VKMMathPoint& point : entity ? entity->GetPoints() : std::vector<VKMMathPoint>()) {
    if (!point.IsFinite()) return testing::AssertionFailure() << "a point is not finite";
  }
  return testing::AssertionSuccess();
}

}  // namespace vkm::test
