/*
 * Removes objects from a factory in different orders and checks when their contents are freed.
 * Nodes form a graph of users and used, and a removal asked for too early waits for the last user
 * or reference. Hook attributes run code as they are destroyed, so a test can inspect the
 * half-removed state and call back into the factory.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/model/VKMHWBAttribute.h"
#include "tests/support/ScopedFactory.h"

namespace {

constexpr auto kAlone = VKMRemoval::Alone;
constexpr auto kDeep = VKMRemoval::WithDependencies;

class Node : public VKMGeometry {
  VKM_DECLARE_GEOMETRY(Node, VKMGeometry, 0x42)

  explicit Node(std::initializer_list<Node*> parts = {}) {
    // A part listed twice is used twice, and both uses must end with this node.
    for (Node* part : parts) Use(part);
  }
  VKMMathBox GetBoundingBox() const override { return {}; }
  using VKMGeometry::StopUsing;

  int timesFreed = 0;
  bool dependent = false;

private:
  void FreeContents() override { ++timesFreed; }
  bool GoesWithLastUser() const override { return dependent; }
};

/// Runs a function from its destructor.
struct Hook : VKMHWBAttribute {
  VKM_DECLARE_ATTRIBUTE()
  ~Hook() override {
    // Calling an empty action would throw, and a throw out of a destructor ends the program.
    if (action) action();
  }
  std::function<void()> action;
};
VKM_DEFINE_ATTRIBUTE(Hook, VKMHWBAttribute);

struct SecondHook : Hook {
  VKM_DECLARE_ATTRIBUTE()
};
VKM_DEFINE_ATTRIBUTE(SecondHook, Hook);

template <class Attribute = Hook>
Hook* Attach(Node* node, std::function<void()> action) {
  auto* hook = static_cast<Hook*>(VKMHWBAttribute::CreateAttribute(Attribute::GetId()));
  hook->action = std::move(action);
  // From here the node owns the hook; the caller's pointer lasts until the hook is replaced,
  // released or destroyed with the node.
  node->PutAttribute(hook);
  return hook;
}

struct Removal : testing::Test {
  Node* Make(std::initializer_list<Node*> parts = {}) { return factory->Adopt(new Node(parts)); }
  // New for each test, so tags count from 1.
  vkm::ScopedFactory factory;
};

TEST_F(Removal, SparesWhatALiveObjectUses) {
  Node* shared = Make();
  Node* own = Make({shared});
  Node* first = Make({own, own, shared});
  Node* second = Make({shared});

  factory->Remove(first, kDeep);
  EXPECT_TRUE(first->IsGone() && own->IsGone());
  factory->Remove(second, kAlone);
  EXPECT_EQ(factory->GetObjects(), std::vector<VKMIHWBObject*>{shared});

  factory->Remove(second, kDeep);
  factory->Remove(nullptr);
  EXPECT_FALSE(shared->IsGone());
  EXPECT_EQ(second->timesFreed, 1);
}

TEST_F(Removal, WaitsForTheLastUserOrReference) {
  Node* leaf = Make();
  Node* part = Make({leaf});
  Node* user = Make({part});
  VKMRef<Node> reference(part);

  // Both user and reference hold part back. The request to take dependencies is remembered, so
  // leaf goes too once the reference is dropped.
  factory->Remove(part, kDeep);
  factory->Remove(user, kAlone);
  EXPECT_EQ(part->timesFreed, 0);
  EXPECT_EQ(factory->FindObjectFromTag(2), part);

  reference.Reset();
  EXPECT_TRUE(part->IsGone() && leaf->IsGone());
  EXPECT_EQ(factory->FindObjectFromTag(2), nullptr);
  EXPECT_EQ(part->GetPersistentTag(), 2U);
  // Tags 1 to 3 went to leaf, part and user; the freed 2 is not given out again.
  EXPECT_EQ(Make()->GetPersistentTag(), 4U);
}

TEST_F(Removal, TakesADependentObjectWithItsLastUser) {
  Node* points = Make();
  points->dependent = true;
  Node* first = Make({points});
  Node* second = Make({points});
  first->StopUsing(points);
  EXPECT_FALSE(points->IsGone());
  factory->Remove(second, kAlone);
  EXPECT_TRUE(points->IsGone());
}

TEST_F(Removal, IsNotCausedByRelease) {
  Node* node = Make();
  node->Release();
  node->Release();
  EXPECT_FALSE(node->IsGone());

  // A reference taken after the surplus releases still counts and delays the removal.
  const VKMRef<Node> reference(node);
  factory->Remove(node);
  EXPECT_FALSE(node->IsGone());
}

TEST_F(Removal, LetsAttributeDestructorsReenter) {
  Node* part = Make();
  Node* node = Make({part});
  Node* other = Make();
  int deaths = 0;
  Hook* first = Attach(node, [&] { ++deaths; });
  // Runs while first is still attached and the contents of node are intact. The nested removal of
  // node must not free it twice, and part has to wait until node stops using it.
  Attach<SecondHook>(node, [&] {
    EXPECT_EQ(node->timesFreed, 0);
    EXPECT_EQ(node->GetAttribute<SecondHook>(), nullptr);
    node->ReleaseAttribute(first);
    for (Node* victim : {node, part, other}) factory->Remove(victim, kDeep);
    EXPECT_FALSE(part->IsGone());
  });

  factory->Remove(node, kAlone);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(node->timesFreed, 1);
  EXPECT_EQ(vkm::CountObjects(factory), 0);
}

TEST_F(Removal, SurvivesAnAttributeThatClosesTheFactory) {
  Node* node = Make({Make()});
  Attach(node, [&] { VKMCloseHWBContainer(factory); });
  factory->Remove(node, kDeep);
  EXPECT_TRUE(factory->IsClosed());
}

TEST_F(Removal, ClosingBreaksReferenceCyclesAndLeavesHeldShells) {
  Node* older = Make();
  Node* carrier = Make({older});
  const VKMRef<Node> held(Make({carrier}));
  bool ran = false;
  // The action holds its own node and the factory, a cycle that closing has to break. One
  // neighbour was made before carrier and one after, so ran shows that the hook dies before either
  // is freed, whatever their order.
  Attach(carrier, [&, self = VKMRef<Node>(carrier), keep = VKMGeoFactory_var(factory.Get())] {
    ran = older->timesFreed == 0 && held->timesFreed == 0;
    keep->Remove(older);
    Attach(older, {});
  });

  VKMCloseHWBContainer(factory);
  EXPECT_TRUE(ran);
  EXPECT_EQ(held->GetFactory(), nullptr);
  EXPECT_EQ(held->timesFreed, 1);
  EXPECT_EQ(factory->GetRefCount(), 1);
  factory->Remove(carrier);
}

TEST_F(Removal, AUseAcrossFactoriesNeverDangles) {
  Node* user = nullptr;
  {
    const vkm::ScopedFactory other;
    user = Make({other->Adopt(new Node), vkm::MakeRef<Node>()});
  }
  // The user still uses an object whose factory is out of scope and one that never had a factory.
  factory->Remove(user, kDeep);
  EXPECT_TRUE(user->IsGone());
}

TEST_F(Removal, ScopesRemoveUnlessKept) {
  Node* kept = nullptr;
  {
    const vkm::ScopedGeometry scratch(factory, Make({Make()}));
    vkm::ScopedGeometry result(factory, Make());
    vkm::ScopedGeometries temporaries(factory);
    for (int i = 0; i < 5; ++i) temporaries.Add(Make());
    // Two from scratch, one result and five temporaries.
    EXPECT_EQ(vkm::CountObjects(factory), 8);
    kept = result.Keep();
  }
  EXPECT_EQ(factory->GetObjects(), std::vector<VKMIHWBObject*>{kept});
}

TEST(Attribute, ReplacesItsOwnKindOnlyAndDiesWithAnObjectThatHasNoFactory) {
  VKMRef<Node> node = vkm::MakeRef<Node>();
  EXPECT_TRUE(node->IsATypeOf(1) && node->IsATypeOf(Node::kType) && !node->IsATypeOf(2));
  // The weights 1, 10 and 100 tell which hooks died. The second plain hook replaces the first but
  // spares the derived one, and putting it again destroys nothing. The other two die with the
  // node, which makes 111.
  int deaths = 0;
  Attach(node, [&] { deaths += 1; });
  Attach<SecondHook>(node, [&] { deaths += 10; });
  Hook* last = Attach(node, [&] { deaths += 100; });
  node->PutAttribute(last);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(node->GetAttribute<Hook>(), last);

  node.Reset();
  EXPECT_EQ(deaths, 111);
  EXPECT_TRUE(VKMHWBAttrId::Find("SecondHookId")->IsAKindOf(VKMHWBAttribute::GetId()));
  EXPECT_EQ(VKMHWBAttribute::CreateAttribute(VKMHWBAttribute::GetId()), nullptr);
}

TEST(Factory, ItsLastReleaseClosesIt) {
  VKMGeoFactory* factory = VKMCreateHWBContainer(VKMTolerance({.resolution = 0.5}));
  Node* node = factory->Adopt(new Node);
  EXPECT_EQ(node->GetTolerance().GetResolution(), 0.5);
  bool destroyed = false;
  // Takes and drops a reference while the last release is closing the factory, which must not
  // start the closing again.
  Attach(node, [&] { destroyed = VKMGeoFactory_var(factory)->IsClosed(); });
  factory->Release();
  EXPECT_TRUE(destroyed);
}

}  // namespace
