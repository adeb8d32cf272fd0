/*
 * Checks that a reference-counting handle destroys its object exactly when the last reference
 * goes, using a probe that counts its own destruction.
 */
#include "platform/base/VKMRef.h"

#include <gtest/gtest.h>

#include "platform/base/VKMBaseUnknown.h"

namespace {

struct Probe : VKMBaseUnknown {
  VKM_DECLARE_CLASS(Probe, VKMBaseUnknown)
  explicit Probe(int& deaths) : _deaths(deaths) {}
  ~Probe() override { ++_deaths; }
  int& _deaths;
};

struct Unreferenced : VKMBaseUnknown {
  Unreferenced() : VKMBaseUnknown(NoReference()) {}
};

TEST(Handle, DestroysWithTheLastReferenceAndCastsSafely) {
  int deaths = 0;
  VKMBaseUnknown_var base = vkm::MakeRef<Probe>(deaths);
  EXPECT_EQ(base->GetRefCount(), 1);
  EXPECT_TRUE(base->IsAKindOf("VKMBaseUnknown"));
  EXPECT_STREQ(base->IsA(), "Probe");
  // The object is a Probe, so a handle of an unrelated class comes out empty.
  EXPECT_FALSE(VKMRef<Unreferenced>(base));

  VKMRef<Probe> probe(base);
  base = nullptr;
  // Assigning the handle its own pointer must not drop the only reference first, or the object
  // would die here.
  probe = probe.Get();
  EXPECT_EQ(deaths, 0);
  probe.Reset();
  EXPECT_EQ(deaths, 1);
}

TEST(Handle, OwnsAnObjectThatStartsUnreferenced) {
  const VKMRef<Unreferenced> handle(new Unreferenced);
  EXPECT_EQ(handle->GetRefCount(), 1);
}

}  // namespace
