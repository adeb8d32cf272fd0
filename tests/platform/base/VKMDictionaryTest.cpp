/*
 * Checks how a module's registrations are found by name and by interface. The module takes a table
 * of functions; a look-up runs them, which registers WidgetMaker as an extension of Widget, and
 * the factory then creates the widget. The registrations last as long as the module object, so
 * each test keeps its own in scope.
 */
#include "platform/base/VKMDictionary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Widget : VKMBaseUnknown {
  VKM_DECLARE_CLASS(Widget, VKMBaseUnknown)
};

struct SpecialWidget : Widget {
  VKM_DECLARE_CLASS(SpecialWidget, Widget)
};

struct WidgetMaker : VKMICreateInstance {
  VKM_DECLARE_CLASS(WidgetMaker, VKMICreateInstance, "Tests", VKMMetaObject::Kind::Extension,
                    "Widget")
  HRESULT CreateInstance(void** instance) override {
    *instance = new Widget;
    return S_OK;
  }
};

// Registered as the creator of the extension; the lambda makes the WidgetMaker, and ToCreateBOA
// gets the object and delegate along with the interface offered.
VKMBaseUnknown* CreateWidgetMaker(VKMBaseUnknown* object, VKMBaseUnknown* delegate) {
  return ToCreateBOA(object, delegate, WidgetMaker::MetaObject(), IID_VKMICreateInstance,
                     []() -> VKMBaseUnknown* { return new WidgetMaker; });
}

int registrations = 0;

VKMOMModule* RegisterWidgetMaker() {
  ++registrations;
  VKMFillDictionary::Register(WidgetMaker::MetaObject(), VKMICreateInstance::MetaObject(),
                              CreateWidgetMaker);
  return nullptr;
}

// The null entry must be passed over without a call.
constexpr VKMOMRegistration kTable[] = {nullptr, RegisterWidgetMaker};

TEST(Dictionary, RunsAModuleAtTheFirstLookUpAndForgetsItAtUnload) {
  // Both tests run the same registration function, so the count is reset to be independent of
  // their order.
  registrations = 0;
  void* instance = nullptr;
  {
    const VKMOMModule module({std::begin(kTable), std::end(kTable)});
    EXPECT_EQ(registrations, 0);
    ASSERT_EQ(VKMCreateInstanceByName("Widget", &instance), S_OK);
    // Adopt takes over the reference that the caller was given, so the widget is released at the
    // end of this statement.
    EXPECT_STREQ(VKMRef<Widget>::Adopt(static_cast<Widget*>(instance))->IsA(), "Widget");
    EXPECT_EQ(VKMCreateInstanceByName("Gadget", &instance), E_NOINTERFACE);
    EXPECT_EQ(registrations, 1);
  }
  EXPECT_EQ(VKMCreateInstanceByName("Widget", &instance), E_NOINTERFACE);
}

TEST(Dictionary, AnObjectAnswersItsAncestorsAndTheirExtensions) {
  const VKMOMModule module({std::begin(kTable), std::end(kTable)});
  const auto widget = vkm::MakeRef<SpecialWidget>();
  const auto query = [&](const IID& iid) {
    void* result = nullptr;
    const HRESULT status = widget->QueryInterface(iid, &result);
    EXPECT_EQ(SUCCEEDED(status), result != nullptr);
    return VKMBaseUnknown_var::Adopt(static_cast<VKMBaseUnknown*>(result));
  };
  EXPECT_EQ(query(Widget::MetaObject()->GetClassId()).Get(), widget.Get());
  // The extension is registered for Widget, so a SpecialWidget finds it only through its base
  // class.
  EXPECT_STREQ(query(IID_VKMICreateInstance)->IsA(), "WidgetMaker");
  EXPECT_FALSE(query(IID_VKMIHWBDomainBinder));
  // Each query result was adopted and released, so only the reference held by widget remains.
  EXPECT_EQ(widget->GetRefCount(), 1);
}

}  // namespace
