/*
 * Builds the tables of extreme and broken shapes that the hostile tests share, and runs a callback
 * on each row. Every row gets a factory of its own, and its geometry is made from the table just
 * before use. A fingerprint taken before and after the callback shows whether the input was
 * changed. A VKMError from the callback counts as a proper refusal, while other exceptions are not
 * caught. The remaining functions check results: whether points and edges are finite, and whether
 * lengths grow with the scale of the dome.
 */
#include "tests/hostile/HostileInputs.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "VKMBvqAlgoServices.h"
#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMVertex.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// Without arrays the row has no geometry at all, which differs from arrays that are empty.
struct Row {
  const char* name;
  std::optional<IndexedMesh> arrays;
  bool isEdited = false;
  /// For a copy of the dome, scaled and then moved, the scale; 0 for the others.
  double scale = 0;
};

constexpr double kHugeScale = 1e6;
constexpr double kTinyScale = 1e-8;

/// An open, curved patch, which most operators can work on.
IndexedMesh Dome(double scale = 1) {
  const VKMMathTransformation scaling(VKMMath3x3Matrix(scale), {});
  return Moved(SphereCapMesh(10, 1, 12, 4), scaling * kSkewMotion);
}

// Spoils one coordinate of two separate points, with opposite signs, so INFINITY puts both
// infinities in one mesh. The dome must have more than 17 points.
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
  // The step is added before the point is stored, so the first point is (1, 2, 3) plus the step. A
  // step of (0.5, 0.25, 0.125) gives (1.5, 2.25, 3.125), then (2, 2.5, 3.25). These fractions are
  // exact in binary, so the points lie exactly on the line. A zero step puts them all at (1, 2,
  // 3).
  for (VKMMathPoint& point : dome.points) point = next += step;
  return dome;
}

/// With a fin, a bow tie, a repeated triangle and one that repeats a vertex.
IndexedMesh NonManifold() {
  IndexedMesh dome = Dome();
  // Taken by value, because the insertion below may move the triangles in memory. Indices in these
  // arrays count from 0.
  const auto [a, b, c] = dome.triangles[20];
  // The index of the first new point. It must be read before the points are appended.
  const int added = static_cast<int>(dome.points.size());
  dome.points.push_back(dome.points[a] + VKMMathVector(1, 1, 2));
  dome.points.push_back(dome.points.front() + VKMMathVector(2, 0, 1));
  dome.points.push_back(dome.points.front() + VKMMathVector(2, 1, 2));
  // In order: a further triangle on edge a-b, one that meets the dome only at point 0, a second
  // copy of triangle 50, and one with no area, as it uses c twice.
  dome.triangles.insert(dome.triangles.end(),
                        {{a, b, added}, {0, added + 1, added + 2}, dome.triangles[50], {c, c, a}});
  return dome;
}

// ExpectSimilarLengths looks rows up by name and needs the one called "dome". The "far" row has
// scale 1, since moving a shape keeps its lengths. The edited row keeps 0, because with parts
// removed its lengths need not match.
std::vector<Row> Table() {
  return {
      {"dome", Dome(), false, 1},
      {"null", std::nullopt},
      {"empty", IndexedMesh{}},
      {"one point", IndexedMesh{{{1, 2, 3}}, {}}},
      {"collinear", Squeezed({0.5, 0.25, 0.125})},
      {"coincident", Squeezed({})},
      {"NaN", DomeWith(NAN)},
      {"infinity", DomeWith(INFINITY)},
      {"far", Moved(Dome(), VKMMathVector(1e7, -1e7, 1e7)), false, 1},
      {"huge", Dome(kHugeScale), false, kHugeScale},
      {"tiny", Dome(kTinyScale), false, kTinyScale},
      {"non-manifold", NonManifold()},
      {"removed and hidden", Dome(), true},
  };
}

std::array<VKMCldUniCell*, 3> CellsOf(const HostileInput& input) {
  return {input.mesh, input.scan, input.cloud};
}

// Puts the same points into a mesh, a scan, a cloud and a poly mesh, each of the first three in a
// body of its own, so that tests can choose the form their operator takes.
void Fill(HostileInput& input, const IndexedMesh& arrays, bool isEdited) {
  input.points = arrays.points;
  input.floats = Flattened<float>(arrays.points);
  input.doubles = Flattened(arrays.points);
  input.mesh = AddMesh(input.meshBody = MakeCloudBody(input.factory), arrays);
  input.scan = AddScan(input.scanBody = MakeCloudBody(input.factory), arrays.points);
  input.cloud = AddCloud(input.cloudBody = MakeCloudBody(input.factory), arrays.points);
  input.polyMesh = MakePolyMesh(arrays);

  // The box starts inside out, so the first finite point sets both corners. A point with even one
  // coordinate that is not finite is skipped whole.
  VKMMathPoint low(VKMdoubleMax, VKMdoubleMax, VKMdoubleMax), high(-low.AsVector());
  for (const VKMMathPoint& point : arrays.points) {
    if (!point.IsFinite()) continue;
    low = ComponentMin(low, point);
    high = ComponentMax(high, point);
  }
  // With no finite point, or with all of them in one place, the size keeps its initial value.
  // Tests derive tolerances and cell sizes from it, and an extent of zero would make those zero
  // too.
  if (low < high) input.size = low.DistanceTo(high);

  // The edits come last, so points, floats, doubles and size still describe the whole dome.
  if (!isEdited) return;
  // The list is evaluated before the loop starts, so its last entry is the count before any
  // removal.
  for (const int triangle : {1, 40, input.mesh->GetTriangleCount()})
    input.mesh->RemoveTriangle(triangle);
  for (const int triangle : {1, 40, input.polyMesh->GetMaxTriangleNumber()})
    input.polyMesh->RemoveTriangle(triangle);
  input.polyMesh->RemoveVertex(8);
  for (VKMCldUniCell* cell : CellsOf(input)) {
    for (const int position : {8, cell->GetPointCount()}) cell->RemovePointAt(position);
    // Hidden points keep their place and are only switched off, whereas those above are removed.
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
  for (const int vertex : input.polyMesh->GetVertices()) {
    values.push_back(vertex);
    for (const double coordinate : input.polyMesh->GetVertexPosition(vertex).ToArray()) {
      values.push_back(std::bit_cast<std::int64_t>(coordinate));
    }
  }
  for (const int triangle : input.polyMesh->GetTriangles()) {
    const auto [a, b, c] = input.polyMesh->GetTriangleVertices(triangle);
    values.insert(values.end(), {triangle, a, b, c});
  }
  return values;
}

// The size is a rough extent for choosing tolerances. Frame and height are filled in for the plain
// blocks and left at their defaults in the other rows.
struct BrepRow {
  const char* name;
  std::function<VKMBody*(VKMGeoFactory*)> make;
  double size = 1;
  VKMMathPlane frame;
  double height = 0;
};

std::vector<BrepRow> BrepTable() {
  const auto block = [](const VKMMathPoint& origin, double side) {
    // Captured by value, since the origin is a reference to a temporary that is gone when the row
    // is finally built. For side 1 the block measures 3 by 2 by 1, with a diagonal of about 3.74,
    // which the table gives as 4.
    return [=](VKMGeoFactory* factory) {
      return MakeBrepBlock(factory, SkewFrame(origin), 3 * side, 2 * side, side);
    };
  };
  const auto patch = [](const NurbsSurfaceData& surface) {
    return [=](VKMGeoFactory* factory) { return MakeBrepNurbsPatch(factory, surface); };
  };
  return {
      {"block", block({1, 2, 3}, 1), 4, SkewFrame({1, 2, 3}), 1},
      {"null", [](VKMGeoFactory*) { return nullptr; }, 1, {}, 0},
      {"empty", [](VKMGeoFactory* factory) { return factory->CreateBody(); }, 1, {}, 0},
      {"zero radius", patch(NurbsSphere(SkewFrame({1, 2, 3}), 0)), 1, {}, 0},
      {"zero extent", patch(WavySheet(SkewFrame({1, 2, 3}), 0, 0, 2)), 1, {}, 0},
      {"far", block({1e7, -1e7, 1e7}, 1), 4, SkewFrame({1e7, -1e7, 1e7}), 1},
      {"tiny", block({1, 2, 3}, 1e-7), 4e-7, SkewFrame({1, 2, 3}), 1e-7},
      {"NaN",
       [](VKMGeoFactory* factory) {
         VKMBody* body = MakeBrepBlock(factory, SkewFrame({1, 2, 3}), 3, 2, 1);
         // The platform builds nothing from a point that is not finite, but lets one be moved.
         VKMVertex* corner = VKMBvqAlgoServices::GetEdgeListFromBody(body)[1]->GetStartVertex();
         auto* point = dynamic_cast<VKMCartesianPoint*>(corner->GetPoint()->GetPoints()[0]);
         if (point) point->SetMathPoint({1, NAN, 3});
         // Null here means the corner could not be spoiled. ForEachHostileBrep then fails, as only
         // the row named "null" may have no body.
         return point ? body : nullptr;
       },
       4,
       {},
       0},
  };
}

/// Coordinates go in by their bits, so that NaN equals itself.
std::vector<std::int64_t> Fingerprint(const VKMBody* body) {
  std::vector<std::int64_t> values;
  if (!body) return values;
  VKMListPtrVKMFace faces;
  VKMCldEdgeFaceServices::GetFacesFromBody(body, faces);
  values.push_back(faces.Size());
  for (VKMEdge* edge : VKMBvqAlgoServices::GetEdgeListFromBody(const_cast<VKMBody*>(body))) {
    VKMMathPoint first, second, middle;
    values.push_back(
        SUCCEEDED(VKMBvqAlgoServices::GetEdgeMainPoints(edge, 0, first, second, middle)));
    for (const VKMMathPoint& point : {first, second, middle}) {
      for (const double coordinate : point.ToArray()) {
        values.push_back(std::bit_cast<std::int64_t>(coordinate));
      }
    }
  }
  return values;
}

}  // namespace

void ForEachHostileBrep(const std::function<void(HostileBrep&)>& use) {
  for (const BrepRow& row : BrepTable()) {
    SCOPED_TRACE(row.name);
    const ScopedFactory factory;
    HostileBrep input{row.name, factory.GetProtected(), nullptr, row.size, row.frame, row.height};
    try {
      // A row that cannot be built is a failure of the table, not of the code under test, so it is
      // reported apart from the callback and the next row goes on.
      input.body = row.make(factory);
    } catch (const VKMError& error) {
      ADD_FAILURE() << "the row cannot be built: " << error.what();
      continue;
    }
    ASSERT_TRUE(input.body || input.name == "null");
    const std::vector<std::int64_t> before = Fingerprint(input.body);
    try {
      use(input);
    } catch (const VKMError&) {
    }
    EXPECT_TRUE(Fingerprint(input.body) == before) << "input changed";
  }
}

// With Inputs::MayBeEdited the second fingerprint is not even taken, for callbacks whose operator
// works in place.
void ForEachHostileInput(const std::function<void(HostileInput&)>& use, Inputs inputs) {
  for (const Row& row : Table()) {
    SCOPED_TRACE(row.name);
    // Declared before the input, so the factory outlives the pointers held there.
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

// If the dome measured 2, the huge row should give 2e6 and the tiny one 2e-8, each within the
// relative tolerance. Rows missing from the map are skipped, and without a dome nothing is
// compared.
void ExpectSimilarLengths(const std::map<std::string, double>& lengths, double relative) {
  const auto dome = lengths.find("dome");
  if (dome == lengths.end()) return;
  for (const Row& row : Table()) {
    const auto length = lengths.find(row.name);
    if (row.scale == 0 || length == lengths.end()) continue;
    const double expected = row.scale * dome->second;
    EXPECT_NEAR(length->second, expected, relative * std::abs(expected)) << row.name;
  }
}

// Null passes, because an operator may decline to give a result. So does an entity without points.
testing::AssertionResult HasFinitePoints(const VKMCldGenEntity* entity) {
  for (const VKMMathPoint& point : entity ? entity->GetPoints() : std::vector<VKMMathPoint>()) {
    if (!point.IsFinite()) return testing::AssertionFailure() << "a point is not finite";
  }
  return testing::AssertionSuccess();
}

// An edge whose main points cannot be worked out is passed over. Only points that were obtained
// are judged.
testing::AssertionResult HasFiniteEdges(const VKMListPtrVKMEdge& edges) {
  for (VKMEdge* edge : edges) {
    VKMMathPoint first, second, middle;
    if (SUCCEEDED(VKMBvqAlgoServices::GetEdgeMainPoints(edge, 0, first, second, middle)) &&
        !(first.IsFinite() && second.IsFinite() && middle.IsFinite())) {
      return testing::AssertionFailure() << "an edge is not finite";
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult HasFiniteEdges(VKMBody* body) {
  return body ? HasFiniteEdges(VKMBvqAlgoServices::GetEdgeListFromBody(body))
              : testing::AssertionSuccess();
}

}  // namespace vkm::test
