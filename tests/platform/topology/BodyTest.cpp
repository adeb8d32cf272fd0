/*
 * Checks how bodies answer for the cells below them, and what removal and cloning do to cells that
 * two bodies share. Cells are made in a factory and reach a body through its domains, so a body
 * counts, measures and removes by what those domains lead to. The cloning test adds a second
 * factory and closes it before the last checks, so that these can rest on the images alone.
 */
#include <gtest/gtest.h>

#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/VKMHWBAttribute.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/VKMCloneManager.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"

namespace {

class Label : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  bool IsClonableAttribute() const override { return clonable; }
  // The subject is another cell, so the copy must point to that cell's image and not to the
  // original. This needs the image to exist when attributes are copied, even for a subject that
  // comes later in the body than the cell with the label.
  VKMHWBAttribute* ReportClonableAttributes(VKMCloneManager* manager, VKMIHWBObject*,
                                            VKMIHWBObject* target) override {
    auto* copy = new Label;
    copy->subject = manager->ReadImage(subject);
    target->PutAttribute(copy);
    return copy;
  }

  bool clonable = true;
  VKMCell* subject = nullptr;
};

VKM_DEFINE_ATTRIBUTE(Label, VKMHWBAttribute);

}  // namespace

namespace vkm::test {
namespace {

class Bodies : public testing::Test {
protected:
  ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
};

TEST_F(Bodies, CoverOnlyWhatTheirDomainsReach) {
  VKMBody* body = factory->CreateBody(1, "Unknown", 0, 0);
  VKMEdgeCurve* curve = factory->CreateSimCurve(factory->CreateCircle(2, frame));
  VKMVertex* start = body->CreateVertex();
  VKMVertex* end = body->CreateVertex();
  VKMEdge* backwards = body->CreateEdge();
  backwards->SetCurve(curve, kReversed);
  BindVertex(*backwards, VKMEdge::kStart, *start, 2);
  BindVertex(*backwards, VKMEdge::kEnd, *end, 0.5);
  VKMEdge* before = BuildEdge(*curve, {2, 3}, start);
  // The body has made two vertices and an edge by now, but without a domain it reaches none of
  // them, so it has no dimension, no edges and an empty box.
  EXPECT_EQ(body->GetDimension(), -1);
  EXPECT_TRUE(body->GetAllEdges().empty());
  EXPECT_TRUE(body->GetBoundingBox().IsEmpty());

  EXPECT_EQ(backwards->GetStartParam(), 2);
  EXPECT_EQ(backwards->GetEndParam(), 0.5);
  // The edge runs down from 2 to 0.5 on a circle of radius 2, which gives 1.5 * 2 = 3. The length
  // stays positive although the parameters fall.
  EXPECT_EQ(backwards->CalcLength(), 3);
  // The tangent is the curve's own, not turned round for the reversed edge: after a quarter turn
  // the circle runs against the first direction of its plane.
  EXPECT_TRUE(Near(backwards->EvalTangent(VKMPIBY2), -frame.GetFirstDirection()));
  EXPECT_TRUE(Near(backwards->EvalMiddle(), curve->EvalPoint(1.25)));

  body->Freeze();
  // Walked backwards, the first edge goes from parameter 3 to 2, where the second takes over and
  // goes on to 0.5. Hence the order of vertices below: the end of the first edge, the shared
  // start, the end.
  AddWire(*body, {{before, kReversed}, {backwards}});
  AddWire(*body, {{backwards}});
  const auto* wire = dynamic_cast<const VKMWire*>(body->GetDomain(1));
  const std::vector<VKMVertex*> inOrder{before->GetEndVertex(), start, end};
  EXPECT_EQ(body->GetDimension(), 1);
  // The second edge lies in both wires but is listed once.
  EXPECT_EQ(body->GetAllEdges(), (std::vector{before, backwards}));
  EXPECT_EQ(body->GetAllVertices(), inOrder);
  for (int rank = 0; rank <= 2; ++rank) EXPECT_EQ(wire->GetVertex(rank), inOrder[rank]);
  EXPECT_EQ(wire->GetVertex(3), nullptr);
  EXPECT_FALSE(wire->IsClosed());
  EXPECT_FALSE(body->GetDomain(2)->Reaches(before));

  const VKMCellHashTable table = body->GetCellHashTable(1);
  EXPECT_EQ(table.Next(table.Next(nullptr)), backwards);
  EXPECT_EQ(table.Next(backwards), nullptr);
}

TEST_F(Bodies, KeepTheSenseOfAFaceInItsShell) {
  const VKMBody* solid = MakeBrepCylinder(factory, frame, 2, 5);
  VKMFace* bottom = solid->GetAllFaces()[1];
  const VKMBody* skin = BuildShellBody(*factory, {{bottom, kForward}});
  const auto* lump = dynamic_cast<const VKMLump*>(solid->GetDomain(1));
  EXPECT_EQ(solid->GetFaceSense(bottom), -1);
  EXPECT_EQ(lump->GetCellOrientation(bottom), -1);
  EXPECT_EQ(skin->GetFaceSense(bottom), 1);
  // The skin does not hold the side face, and the answer for such a cell is 2, which no sense
  // uses.
  EXPECT_EQ(skin->GetDomain(1)->GetCellOrientation(solid->GetAllFaces()[0]), 2);
  EXPECT_TRUE(lump->GetVolume(1)->GetShell(1)->IsClosed());
  EXPECT_FALSE(static_cast<const VKMShell*>(skin->GetDomain(1))->IsClosed());

  const VKMEdge* rim = bottom->GetLoop(1)->GetEdge(1);
  EXPECT_EQ(solid->GetFacesAt(rim).size(), 2);
  EXPECT_EQ(skin->GetFacesAt(rim).size(), 1);
  EXPECT_EQ(solid->GetFacesAt(rim->GetStartVertex()).size(), 2);
}

TEST_F(Bodies, TakeWithThemOnlyWhatNoOtherUses) {
  VKMBody* solid = MakeBrepCylinder(factory, frame, 2, 5);
  const std::vector<VKMFace*> faces = solid->GetAllFaces();
  const auto tag = faces[2]->GetPersistentTag();
  VKMBody* skin = BuildShellBody(*factory, {{faces[0]}});

  factory->Remove(solid, VKMRemoval::WithDependencies);
  // The skin still uses the side face, so removing the solid spares it. The top face had no other
  // user and is gone, yet its tag and area can still be read through the old pointer.
  EXPECT_FALSE(faces[0]->IsGone());
  EXPECT_NEAR(skin->GetAllFaces()[0]->CalcArea(), 20 * VKMPI, 1e-9);
  EXPECT_TRUE(faces[2]->IsGone());
  EXPECT_EQ(faces[2]->GetPersistentTag(), tag);
  EXPECT_NEAR(faces[2]->CalcArea(), 4 * VKMPI, 1e-9);

  factory->Remove(skin, VKMRemoval::WithDependencies);
  EXPECT_EQ(CountObjects(factory), 0);
}

TEST_F(Bodies, AreClonedDeeplyAndShareWhatTheOriginalsShare) {
  ScopedFactory source;
  VKMBody* torus = MakeBrepTorus(source, frame, 5, 2);
  const std::vector<VKMEdge*> edges = torus->GetAllEdges();
  const VKMBody* wire = BuildWireBody(*source, {{edges[1], kReversed}});
  // Both labels point to the third edge, but the second one refuses to be cloned, so its edge must
  // arrive without a label.
  for (const int i : {0, 1}) {
    auto* label = new Label;
    label->clonable = i == 0;
    label->subject = edges[2];
    edges[i]->PutAttribute(label);
  }

  VKMCloneManager manager(factory, 100);
  manager.Add(wire);
  manager.Add(torus);
  manager.Run();
  const VKMBody* image = manager.ReadImage(torus);
  const VKMBody* wireImage = manager.ReadImage(wire);
  const std::vector<VKMEdge*> images = image->GetAllEdges();
  ASSERT_EQ(images.size(), edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(images[i], manager.ReadImage(edges[i]));
    EXPECT_EQ(images[i]->GetLimits(), edges[i]->GetLimits());
    EXPECT_EQ(images[i]->GetCurve(), manager.ReadImage(edges[i]->GetCurve()));
  }
  // Equal counts show that the edge in both the wire and the torus got one image, not two.
  EXPECT_EQ(CountObjects(factory), CountObjects(source));
  VKMCloseHWBContainer(source);

  EXPECT_EQ(wireImage->GetDomain(1)->GetCellOrientation(images[1]), -1);
  // Two closed edge rings of four quarters cross in one shared vertex: 4 + 4 - 1 = 7.
  EXPECT_EQ(image->GetAllVertices().size(), 7);
  EXPECT_NEAR(image->GetAllFaces()[0]->CalcArea(), 40 * Square(VKMPI), 1e-7);
  // This edge is a seam: the one face uses it in both senses, with a different p-curve for each,
  // and the clone must keep the two apart.
  EXPECT_NE(images[1]->GetGeometryOnFace(image->GetAllFaces()[0], kForward),
            images[1]->GetGeometryOnFace(image->GetAllFaces()[0], kReversed));
  EXPECT_EQ(images[0]->GetAttribute<Label>()->subject, images[2]);
  EXPECT_EQ(images[1]->GetAttribute<Label>(), nullptr);
}

}  // namespace
}  // namespace vkm::test
