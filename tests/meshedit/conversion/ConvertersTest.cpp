/*
 * Converts cloud bodies to poly bodies and on to topological bodies, and checks that dimension,
 * area, volume and length survive the trip. The fixture wraps both conversions and checks around
 * them that nothing stays behind in the factory when it should not. Its diagnosis report is shared
 * by all calls within a test, so the tests can ask at the end whether any error was recorded.
 * Further tests hand over faulty or inconsistent bodies and compare the recorded codes exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VKMCldConverterDiagnosis.h"
#include "VKMCldConverters.h"
#include "VKMCldPolygonServices.h"
#include "platform/base/VKMMsgCatalog.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Topology.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Counts = VKMCldConverterRootDiagnosis::Counts;
using Polyline = std::vector<VKMMathPoint>;

int DimensionOf(const VKMPolyBody& body) {
  return body.GetAttributes()->GetFlags().GetDomainDimension();
}

class Converters : public testing::Test {
protected:
  // Converts and also checks two rules on each call: the result is true exactly when the list is
  // non-empty, and the factory gains no objects.
  std::vector<VKMRef<VKMPolyBody>> Convert(VKMCldBody* cloud, bool facesOnly = false) {
    const int before = CountObjects(_factory);
    // The list starts with one null entry, so the converter must clear it before filling it;
    // otherwise a conversion without results would break the check below.
    VKMListPtrVKMPolyBody list{nullptr};
    const bool isDone = VKMCldConverters::ConvertCldToPolyBody(cloud, list, &_report, facesOnly);
    EXPECT_EQ(isDone, list.Size() > 0);
    EXPECT_EQ(CountObjects(_factory), before);
    std::vector<VKMRef<VKMPolyBody>> bodies;
    // Each raw pointer from the list goes into a counted reference, which keeps the body alive
    // once the list is gone.
    for (VKMPolyBody* body : list) bodies.push_back(VKMRef<VKMPolyBody>::Adopt(body));
    return bodies;
  }

  VKMBody* Import(VKMPolyBody* body) {
    return VKMCldConverters::ConvertPolyToVKMBody(_factory, body, &_report);
  }

  // Expects the import to give null, leave no half-built objects in the factory and record exactly
  // these code and count pairs. An empty set means refused without any such code.
  void ExpectRefused(VKMPolyBody* body, const Counts& codes) {
    // Clearing first keeps codes from earlier calls out of the exact comparison.
    _report.Clear();
    const int before = CountObjects(_factory);
    EXPECT_FALSE(Import(body));
    EXPECT_EQ(CountObjects(_factory), before);
    EXPECT_EQ(_report.MiscellaneousDiagnosis().Diagnosis(), codes);
  }

  ScopedFactory _factory;
  VKMCldConverterDiagnosis _report;
};

TEST_F(Converters, EachZoneBecomesABodyThatKeepsItsMeasures) {
  // The shifts along x keep the three parts from touching, so that each forms a zone of its own.
  const IndexedMesh disc = Moved(DiscMesh(3), VKMMathVector(10, 0, 0));
  const IndexedMesh ring = Moved(AnnulusMesh(1, 2), VKMMathVector(20, 0, 0));
  const IndexedMesh all = Joined(Joined(BoxMesh({}, {2, 2, 2}, 2), disc), ring);
  const auto bodies = Convert(MakeMeshBody(_factory, Moved(all, kSkewMotion)));
  const struct {
    int dimension;
    int edgeCount;
    double area;
  } expected[] = {{3, 0, 24}, {2, 2, Area(disc)}, {2, 4, Area(ring)}};
  ASSERT_EQ(bodies.size(), 3U);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    // Bodies are matched by position, so this also requires the zones to come out in the order
    // they were joined.
    EXPECT_EQ(DimensionOf(*bodies[i]), expected[i].dimension);
    EXPECT_EQ(bodies[i]->GetNbEdges(), expected[i].edgeCount);
    VKMBody* imported = Import(bodies[i]);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->GetDimension(), expected[i].dimension);
    const IndexedMesh back = ArraysOf(
        *VKMCldPolygonServices::CreateCldBodyFromBodyPH(_factory.GetProtected(), imported));
    EXPECT_NEAR(Area(back) / expected[i].area, 1, 1e-6);
    if (expected[i].dimension == 3) {
      EXPECT_NEAR(Volume(back) / 8, 1, 1e-6);
    }
  }
  EXPECT_EQ(_report.GetNbErrors(), 0U);
}

TEST_F(Converters, AZoneOfAnyWindingBecomesTheSameFace) {
  const struct {
    const char* name;
    IndexedMesh mesh;
    int dimension;
  } cases[] = {{"closed", Moved(BoxMesh({}, {1, 2, 3}, 3), kSkewMotion), 3},
               {"open", Moved(SphereCapMesh(4, 1.1, 24, 6), kSkewMotion), 2}};
  for (const auto& c : cases) {
    std::vector<MeshVariant> variants = InvarianceTable(c.mesh);
    // Every triangle turned: a closed zone still faces outwards.
    MeshVariant turnedOver;
    turnedOver.name = "turned over";
    // The regular variants are not enough here: with all triangles turned the mesh is still
    // consistent, yet a closed zone would enclose its volume from the wrong side.
    turnedOver.mesh = TurnedOver(c.mesh);
    variants.push_back(turnedOver);
    for (const MeshVariant& variant : variants) {
      SCOPED_TRACE(testing::Message() << c.name << " " << variant.name);
      const auto bodies = Convert(MakeMeshBody(_factory, variant.mesh));
      ASSERT_EQ(bodies.size(), 1U);
      EXPECT_EQ(DimensionOf(*bodies[0]), c.dimension);
      const IndexedMesh face = ArraysOf(*bodies[0]->GetFace(1)->GetMesh());
      // Checked on the poly body before the import, so a winding fault is pinned to the first
      // conversion.
      EXPECT_TRUE(IsConsistentlyWound(face));
      VKMBody* imported = Import(bodies[0]);
      ASSERT_TRUE(imported);
      const IndexedMesh back = ArraysOf(
          *VKMCldPolygonServices::CreateCldBodyFromBodyPH(_factory.GetProtected(), imported));
      const double scale = variant.scale;
      // Area grows with the square of the variant's scale and volume with its cube. The box has
      // area 22 and volume 6, so a scale of 10 would give 2200 and 6000.
      EXPECT_NEAR(Area(back) / (scale * scale * Area(c.mesh)), 1, 1e-9);
      if (c.dimension == 3) {
        EXPECT_NEAR(Volume(back) / (scale * scale * scale * Volume(c.mesh)), 1, 1e-9);
      }
    }
  }
  EXPECT_EQ(_report.GetNbErrors(), 0U);
}

TEST_F(Converters, InactivePointsSplitAMesh) {
  VKMCldBody* cloud = MakeMeshBody(_factory, GridMesh(4, 1));
  // With five vertices to a row, 3 and 8 are the middle column. Every triangle of the two inner
  // cells uses one of them and drops out, leaving one cell of area 1 at each end.
  for (const int vertex : {3, 8}) cloud->GetMeshes()[0]->SetActiveAt(vertex, false);
  const auto bodies = Convert(cloud);
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_DOUBLE_EQ(Area(ArraysOf(*bodies[1]->GetFace(1)->GetMesh())), 1);
}

TEST_F(Converters, AScanBecomesOneEdgeOrTwoThatCloseALoop) {
  // The four points form a 4 by 3 rectangle, so a diagonal is 5 long. nearA lies 5e-4 from a.
  const VKMMathPoint a(0, 0, 1), b(4, 0, 1), c(4, 3, 1), d(0, 3, 1), nearA(0, 5e-4, 1);
  const struct {
    const char* name;
    Polyline points;
    bool isClosed;
    int inactive;
    std::vector<Polyline> edges;
    // Active length including the closing stretch. With c switched off in "inactive middle", the
    // path a, b, d, a measures 4 + 5 + 3 = 12.
    double length;
  } cases[] = {{"open", {a, b, c, d}, false, 0, {{a, b, c, d}}, 11},
               {"closed", {a, b, c, d}, true, 0, {{a, b}, {b, c, d, a}}, 14},
               {"ends meet", {a, b, c, d, nearA}, false, 0, {{a, b, c}, {c, d, nearA}}, 13.9995},
               {"inactive middle", {a, b, c, d, a}, true, 3, {{a, b}, {b, d, a}}, 12},
               {"inactive start", {a, b, c, d}, true, 1, {{b, c}, {c, d, b}}, 12}};
  for (const auto& [name, points, isClosed, inactive, edges, length] : cases) {
    SCOPED_TRACE(name);
    VKMCldBody* cloud = MakeScanBody(_factory, points, isClosed);
    cloud->GetScans()[0]->SetActiveAt(inactive, false);
    const auto bodies = Convert(cloud);
    ASSERT_EQ(bodies.size(), 1U);
    // An open scan has its two ends; a loop has the closing point and the point where it is split,
    // which both edges share.
    EXPECT_EQ(bodies[0]->GetNbVertices(), 2);
    std::vector<Polyline> found;
    for (const VKMPolyEdge* edge : bodies[0]->GetEdges()) {
      found.push_back(edge->GetCurve()->GetPositions());
    }
    EXPECT_EQ(found, edges);

    const VKMBody* wire = Import(bodies[0]);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->GetDimension(), 1);
    double total = 0;
    for (const VKMEdge* edge : wire->GetAllEdges()) total += edge->CalcLength();
    EXPECT_NEAR(total, length, 1e-9);
    // With faces only, a scan yields nothing.
    EXPECT_TRUE(Convert(cloud, true).empty());
  }
}

TEST_F(Converters, FaultyBodiesAreDroppedAndReported) {
  // The point in the middle of the top face is pulled down to z = -1, through the bottom at z = 0,
  // so the closed surface cuts itself.
  IndexedMesh pierced = BoxMesh({}, {2, 2, 2}, 2);
  *std::ranges::find(pierced.points, VKMMathPoint(1, 1, 2)) = {1.1, 0.9, -1};
  // No winding makes the neighbours of a Moebius band agree.
  VKMCldBody* cloud = MakeMeshBody(_factory, pierced);
  AddMesh(cloud, Moved(MoebiusMesh(3, 1, 24), VKMMathVector(10, 0, 0)));
  // A scan of one point counts as an error, while the empty scan after it adds none: three errors
  // come from four items.
  AddScan(cloud, {{1, 2, 3}});
  AddScan(cloud, {});
  EXPECT_TRUE(Convert(cloud).empty());

  EXPECT_EQ(_report.GetNbErrors(), 3U);
  const std::string message = _report.BuildMessage().AsStdString();
  for (const char* key : {"GeoError.Face.SelfIntersecting", "GeoError.Edge.DegenerateBars",
                          "TopError.Face.NonConsistentOrientation"}) {
    const auto text = VKMMsgCatalog::BuildMessage("VKMCldConverterDiagnosis", key, "missing");
    EXPECT_NE(message.find(text.AsStdString()), std::string::npos) << key;
  }

  // Faces-only conversion skips the checks, so the pierced box and the band come through here. The
  // later check and the import must still turn the box down.
  const auto unchecked = Convert(cloud, true);
  ASSERT_EQ(unchecked.size(), 2U);
  EXPECT_FALSE(VKMCldConverters::CheckPolyBody(unchecked[0], _factory->GetTolerance(), nullptr));
  ExpectRefused(unchecked[0], {});
}

TEST_F(Converters, ZonesPartAtANonManifoldEdge) {
  IndexedMesh mesh = TetrahedronMesh();
  mesh.points.emplace_back(1, -1, -1);
  // The new triangle is the third on the edge between points 0 and 1. The tetrahedron stays a
  // closed zone and the triangle becomes an open one.
  mesh.triangles.push_back({0, 1, 4});
  const auto bodies = Convert(MakeMeshBody(_factory, mesh));
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_EQ(DimensionOf(*bodies[0]), 3);
  EXPECT_EQ(DimensionOf(*bodies[1]), 2);
}

TEST_F(Converters, TheImportNamesWhatItRefuses) {
  // Converted as faces only, the disc is refused, whereas the same mesh converted in full imports
  // without errors in the zone test.
  const auto disc = Convert(MakeMeshBody(_factory, DiscMesh(3)), true).at(0);
  EXPECT_EQ(DimensionOf(*disc), 2);
  ExpectRefused(disc, {{0x40041, 1}});

  const auto openSolid = Convert(MakeMeshBody(_factory, DiscMesh(3))).at(0);
  // The open disc now claims to be a solid, which its border contradicts.
  openSolid->GetAttributes()->GetFlags().SetDomainDimension(3);
  ExpectRefused(openSolid, {{0x20021, 1}});

  const auto box = Convert(MakeMeshBody(_factory, BoxMesh({}, {1, 1, 1}))).at(0);
  VKMIPolyMesh* mesh = box->GetFace(1)->GetMesh();
  const auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(VKMPolySurfaceVertexLine::New(mesh));
  for (const int corner : {0, 1}) line->AddVertex(mesh->GetTriangleVertices(1)[corner]);
  VKMPolyVertex* start =
      box->MakeVertex(VKMRef<VKMIPolyPoint>::Adopt(VKMPolyCurveVertex::New(line, 1)));
  // The same vertex serves as start and end although the line runs between two different corners,
  // and the closed box needs no edge at all.
  box->MakeFaceEdge(box->GetFace(1), start, start, line);
  ExpectRefused(box, {{0x10021, 1}, {0x20021, 1}});

  const auto touching = MakeRef<VKMPolyBody>();
  touching->MakeFace(
      MakePolyMesh(Welded(Joined(BoxMesh({}, {1, 1, 1}), BoxMesh({1, 1, 1}, {2, 2, 2})))));
  ExpectRefused(touching, {{0x20041, 1}, {0x80044, 1}});

  ExpectRefused(MakeRef<VKMPolyBody>(), {});
  ExpectRefused(nullptr, {});
  EXPECT_FALSE(VKMCldConverters::ConvertPolyToVKMBody(nullptr, disc, &_report));
}

TEST_F(Converters, ANullCloudLeavesTheListAlone) {
  VKMListPtrVKMPolyBody list{nullptr};
  EXPECT_FALSE(VKMCldConverters::ConvertCldToPolyBody(nullptr, list, nullptr, false));
  // The single null entry from the start is still there: a null cloud returns before the list is
  // cleared.
  EXPECT_EQ(list.Size(), 1);
}

TEST_F(Converters, TheRangeIncludesTheModelSize) {
  const double size = _factory->GetTolerance().GetModelSize();
  const auto isInRange = [&](const Polyline& points) {
    return VKMCldConverters::IsInRange(MakeCloudBody(_factory, points), _factory);
  };
  EXPECT_TRUE(isInRange({{-size, -size, -size}, {size, size, size}}));
  // The next double above the model size already fails, while the size itself passes on both
  // signs. An empty pair of braces within the list is a default point, not a missing one.
  EXPECT_FALSE(isInRange({{}, {0, std::nextafter(size, 2 * size), 0}}));
  EXPECT_FALSE(isInRange({{}, {0, 0, -2 * size}}));
  // Here the cloud has no points at all, and that counts as out of range, as does a null body.
  EXPECT_FALSE(isInRange({}));
  EXPECT_FALSE(VKMCldConverters::IsInRange(nullptr, _factory));
}

}  // namespace
}  // namespace vkm::test
