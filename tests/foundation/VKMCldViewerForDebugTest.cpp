/*
 * Drives the static debug drawer against a viewer held in memory and inspects the shapes that
 * reach it. The fixture makes a layout with one window current, then initializes the drawer, and
 * the tests read back the children of the viewer's first representation. They cover triangles of
 * two kinds of mesh, the attribute word of several primitives, and calls made while the drawer or
 * the viewer is absent.
 */
#include "VKMCldViewerForDebug.h"

#include <gtest/gtest.h>

#include "platform/host/viewer/VKM3DViewer.h"
#include "platform/host/viewer/VKMFrmLayout.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/CloudShapes.h"

namespace {

using Drawer = VKMCldViewerForDebug;

// The mean of the corners is (4, 3, 3), from (1+7+4)/3, (2-1+8)/3 and (3+6+0)/3, which is where
// the label is expected.
constexpr double kCorners[3][3] = {{1, 2, 3}, {7, -1, 6}, {4, 8, 0}};

class DebugDrawer : public testing::Test {
protected:
  DebugDrawer() {
    _layout->SetCurrentWindow(std::make_shared<VKMFrmWindow>(_viewer));
    VKMFrmLayout::SetCurrentLayout(_layout);
    Drawer::Initialize();
  }
  // The drawer and the current layout are reached through static calls, so their state would carry
  // over into the next test if it were not reset here.
  ~DebugDrawer() override {
    Drawer::Delete();
    VKMFrmLayout::SetCurrentLayout(nullptr);
  }

  const std::vector<VKM3DCustomRep>& Shown() const {
    return _viewer->GetReps().at(0)->GetChildren();
  }

  void ExpectNumberedTriangle(const char* number) const {
    ASSERT_EQ(Shown().size(), 4u);
    // Side i runs from corner i to corner i + 1, and the modulo closes the outline from corner 2
    // back to corner 0.
    for (int side = 0; side < 3; ++side) {
      const auto& points = std::get<VKM3DLineGP>(Shown()[side].primitive).points;
      ASSERT_EQ(points.size(), 2u);
      EXPECT_EQ(points[0].ToDouble(), VKMMathPoint(kCorners[side]));
      EXPECT_EQ(points[1].ToDouble(), VKMMathPoint(kCorners[(side + 1) % 3]));
    }
    const auto& label = std::get<VKM3DAnnotationTextGP>(Shown()[3].primitive);
    EXPECT_EQ(label.text, number);
    EXPECT_EQ(label.position, VKMMathPointf(4, 3, 3));
  }

  std::shared_ptr<VKM3DViewer> _viewer = std::make_shared<VKM3DViewer>();
  std::shared_ptr<VKMFrmLayout> _layout = std::make_shared<VKMFrmLayout>();
};

TEST_F(DebugDrawer, ShowsANumberedTriangleOfEitherKindOfMeshUntilCleared) {
  // The points are stored in another order than kCorners: triangle 2 has the indices 2, 3, 1,
  // which lead back to corners 0, 1 and 2.
  const vkm::IndexedMesh arrays{
      {{9, 9, 9}, VKMMathPoint(kCorners[2]), VKMMathPoint(kCorners[0]), VKMMathPoint(kCorners[1])},
      {{0, 3, 2}, {2, 3, 1}}};
  const auto check = [this](const auto* mesh) {
    // Triangle numbers start at 1, so with two triangles 0 and 3 lie just outside the range. The
    // later count of four shapes shows that they added nothing.
    for (const int missing : {0, 3}) Drawer::AddTriangle(mesh, missing, 1, true);
    Drawer::DrawTriangle(mesh, 2, 1, true);
    ExpectNumberedTriangle("2");
    Drawer::Clear();
    EXPECT_TRUE(_viewer->GetReps().empty());
  };
  const vkm::ScopedFactory factory;
  check(vkm::test::MakeMesh(factory, arrays));
  check(vkm::MakePolyMesh(arrays).Get());
}

TEST_F(DebugDrawer, GivesEachPrimitiveItsAttributeWord) {
  const float polyline[] = {0, 0, 0, 1, 0, 0, 1, 2, 0};
  Drawer::AddLine(kCorners[0], kCorners[1], 1);
  Drawer::AddMarker(kCorners[0], 6);
  Drawer::AddPolyLine(polyline, 3, 7, 8, 9);
  Drawer::AddCircleZ(kCorners[0], 2.5, -1);
  Drawer::DrawTextW(12, kCorners[0], 0);

  std::vector<std::uint32_t> words;
  for (const auto& rep : Shown()) words.push_back(rep.attribute.first);
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0xf7041410, 0xf2041400, 0xf8041400, 0xf8041400,
                                               0xf8040400}));
  EXPECT_EQ(std::get<VKM3DLineGP>(Shown()[2].primitive).points.at(2), VKMMathPointf(1, 2, 0));
  EXPECT_FLOAT_EQ(std::get<VKM3DArcCircleGP>(Shown()[3].primitive).endAngle, 6.2831853f);
}

TEST_F(DebugDrawer, DoesNothingWithoutItsInstanceOrAViewer) {
  Drawer::DrawTriangle(kCorners[0], nullptr, kCorners[2], 1, true);
  Drawer::Delete();
  Drawer::DrawMarker(kCorners[0], 1);
  // Covers both calls above: the triangle with a null corner and the marker drawn after Delete.
  EXPECT_EQ(_viewer->GetDrawCount(), 0);

  Drawer::Initialize();
  VKMFrmLayout::SetCurrentLayout(nullptr);
  Drawer::DrawTriangle(kCorners[0], kCorners[1], kCorners[2], 1, true);
  Drawer::Clear();
  VKMFrmLayout::SetCurrentLayout(_layout);
  Drawer::Draw();
  Drawer::Draw();
  // The three sides were collected while no viewer was current, and Clear left them in place for
  // the same reason. Drawing twice must not add the representation to the viewer a second time.
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_EQ(_viewer->GetReps().size(), 1u);
  EXPECT_EQ(_viewer->GetDrawCount(), 2);

  // The bag must leave its viewer even when that is no longer the current one.
  _layout->SetCurrentWindow(nullptr);
  Drawer::Initialize();
  EXPECT_TRUE(_viewer->GetReps().empty());
}

}  // namespace
