/*
 * Tests of the module-description object as plug-ins get it, created by class id through the class
 * registry. It must give back each value a plug-in sets and refuse a GUID without braces and flag
 * numbers outside 1 to 6. Every get_Messages call must return the same message list, numbered from
 * 1, and each request must create a new object. Registration runs once per suite, before any
 * fixture builds its description_.
 */
#include "host/objects/module_description.h"

#include <gtest/gtest.h>

#include "contract/class_registry.h"
#include "host/objects/message_list.h"

namespace qorv::host {
namespace {

class ModuleDescriptionTest : public ::testing::Test {
 protected:
  // gtest calls this before it constructs the first fixture, so the CreateInstance below finds the
  // class registered.
  static void SetUpTestSuite() { RegisterModuleDescriptionClass(); }

  // Created the way plug-ins create it: by class id from the registry.
  com::ComPtr<com::IModuleDescription> description_ =
      com::CreateInstance<com::IModuleDescription>(com::kModuleDescriptionClsid);
};

TEST_F(ModuleDescriptionTest, KeepsWhatThePluginSets) {
  ASSERT_TRUE(description_);
  // Only the pointer handed back is compared, so the object's type doesn't matter.
  const auto window = com::MakeComObject<MessageList>();  // any object serves as a window
  com::IModuleDescription& d = *description_.Get();
  ASSERT_EQ(d.put_ModuleGuid("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"), com::S_OK);
  d.put_ModuleName("Carrovan Plugin");
  d.put_ModuleDescription("Beschreibung");
  d.put_ModuleAuthor("Autorin");
  d.put_Flag1(com::VARIANT_TRUE);
  d.put_Kind(2);
  d.put_WindowName("frmCarrovanMain");
  d.putref_Window(window.Get());
  d.put_Flag6(com::VARIANT_TRUE);
  std::string text;
  d.get_ModuleGuid(&text);
  EXPECT_EQ(text, "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
  d.get_ModuleName(&text);
  EXPECT_EQ(text, "Carrovan Plugin");
  d.get_ModuleDescription(&text);
  EXPECT_EQ(text, "Beschreibung");
  d.get_ModuleAuthor(&text);
  EXPECT_EQ(text, "Autorin");
  d.get_WindowName(&text);
  EXPECT_EQ(text, "frmCarrovanMain");
  int32_t kind = 0;
  d.get_Kind(&kind);
  EXPECT_EQ(kind, 2);
  // Flags 1 and 6 were set to VARIANT_TRUE, which is -1. Flags 2 to 5 were never set and read 0.
  const com::VARIANT_BOOL expected_flags[] = {-1, 0, 0, 0, 0, -1};
  for (int32_t number = 1; number <= 6; ++number) {
    // Starting at 1, which is neither 0 nor -1, makes a result that was never written fail the
    // check.
    com::VARIANT_BOOL flag = 1;
    ASSERT_EQ(d.get_Flag(number, &flag), com::S_OK);
    EXPECT_EQ(flag, expected_flags[number - 1]) << "flag " << number;
  }
  com::IUnknown* got = nullptr;
  ASSERT_EQ(d.get_Window(&got), com::S_OK);
  EXPECT_EQ(got, static_cast<com::IUnknown*>(window.Get()));
  // Attach passes the reference that get_Window handed out to a temporary, which releases it.
  com::ComPtr<com::IUnknown>::Attach(got);
}

TEST_F(ModuleDescriptionTest, RefusesWhatIsNotAModuleDescription) {
  // This GUID lacks the braces that the accepted form in the previous test has.
  EXPECT_EQ(description_->put_ModuleGuid("C856E396-3EC6-4916-BA84-6B1493A7CBA7"),
            com::E_INVALIDARG);
  com::VARIANT_BOOL flag = 0;
  EXPECT_EQ(description_->get_Flag(0, &flag), com::E_INVALIDARG);
  EXPECT_EQ(description_->get_Flag(7, &flag), com::E_INVALIDARG);
  // Starting non-null shows that get_Window writes the null itself.
  com::IUnknown* window = reinterpret_cast<com::IUnknown*>(1);
  ASSERT_EQ(description_->get_Window(&window), com::S_OK);
  EXPECT_EQ(window, nullptr) << "no window until the plug-in sets one";
}

TEST_F(ModuleDescriptionTest, MessagesIsOneListInTheOrderAdded) {
  com::ComPtr<com::IMessageList> first;
  com::ComPtr<com::IMessageList> second;
  description_->get_Messages(first.ReleaseAndGetAddressOf());
  description_->get_Messages(second.ReleaseAndGetAddressOf());
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  first->Add(15);
  first->Add(3);
  int32_t count = 0;
  second->get_Count(&count);
  ASSERT_EQ(count, 2);
  int32_t message = 0;
  // Items are numbered from 1, so with two items, 0 and 3 are outside the range.
  second->Item(1, &message);
  EXPECT_EQ(message, 15);
  second->Item(2, &message);
  EXPECT_EQ(message, 3);
  EXPECT_EQ(second->Item(3, &message), com::E_INVALIDARG);
  EXPECT_EQ(second->Item(0, &message), com::E_INVALIDARG);
}

TEST_F(ModuleDescriptionTest, EachRequestCreatesANewDescription) {
  const auto other = com::CreateInstance<com::IModuleDescription>(com::kModuleDescriptionClsid);
  // Compared as pointers: two requests must not share one object.
  EXPECT_NE(other, description_);
}

}  // namespace
}  // namespace qorv::host
