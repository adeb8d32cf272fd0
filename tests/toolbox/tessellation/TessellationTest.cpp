/*
 * Turns bodies into meshes and scans through the different entry points and checks shape, facing,
 * records and leftovers. The parameterised tests run once for each of the two tessellators, chosen
 * by an environment variable that the fixture sets for the length of a test. The remaining tests
 * fix the tessellator themselves or study how it is chosen. Results are compared through area,
 * signed volume, free edges and the number of objects in the factory.
 */
#include <gtest/gtest.h>

#include "VKMCldPolygonServices.h"
#include "VKMCldTessTriangleInfo.h"
#include "VKMCldTessVertexInfo.h"
#include "VKMCldTessellatorError.h"
#include "platform/base/VKMRecord.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Services = VKMCldPolygonServices;

// Passed where a test wants no bound besides the sag.
constexpr double kNoLimit = VKMMathInfinite;

// Gives null both when the position has no record and when the record is of another type.
VKMCldTessVertexInfo* RecordAt(const VKMCldUniCell& cell, int position) {
  return dynamic_cast<VKMCldTessVertexInfo*>(cell.GetRecordAt(position));
}

/// Two straight edges, of which the second runs against the wire.
VKMBody* MakeBentWire(VKMGeoFactory& factory) {
  // One corner vertex serves both edges. The second edge is built from (4, 3, 0) down to the
  // corner and added reversed, so the wire still runs from the origin to (4, 3, 0).
  VKMVertex* corner = BuildVertex(factory, {4, 0, 0});
  return BuildWireBody(factory,
                       {{BuildStraightEdge(*BuildVertex(factory, {0, 0, 0}), *corner)},
                        {BuildStraightEdge(*BuildVertex(factory, {4, 3, 0}), *corner), kReversed}});
}

// Members are built in order and destroyed in reverse, so the variable is set before the block is
// made and stays set until the factory has gone.
class Tessellation : public testing::TestWithParam<const char*> {
protected:
  const ScopedEnvironment tessellator{"CLD_Tessellator", GetParam()};
  ScopedFactory factory;
  VKMBody* block = MakeBrepBlock(factory, SkewFrame(), 1, 2, 3);
};

// The tessellator's name becomes the test's name, so a failure tells which one it concerns.
INSTANTIATE_TEST_SUITE_P(, Tessellation, testing::Values("TesselateInCl", "VKMCldTessellator"),
                         [](const auto& run) { return std::string(run.param); });

TEST_P(Tessellation, GivesAClosedBlockThatFacesAsTheFormSays) {
  // All four meshes are made while this table is initialised, before the loop starts. The list
  // call also holds a null body, which must be passed over, and the third call gives a sag of 0.
  const struct {
    const char* name;
    VKMCldGenEntity* mesh;
    double volume;  // positive when it faces outwards
  } cases[] = {
      {"STL", Services::TessellateForSTL({block}, 0.1, kNoLimit, kNoLimit, nullptr), 6},
      {"list", Services::Tessellate({nullptr, block}, 0.1, kNoLimit, kNoLimit, nullptr, true), -6},
      {"body, no sag", Services::Tesselate(block, nullptr, 0, kNoLimit, kNoLimit), -6},
      {"settings", Services::Tessellate(block, nullptr, VKMTessSettings(0.1), false, true, true),
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.mesh, nullptr);
    const IndexedMesh mesh = ArraysOf(*c.mesh);
    // Eight points for six faces means that the faces share their corners, which the absence of
    // free edges confirms. The area is 2 * (2 + 3 + 6) = 22.
    EXPECT_EQ(mesh.points.size(), 8U);
    EXPECT_EQ(FreeEdgeCount(mesh), 0);
    EXPECT_TRUE(IsConsistentlyWound(mesh));
    EXPECT_NEAR(Area(mesh), 22, 1e-5);
    EXPECT_NEAR(Volume(mesh), c.volume, 1e-5);
  }
}

TEST_P(Tessellation, ASphereLosesLittleVolume) {
  const IndexedMesh mesh = ArraysOf(*Services::Tessellate(MakeBrepSphere(factory, SkewFrame(), 10),
                                                          nullptr, 0.01, kNoLimit, kNoLimit));
  EXPECT_EQ(FreeEdgeCount(mesh), 0);
  EXPECT_TRUE(IsConsistentlyWound(mesh));
  // The volume is negated because this call gives a mesh that faces inwards. The exact value is
  // 4188.79 for radius 10, and a mesh inside the sphere stays below it. A shell as thick as the
  // sag takes 3 * 0.01 / 10 = 0.3 percent, so a loss of 0.4 percent is the limit.
  EXPECT_LT(-Volume(mesh), 4188.79);
  EXPECT_GT(-Volume(mesh), 4188.79 * 0.996);
}

TEST_P(Tessellation, EachCornerHasOneRecordForTheFaceOfItsTriangle) {
  VKMBody* body = MakeBrepCylinder(factory, SkewFrame(), 10, 20);
  VKMCldPolygon* mesh = Services::TessellateWithInformations(body, nullptr, true, true, 0.05, 8, 0);
  for (const int triangle : mesh->GetValidTriangles()) {
    const auto* origin = dynamic_cast<VKMCldTessTriangleInfo*>(mesh->GetTriangleRecord(triangle));
    ASSERT_NE(origin, nullptr);
    for (const int vertex : mesh->GetCorners(triangle)) {
      int count = 0;
      // The records of a vertex form a linked list, and a vertex on the rim can carry records of
      // several faces. Exactly one must name the face of this triangle, and its parameters must
      // lead back to the vertex on that face's surface.
      for (auto* record = RecordAt(*mesh, vertex); record; record = record->Next()) {
        if (record->GetFace() != origin->GetFace()) continue;
        double uv[2];
        record->GetUVParameters(uv);
        EXPECT_TRUE(Near(record->GetFace()->GetSurface()->EvalPoint({uv[0], uv[1]}),
                         mesh->GetPointAt(vertex), 1e-4));
        ++count;
      }
      EXPECT_EQ(count, 1);
    }
  }
}

TEST_P(Tessellation, AWireGivesAScanInItsOwnDirection) {
  VKMBody* wire = MakeBentWire(*factory);
  VKMCldUniCell* scan = Services::Tessellate(wire, nullptr, VKMTessSettings(0.1), true, true, true);
  // The corner appears twice, once as the end of the first edge and once as the start of the
  // second.
  const std::vector<VKMMathPoint> expected{{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}};
  ASSERT_EQ(scan->GetPoints(), expected);
  for (const int position : scan->GetPositions()) {
    const VKMCldTessVertexInfo& record = *RecordAt(*scan, position);
    // Evaluating each record's own edge shows that the parameter is right for the reversed edge
    // too. Positions count from 1, the expected points from 0.
    EXPECT_TRUE(Near(record.GetEdge()->EvalPoint(record.GetWParameter()), expected[position - 1]));
  }
  VKMCldBody* both = Services::Tessellate({wire, block}, 0.1, 0, 0, factory, false);
  EXPECT_EQ(both->GetScans().size(), 1U);
  EXPECT_EQ(both->GetMeshes().size(), 1U);
  // The STL call takes the block and leaves the wire out, so one cell remains.
  EXPECT_EQ(Services::TessellateForSTL({wire, block}, 0.1, 0, 0, factory)->GetCellCount(), 1);
}

TEST_P(Tessellation, AFailureLeavesNothingBehind) {
  VKMBody* wire = MakeBentWire(*factory);
  VKMBody* point = BuildVertexBody(*factory, *BuildVertex(*factory, {1, 2, 3}));
  // Taken after the inputs are built, so any difference at the end comes from the failed calls.
  const int objects = CountObjects(factory);
  // A lone vertex or a null body gives nothing to tessellate, nor does an empty list. The STL call
  // and the one with records refuse a wire, although the call with settings accepts it in the test
  // above.
  EXPECT_EQ(Services::Tessellate({point, nullptr}, 0.1, 0, 0, nullptr, true), nullptr);
  EXPECT_EQ(Services::Tessellate(VKMListPtrVKMBody(), 0.1, 0, 0, factory, true), nullptr);
  EXPECT_EQ(Services::TessellateForSTL({wire}, 0.1, 0, 0, factory), nullptr);
  EXPECT_EQ(Services::TessellateWithInformations(wire, nullptr, true, true, 0.1, 0, 0), nullptr);
  EXPECT_EQ(Services::Tessellate(point, nullptr, VKMTessSettings(0.1), true, true, true), nullptr);
  EXPECT_EQ(Services::Tessellate(nullptr, nullptr, 0.1, 0, 0), nullptr);
  EXPECT_EQ(CountObjects(factory), objects);
}

/// Without an entity the mesh holds its points in doubles, so a body far from the origin measures
/// as it does at home. The library's own tessellator rounds them to floats, as the header says.
TEST(PlatformTessellation, ABlockFarFromTheOriginMeasuresAsAtHome) {
  const ScopedEnvironment tessellator{"CLD_Tessellator", "TesselateInCl"};
  const ScopedFactory factory;
  // Near 1e6 neighbouring floats are 0.0625 apart, far too coarse for the tolerances below, while
  // doubles are about 1e-10 apart.
  const VKMMathPlane frame = SkewFrame({1e6, -7e5, 4e5});
  VKMBody* far = MakeBrepBlock(factory, frame, 1, 2, 3);
  const struct {
    const char* name;
    VKMCldGenEntity* mesh;
  } cases[] = {
      {"body", Services::Tessellate(far, nullptr, 0.1, kNoLimit, kNoLimit)},
      {"records",
       Services::TessellateWithInformations(far, nullptr, true, true, 0.1, kNoLimit, kNoLimit)},
      {"settings", Services::Tessellate(far, nullptr, VKMTessSettings(0.1), false, true, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.mesh, nullptr);
    // Moved home before measuring, since products of coordinates near 1e6 would lose the digits
    // that the test is about.
    const IndexedMesh mesh = Moved(ArraysOf(*c.mesh), -frame.GetOrigin().AsVector());
    EXPECT_NEAR(Area(mesh), 22, 1e-9 * 22);
    // The entry points differ in the side they face, so the sign is left out here.
    EXPECT_NEAR(std::abs(Volume(mesh)), 6, 1e-9 * 6);
  }
}

TEST(PolyhedralTessellation, MergesTheFacesOrTakesTheFirstChainAndLeavesNothingElse) {
  const auto sheets = MakeRef<VKMPolyBody>();
  const auto wires = MakeRef<VKMPolyBody>();
  // The two unit squares lie side by side and share the edge at x 1, so merging leaves 4 + 4 - 2 =
  // 6 points. The two lines are apart, so they form two chains of three points, of which one is
  // taken.
  for (const double x : {0.0, 1.0}) {
    sheets->MakeFace(MakePolyMesh(Moved(GridMesh(1, 1), {x, 0, 0})));
    const auto line = VKMRef<VKMPolyLine>::Adopt(VKMPolyLine::New());
    for (const double y : {0.0, 1.0, 2.0}) line->AddVertex({x, y, 0});
    const auto vertexAt = [&](int index) {
      return wires->MakeVertex(VKMRef<VKMIPolyPoint>::Adopt(VKMPolyCurveVertex::New(line, index)));
    };
    // Vertex indices count from 1, so each edge spans its whole line.
    wires->MakeEdge(line, vertexAt(1), vertexAt(3));
  }
  const ScopedFactory factory;
  for (const auto& [source, points] : {std::pair(sheets, 6), std::pair(wires, 3)}) {
    VKMBody* body = BuildPolyhedralBody(*factory, *source);
    const int objects = CountObjects(factory);
    VKMCldUniCell* cell = Services::Tessellate(body, nullptr, VKMTessSettings(1), true, true, true);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetPointCount(), points);
    // Once the cell is removed the count must match, so no intermediate mesh or second chain may
    // stay in the factory.
    factory->Remove(cell);
    EXPECT_EQ(CountObjects(factory), objects);
  }
}

TEST(TessellatorChoice, FollowsTheVariableAndTheRecord) {
  const ScopedFactory factory;
  VKMBody* block = MakeBrepBlock(factory, SkewFrame(), 1, 2, 3);
  // Only the platform's tessellator records the vertices of the body.
  const auto usesOwn = [&](const char* variable) {
    const ScopedEnvironment tessellator("CLD_Tessellator", variable);
    // Walks the records of the first point until one names a vertex. Reaching the end without one
    // means that the library's own tessellator ran.
    auto* record =
        RecordAt(*Services::TessellateWithInformations(block, nullptr, false, true, 0.1, 0, 0), 1);
    while (record && !record->GetVertex()) record = record->Next();
    return record == nullptr;
  };
  // Without a value the platform's tessellator is the default.
  EXPECT_FALSE(usesOwn(nullptr));
  EXPECT_TRUE(usesOwn("VKMCldTessellator"));

  VKMRecord capture(VKMRecord::Mode::Capture);
  VKMRecord::SetMain(&capture);
  // Capturing keeps the default and notes it in the record. The level starts at 0, so the 1 must
  // have come from there.
  EXPECT_FALSE(usesOwn(nullptr));
  int level = 0;
  capture.GetSoftwareRecordLevel("CLDTessellatorVersion", level);
  EXPECT_EQ(level, 1);

  VKMRecord replay(VKMRecord::Mode::Replay);
  VKMRecord::SetMain(&replay);
  // A replayed record without a level selects the library's own tessellator, but a value in the
  // variable overrides the record. Once the captured level is copied in, the replay follows the
  // platform's tessellator again.
  EXPECT_TRUE(usesOwn(nullptr));
  EXPECT_FALSE(usesOwn("TesselateInCl"));
  replay.SetSoftwareRecordLevel("CLDTessellatorVersion", level);
  EXPECT_FALSE(usesOwn(nullptr));
}

TEST(TessellatorError, HasItsTextInTheCatalog) {
  // A key missing from the catalog would come back as its own text, so a different text shows that
  // the entry was found.
  EXPECT_STRNE(VKMCldTessellatorError("NotEnoughMemory", "VKMCldTessellator").what(),
               "NotEnoughMemory");
}

}  // namespace
}  // namespace vkm::test
