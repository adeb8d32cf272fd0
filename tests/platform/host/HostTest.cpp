/*
 * Checks how command headers, command containers, radio groups and 3D viewers find and let go of
 * one another. Headers are declared by name, created on request and looked up through the static
 * functions of VKMAfrFrame, whose state is cleared after each fixture test. The other tests mostly
 * destroy one of two linked objects and look at what the survivor still lists.
 */
#include <gtest/gtest.h>

#include "platform/host/commands/VKMCmdAccess.h"
#include "platform/host/commands/VKMRadioHeaders.h"
#include "platform/host/viewer/VKM3DViewer.h"

namespace {

class Frame : public testing::Test {
  void TearDown() override { VKMAfrFrame::Clear(); }
};

TEST_F(Frame, CreatesOnlyDeclaredHeadersAndFindsLivingOnes) {
  VKMAfrFrame::DeclareCommandHeader("Plain");
  VKMAfrFrame::DeclareCommandHeader("Refused",
                                    [](const VKMString&) -> VKMCommandHeader* { return nullptr; });
  EXPECT_LT(VKMAfrCreateCommandHeader("Unknown"), 0);
  EXPECT_LT(VKMAfrCreateCommandHeader("Refused"), 0);
  EXPECT_EQ(VKMAfrGetCommandHeader("Plain"), nullptr);

  ASSERT_EQ(VKMAfrCreateCommandHeader("Plain"), S_OK);
  VKMCommandHeader* created = VKMAfrGetCommandHeader("Plain");
  ASSERT_NE(created, nullptr);
  {
    // A second living header of the same name does not displace the first; the lookup turns to it
    // once the first is released.
    const VKMCommandHeader namesake("Plain");
    EXPECT_EQ(VKMAfrGetCommandHeader("Plain"), created);
    created->Release();
    EXPECT_EQ(VKMAfrGetCommandHeader("Plain"), &namesake);
  }
  EXPECT_TRUE(VKMAfrFrame::GetElements().empty());
}

TEST_F(Frame, KeepsItsComponentsATree) {
  using Children = std::vector<VKMCmdAccess*>;
  auto* root = new VKMCmdContainer("root", 0);
  auto* menu = new VKMCmdContainer("menu", 0);
  auto* first = new VKMCmdStarter("first", 0);
  auto* last = new VKMCmdSeparator("last", 0);
  EXPECT_FALSE(first->SetNext(last));
  // A null second argument puts the child in front, so adding last and then first gives first,
  // last. SetNext then slips menu in between without an AddChild.
  EXPECT_TRUE(root->AddChild(last, nullptr));
  EXPECT_TRUE(root->AddChild(first, nullptr));
  EXPECT_TRUE(first->SetNext(menu));
  EXPECT_EQ(root->GetChildren(), (Children{first, menu, last}));

  // Refused in turn: a parent below its own child, a child that already has a parent, and a
  // container inside itself.
  EXPECT_FALSE(menu->AddChild(root, nullptr));
  EXPECT_FALSE(menu->AddChild(first, nullptr));
  EXPECT_FALSE(root->AddChild(root, nullptr));

  delete menu;
  EXPECT_EQ(root->GetChildren(), (Children{first, last}));
  delete root;
  EXPECT_EQ(first->GetParent(), nullptr);
}

TEST_F(Frame, TakesADestroyedHeaderOutOfItsRadioGroup) {
  VKMAfrRadioGroup group("group");
  VKMCommandHeader staying("staying");
  auto* leaving = new VKMCommandHeader("leaving");
  group.AddItem(&staying);
  group.AddItem(leaving);
  group.SetActiveCmdHdr(leaving);
  delete leaving;
  EXPECT_EQ(group.GetItems(), std::vector{&staying});
  EXPECT_EQ(group.GetActiveCmdHdr(), nullptr);
}

TEST(Viewer, AndItsBagsMayBeDestroyedInEitherOrder) {
  auto bag = VKM3DBagRep::CreateRep();
  VKM3DViewer viewer;
  viewer.AddRep(*bag);
  viewer.AddRep(*bag);
  // This viewer dies at the end of the statement, while the bag lives on.
  std::make_unique<VKM3DViewer>()->AddRep(*bag);
  EXPECT_EQ(viewer.GetReps(), std::vector{bag.get()});
  bag.reset();
  EXPECT_TRUE(viewer.GetReps().empty());
}

}  // namespace
