/*
 * Checks command headers, the containers that lay them out and the selection-mode radio headers,
 * all of which meet in the frame's shared registry. Listing flattens a container's children into
 * one string, so that order and content are compared together. The fixture clears the frame after
 * each test, since a header left by one test could be found by the next. The stored selection mode
 * outlives a frame, so its test runs in a fresh process with its own settings directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "VKMCldCmdContainer.h"
#include "VKMCldCommandHeader.h"
#include "VKMCldFeatureSelection.h"
#include "platform/base/VKMSysRepository.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

class Commands : public testing::Test {
  void TearDown() override { VKMAfrFrame::Clear(); }
};

/// The names of the components, each starter with its command.
std::string Listing(const VKMCmdContainer* container) {
  VKMString text;
  for (const VKMCmdAccess* component : container->GetChildren()) {
    text += component->GetName();
    // Separators and nested containers are no starters and give their name alone; a starter gives
    // name:command.
    if (auto* starter = dynamic_cast<const VKMCmdStarter*>(component))
      text += ":" + starter->GetCommand();
    text += " ";
  }
  return text.AsStdString();
}

TEST_F(Commands, ContainerListsItsComponentsInCallOrder) {
  const VKMCldCommandHeader existing("Import", "", "", nullptr);
  VKMAfrFrame::DeclareCommandHeader("Export");
  VKMCldCmdContainer toolbar("Toolbar"), menu("Menu");

  // Neither a menu that is still empty nor a null one makes the toolbar build a container.
  toolbar.AddContainer(&menu, VKMCmdContainer::Left);
  toolbar.AddContainer(nullptr, VKMCmdContainer::Left);
  EXPECT_EQ(toolbar.GetContainer(), nullptr);

  menu.AddSeparator();
  toolbar.AddContainer(&menu, VKMCmdContainer::Top);
  // Import is found through the header constructed above and Export through the declared one.
  // Unknown has no header, so it leaves no entry.
  toolbar.AddCommand("Import");
  toolbar.AddCommand("Unknown");
  // Adding the toolbar to itself or the menu a second time adds no entry, and the menu's one view
  // keeps Top from the first accepted call.
  toolbar.AddContainer(&toolbar, VKMCmdContainer::Left);
  toolbar.AddContainer(&menu, VKMCmdContainer::Left);
  toolbar.AddSeparator();
  toolbar.AddCommand("Export");

  EXPECT_EQ(Listing(toolbar.GetContainer()), "Menu Import:Import Separator Export:Export ");
  ASSERT_EQ(toolbar.GetContainer()->GetViews().size(), 1u);
  EXPECT_EQ(toolbar.GetContainer()->GetViews()[0].position, VKMCmdContainer::Top);
  EXPECT_EQ(menu.GetContainer()->GetViews()[0].position, 3);
  EXPECT_NE(VKMAfrGetCommandHeader("Export"), nullptr);
}

TEST_F(Commands, HeaderAnswersTheFrameThroughItsBase) {
  VKMCldCommandHeader header("Id", "Library", "Class", nullptr);
  VKMCommandHeader& base = header;
  EXPECT_TRUE(header.IsCmdAvailable());
  // Cancelling through the base makes the header unavailable until Reset; the null arguments are
  // enough for that.
  base.CancelCB(nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_FALSE(header.IsCmdAvailable());
  header.Reset();
  EXPECT_TRUE(header.IsCmdAvailable());

  // Index 0 is the most derived class and higher indexes go towards the base.
  EXPECT_EQ(base.GetResourceFile(0), "VKMCldCommandHeader");
  EXPECT_EQ(base.GetResourceFile(1), "VKMCommandHeader");
  EXPECT_STREQ(base.IsA(), VKMCldCommandHeader::ClassName());
  EXPECT_NE(VKMCldCommandHeader::ClassId(), VKMCommandHeader::ClassId());
  EXPECT_TRUE(base.IsAKindOf("VKMCommandHeader"));
  for (const int kind : {8, 16, 32, 0x40000}) EXPECT_EQ(base.GetAvailability(kind), 1);
}

TEST_F(Commands, SelectionModesGoLastInAContainer) {
  auto* container = new VKMCmdContainer("Modes", 0);
  container->AddChild(new VKMCmdSeparator("Rule", 0), nullptr);
  // A null address must be tolerated, and must not disturb the real insertion that follows.
  VKMCldFeatureSelection::InsertHeaders(nullptr);
  VKMCldFeatureSelection::InsertHeaders(&container);
  EXPECT_EQ(Listing(container),
            "Rule VKMDtmSelectionModeCopyPasteStr:CldCopyPasteHdr "
            "VKMDtmSelectionModeAllowStr:CldAllowHdr VKMDtmSelectionModeForbidStr:CldForbidHdr ");
}

// Builds both forms anew, so that each takes up the mode stored at that moment. Positions count
// from 1 and the item lists from 0: position 3 is items.at(2).
void ExpectBothFormsOpenOn(int position, const char* mode) {
  SCOPED_TRACE(mode);
  const VKMAfrRadioGroup* group = VKMCldFeatureSelection::InitAfrHeader("Group");
  const VKMFrmRadioHeader* radio = VKMCldFeatureSelection::InitHeader("Radio");
  const VKMCommandHeader* active = group->GetActiveCmdHdr();
  ASSERT_EQ(active, group->GetItems().at(position - 1));
  EXPECT_EQ(*static_cast<const VKMString*>(active->GetArgument()), mode);
  EXPECT_EQ(radio->GetSelected(), position);
  EXPECT_EQ(radio->GetItems().at(position - 1), active->GetIdentifier());
}

TEST_F(Commands, BothRadioFormsOpenOnTheStoredMode) {
  vkm::InFreshProcess([] {
    const vkm::TemporaryDirectory directory;
    VKMSetSettingsDirectory(directory.Path().c_str());
    ExpectBothFormsOpenOn(1, "CopyPaste");

    // Modes are matched with their case: "forbid" is unknown and opens on CopyPaste, although
    // Forbid was stored just before.
    const struct {
      VKMString stored;
      int position;
      const char* mode;
    } cases[] = {{"Forbid", 3, "Forbid"}, {"forbid", 1, "CopyPaste"}, {"Allow", 2, "Allow"}};
    for (const auto& c : cases) {
      VKMCldFeatureSelection::WriteSelectionMode(&c.stored);
      // Writing null must keep the stored mode, or the Forbid and Allow cases would open on
      // another one.
      VKMCldFeatureSelection::WriteSelectionMode(nullptr);
      ExpectBothFormsOpenOn(c.position, c.mode);
    }
    EXPECT_FALSE(std::filesystem::is_empty(directory.Path()));
  });
}

}  // namespace
