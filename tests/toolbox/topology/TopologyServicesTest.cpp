/*
 * Builds wires, faces and points from raw coordinates or scans and measures them against lengths,
 * ratios and areas worked out by hand. Invalid input must give a null body or a failure code.
 * Several tests also watch side results: the objects left in the factory, the journal entries that
 * tie new topology to old, and the values written to output arguments.
 */
#include <gtest/gtest.h>

#include "VKMCldGeoServices.h"
#include "VKMCldTopPortage.h"
#include "VKMCldTopServices.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMFrFCompositeCurve.h"
#include "platform/geometry/VKMLine.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace {

using namespace vkm::test;
using Points = std::vector<VKMMathPoint>;

// Adds up all edges of the body, so a polyline of many edges and a wire of few can be compared by
// the same number.
double LengthOf(const VKMBody& body) {
  double total = 0;
  for (const VKMEdge* edge : body.GetAllEdges()) {
    double length = 0;
    VKMTopTools::CalcLength(nullptr, edge, true, length);
    total += length;
  }
  return total;
}

TEST(TopServices, PolylinesAndWiresOnASquare) {
  const vkm::ScopedFactory factory;
  const Points square{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  // The third point repeats the second and the last repeats the first, within 0.001 in every
  // coordinate. Both must go: keeping either would add an edge, and keeping the third in place of
  // the second would lengthen the sides by more than the 1e-9 allowed below.
  const Points repeated{{0, 0, 0}, {2, 0, 0}, {2, 0, 5e-4}, {2, 2, 0}, {0, 2, 0}, {9e-4, 9e-4, 0}};
  // Both functions have the same signature, so one table drives them. A polyline has an edge for
  // each side, whereas the wire has one edge for the open run and a second when it is closed.
  const struct {
    decltype(&VKMCldTopServices::CreatePolyline) create;
    Points points;
    bool isClosed;
    std::size_t edgeCount;
    double length;
  } cases[] = {
      {VKMCldTopServices::CreatePolyline, Moved(square), true, 4, 8},
      {VKMCldTopServices::CreatePolyline, Moved(square), false, 3, 6},
      {VKMCldTopServices::CreatePolyline, repeated, true, 4, 8},
      {VKMCldTopServices::CreateTopWire, Moved(square), false, 1, 6},
      {VKMCldTopServices::CreateTopWire, Moved(square), true, 2, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    std::vector<double> xyz = Flattened(c.points);
    const int count = static_cast<int>(c.points.size());
    const VKMBody* const body = c.create(factory, count, xyz.data(), c.isClosed);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetAllEdges().size(), c.edgeCount);
    // A closed chain has as many vertices as edges, an open one has one more.
    EXPECT_EQ(body->GetAllVertices().size(), c.edgeCount + !c.isClosed);
    EXPECT_NEAR(LengthOf(*body), c.length, 1e-9);

    // No coordinates, a single point and a NaN are all refused. The NaN goes in last because it
    // spoils the array for the other calls.
    EXPECT_EQ(c.create(factory, count, nullptr, c.isClosed), nullptr);
    EXPECT_EQ(c.create(factory, 1, xyz.data(), c.isClosed), nullptr);
    xyz[4] = std::nan("");
    EXPECT_EQ(c.create(factory, count, xyz.data(), c.isClosed), nullptr);
  }
}

TEST(TopServices, FindsTheWireOfAPointAndItsRatio) {
  const vkm::ScopedFactory factory;
  // The null entry between the two scans must be passed over.
  VKMListPtrVKMCldCell scans{MakeScan(factory, Moved(Points{{0, 0, 5}, {1, 0, 5}})), nullptr,
                             MakeScan(factory, Moved(Points{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}}))};
  VKMBody* body = VKMCldTopServices::BuildBodyFromScans(factory, nullptr, scans);
  ASSERT_NE(body, nullptr);
  const int before = vkm::CountObjects(factory);

  VKMMathPoint corner = kSkewMotion * VKMMathPoint(3, 0, 0);
  VKMMathPoint beyond = kSkewMotion * VKMMathPoint(3, 2, 0);
  VKMDomain* domain = nullptr;
  // This point is 1 beyond the end of the second wire, so it belongs to none.
  EXPECT_FALSE(VKMCldGeoServices::GetDomainOnWireFromMathPoint(body, beyond, domain));
  ASSERT_TRUE(VKMCldGeoServices::GetDomainOnWireFromMathPoint(body, corner, domain));
  auto* wire = dynamic_cast<VKMWire*>(domain);
  VKMVertex* origin = nullptr;
  double ratio = 0;
  ASSERT_TRUE(VKMCldGeoServices::GetRatioFromMathPoint(corner, wire, origin, ratio));
  // The wire is 3 + 1 = 4 long and the corner comes after 3, which gives 0.75. A point off the
  // wire is brought to the nearest place on it, here the end, with ratio 1.
  EXPECT_NEAR(ratio, 0.75, 1e-9);
  ASSERT_TRUE(VKMCldGeoServices::GetRatioFromMathPoint(beyond, wire, origin, ratio));
  EXPECT_NEAR(ratio, 1, 1e-9);
  // Measured from the other end vertex, the same corner lies at 1 / 4 of the length.
  origin = wire->GetVertex(2);
  ASSERT_TRUE(VKMCldGeoServices::GetRatioFromMathPoint(corner, wire, origin, ratio));
  EXPECT_NEAR(ratio, 0.25, 1e-9);
  EXPECT_EQ(vkm::CountObjects(factory), before);

  double xyz[3] = {1, 2, 3};
  VKMBody* const pointBody = VKMCldTopPortage::CreateTopPoint(factory, nullptr, xyz);
  // The body is not a single point, so the call fails and sets the coordinates to zero. The point
  // body was made before that, from the values 1, 2, 3, and still returns them.
  EXPECT_EQ(VKMCldTopServices::GetPoint(body, xyz), E_FAIL);
  EXPECT_TRUE(Near(VKMMathPoint(xyz), {0, 0, 0}));
  EXPECT_EQ(VKMCldTopServices::GetPoint(pointBody, xyz), S_OK);
  EXPECT_TRUE(Near(VKMMathPoint(xyz), {1, 2, 3}));
}

TEST(TopServices, AFaceIsReportedAsMadeFromTheEdgesOfTheGivenOne) {
  const vkm::ScopedFactory factory;
  VKMPlane* const plane = factory->CreatePlane(kSkewMotion * VKMMathPlane());
  plane->SetLimits(VKMSurLimits(VKMSurParam(0, 0), VKMSurParam(2, 3)));
  VKMFace* model = nullptr;
  ASSERT_NE(VKMCldTopServices::CreateFaceFromSurface(factory, plane, model), nullptr);
  EXPECT_NEAR(model->CalcArea(), 6, 1e-9);

  VKMHWBJournalList journal;
  VKMTopData data(nullptr, &journal);
  // The variable carries the model in and the new face out, so the model keeps its own pointer for
  // the comparisons below.
  VKMFace* face = model;
  ASSERT_NE(VKMCldTopServices::CreateFaceFromSurface(factory, &data, plane, face, 1), nullptr);
  // One entry for the face, with the model's four edges as inputs, and one for each edge of the
  // new face. Journal lists count from 1 and edge vectors from 0, so the fifth entry belongs to
  // edge 3.
  ASSERT_EQ(journal.Size(), 5);
  EXPECT_EQ(journal.GetEntry(1).inputs.Size(), 4);
  EXPECT_EQ(journal.GetEntry(1).outputs[1], face);
  EXPECT_EQ(journal.GetEntry(5).inputs[1], model->GetAllEdges()[3]);
  EXPECT_EQ(journal.GetEntry(5).outputs[1], face->GetAllEdges()[3]);
}

TEST(TopServices, ProjectsOnACompositeCurve) {
  const vkm::ScopedFactory factory;
  const VKMLine* const first = factory->CreateLine({0, 0, 0}, VKMMathPoint(3, 0, 0));
  const VKMLine* const second = factory->CreateLine({3, 4, 0}, VKMMathPoint(3, 0, 0));
  // The second line runs from (3, 4, 0) down to (3, 0, 0) and is added with sense -1, so the curve
  // turns at (3, 0, 0) and climbs. The tangent must follow the curve, giving (0, 1, 0) and not the
  // line's own (0, -1, 0).
  VKMFrFCompositeCurve curve({{first, first->GetLimits()}, {second, second->GetLimits(), -1}});
  VKMMathPoint point(4, 2, 1);
  VKMMathPoint projection;
  VKMMathVector tangent;
  ASSERT_EQ(
      VKMCldTopServices::GetProjAndTangentAtPoint(factory, &curve, point, projection, tangent),
      S_OK);
  EXPECT_TRUE(Near(projection, {3, 2, 0}, 1e-6));
  EXPECT_TRUE(Near(tangent, {0, 1, 0}));
}

}  // namespace
