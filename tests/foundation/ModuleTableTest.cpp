/*
 * Checks the library's registration table by its shape, by creating its entries by name, and by
 * using the created binders on a body. A binder only supplies an attribute name, so the last test
 * follows that name to an attribute id, creates the attribute and files it on a mesh body. The
 * operators that look up those attributes are then tried on the same body.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "VKMCldCurveMeshAttr.h"
#include "VKMCldCurveOnMesh.h"
#include "VKMCldGeoCurveOnSupportOper.h"
#include "foundation/Module.h"
#include "platform/model/VKMHWBAttribute.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace {

TEST(ModuleTable, OpensWithANullEntryAndEachOtherAnswersTheModule) {
  const auto [begin, end] = vkm::libraryModule.GetInfo();
  const std::span table(begin, end);
  // One null entry plus seven registrations, which matches the six binders and one operator
  // created in the next test. The assertion also guards front() and subspan(1), which are
  // undefined on an empty span.
  ASSERT_EQ(table.size(), 8U);
  EXPECT_EQ(table.front(), nullptr);
  for (const VKMOMRegistration registration : table.subspan(1)) {
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration(), &vkm::libraryModule);
  }
}

TEST(ModuleTable, LetsTheObjectModelCreateEveryEntry) {
  const char* const attributes[] = {"VKMCldCurveMeshAttrId",         "VKMCldD2SAttrId",
                                    "VKMCldSegmentAttrId",           "VKMCldSurveyPntAttrId",
                                    "VKMCldGeoCurveOnSupportAttrId", "VKMCldProjectionAttrId"};
  for (const char* name : attributes) {
    SCOPED_TRACE(name);
    const auto binder = VKMFillDictionary::CreateExtension<VKMIHWBDomainBinder>(name);
    ASSERT_TRUE(binder);
    EXPECT_STREQ(binder->GetAttrIdName(), name);
    // The binder's own class is the attribute id's name with Ext added, for example
    // VKMCldD2SAttrIdExt.
    EXPECT_EQ(binder->IsA(), std::string(name) + "Ext");
    EXPECT_NE(VKMHWBAttrId::Find(name), nullptr);
  }

  void* instance = nullptr;
  ASSERT_EQ(VKMCreateInstanceByName("VKMBvqTopCurveNetworkAlgoOperInstance", &instance), S_OK);
  // This takes charge of the reference and has to outlive oper below, a plain pointer to the same
  // object.
  const auto created =
      VKMBaseUnknown_var::Adopt(static_cast<VKMBvqTopCurveNetworkAlgoOper*>(instance));
  EXPECT_STREQ(created->IsA(), "VKMBvqTopCurveNetworkAlgoOper");
  auto* const oper = static_cast<VKMBvqTopCurveNetworkAlgoOper*>(instance);
  // An operator that was given no input reports the failure through its return code and error
  // type.
  EXPECT_EQ(oper->Run(), E_FAIL);
  EXPECT_EQ(oper->GetErrType(), 1);
}

TEST(ModuleTable, TheCurveBindersNameAttributesThatTheModelerCanMake) {
  const std::pair<const char*, const char*> entries[] = {
      {"VKMCldCurveMeshAttrId", "VKMCldCurveMeshAttr"},
      {"VKMCldGeoCurveOnSupportAttrId", "VKMCldGeoCurveOnSupportAttr"}};
  vkm::ScopedFactory factory;
  // Both attributes go on this one body, and the checks after the loop rely on finding them there.
  VKMCldBody* const body = vkm::test::MakeMeshBody(factory, vkm::test::GridMesh(2, 2));
  for (const auto& [name, className] : entries) {
    SCOPED_TRACE(name);
    const auto binder = VKMFillDictionary::CreateExtension<VKMIHWBDomainBinder>(name);
    ASSERT_TRUE(binder);
    const VKMMetaObject& meta = *binder->GetMetaObject();
    EXPECT_EQ(meta.GetKind(), VKMMetaObject::Kind::Extension);
    EXPECT_STREQ(meta.GetExtendedName(), name);
    EXPECT_STREQ(meta.GetFramework(), "VKMVarnholtResources");
    EXPECT_TRUE(binder->IsAKindOf("VKMIHWBDomainBinder"));

    const VKMHWBAttrId* const id = VKMHWBAttrId::Find(binder->GetAttrIdName());
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id->GetDefinition().className, className);
    EXPECT_EQ(id->GetDefinition().parent, VKMHWBAttribute::GetId());
    VKMHWBAttribute* const attribute = VKMHWBAttribute::CreateAttribute(id);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->GetHWBAttrId(), id);
    EXPECT_FALSE(attribute->IsPersistent());
    // The attribute is filed under its own id, so looking that id up must give back the same
    // pointer.
    body->PutAttribute(attribute);
    EXPECT_EQ(body->GetAttribute(id), attribute);
  }

  // The one that files curves is the exported class, and starts empty.
  auto* const curves = body->GetAttribute<VKMCldCurveMeshAttr>();
  // The lookup by class finds what the loop filed by name, so both lead to the same id.
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->GetCurveAlgo(body), nullptr);
  VKMCldCurveOnMesh curve;
  EXPECT_EQ(curves->AddCurveAlgo(&curve, body), S_OK);
  // The curve is kept by address, not copied, so the caller's object is what comes back.
  EXPECT_EQ(curves->GetCurveAlgo(body), &curve);

  // The one that shares a curve operator takes one in when it is asked for it.
  const VKMHWBAttrId* const sharing = VKMHWBAttrId::Find("VKMCldGeoCurveOnSupportAttrId");
  ASSERT_NE(VKMCldGeoCurveOnSupportOper::GetOperator(body), nullptr);
  EXPECT_NE(body->GetAttribute(sharing), nullptr);
  // Releasing the operator takes its attribute off the body altogether. The curve mesh attribute
  // has another id and must stay, as the last check shows.
  VKMCldGeoCurveOnSupportOper::ReleaseOperator(body);
  EXPECT_EQ(body->GetAttribute(sharing), nullptr);
  EXPECT_EQ(body->GetAttribute<VKMCldCurveMeshAttr>(), curves);
}

}  // namespace
