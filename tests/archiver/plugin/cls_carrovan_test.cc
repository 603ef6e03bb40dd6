/*
 * Drives clsCarrovan through its module and plug-in interfaces, with a fake module-description
 * class registered for the life of each test. ModuleInfo asks the registered class for a
 * description and fills it through setters, which the fake logs in order and can fail one at a
 * time. Init stores the host helper that QorvHelper() later returns. Configure opens the settings
 * dialog, and the fixture's ui records show whether anything was asked.
 */
#include "archiver/plugin/cls_carrovan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/dialogs/frm_config.h"
#include "archiver/plugin/frm_main.h"
#include "archiver/plugin/qorv_helper.h"
#include "contract/com_object.h"
#include "tests/archiver/carrovan_fixture.h"
#include "tests/archiver/plugin/fake_module_description.h"

namespace qorv::carrovan {
namespace {

using com::ComPtr;
using com::HRESULT;
using com::VARIANT_BOOL;

// A helper object of the host; the plug-in only keeps it.
class FakeHelper : public com::ComObject<com::IQorvPluginHelper> {
 public:
  HRESULT get_project(com::IQorvProject**) override { return com::E_NOTIMPL; }
  HRESULT get_Devices(com::IQorvDevices**) override { return com::E_NOTIMPL; }
  HRESULT ReadChannel(int32_t*, int32_t*) override { return com::E_NOTIMPL; }
};

class ClsCarrovanTest : public CarrovanTest {
 protected:
  ComPtr<com::IModuleDescription> ModuleInfo(HRESULT expected = com::S_OK) {
    // Attach takes over the returned reference without adding one. A failed call that leaves `raw`
    // null therefore yields an empty pointer, which the failure tests check.
    com::IModuleDescription* raw = nullptr;
    EXPECT_EQ(module->get_ModuleInfo(&raw), expected);
    return ComPtr<com::IModuleDescription>::Attach(raw);
  }

  VARIANT_BOOL Init(com::IQorvPluginHelper* helper, HRESULT expected = com::S_OK) {
    std::string title = "Quorvane";
    std::string file = "Carrovan.dll";
    // `result` starts as a value the plug-in must overwrite, so a test can see that Init wrote it.
    VARIANT_BOOL result = 1;
    EXPECT_EQ(plugin->Init(&title, &file, &helper, &result), expected);
    return result;
  }

  // Declared first, so the fake class is registered before the plug-in is created and revoked only
  // after the other members are destroyed.
  FakeModuleDescriptionClass description_class;
  ComPtr<clsCarrovan> carrovan = com::MakeComObject<clsCarrovan>();
  ComPtr<com::IQorvModule> module = carrovan;
  ComPtr<com::IQorvPlugin> plugin = carrovan.As<com::IQorvPlugin>();
};

TEST_F(ClsCarrovanTest, ModuleInfoFillsTheDescriptionInSetterOrder) {
  ComPtr<com::IModuleDescription> description = ModuleInfo();
  ASSERT_TRUE(description);
  // The setters must run in exactly this order. VARIANT_BOOL flags are logged as integers, with -1
  // for true and 0 for false.
  const std::vector<std::string> expected = {
      "ModuleGuid={C856E396-3EC6-4916-BA84-6B1493A7CBA7}",
      "ModuleName=Carrovan Plugin",
      "ModuleDescription=Allows you to import and export Qorv Projects",
      "ModuleAuthor=Quorvane plug-ins on Linux project",
      "Flag1=-1",
      "Flag2=-1",
      "Kind=2",
      "WindowName=frmCarrovanMain",
      "Window=set",
      "Flag3=0",
      "Flag4=0",
      "Flag5=0",
      "Flag6=0",
  };
  EXPECT_EQ(FakeModuleDescription::calls, expected);
  // The description's window is the frmMain singleton.
  EXPECT_EQ(static_cast<FakeModuleDescription*>(description.Get())->window,
            frmMain::Instance().As<com::IUnknown>());
}

TEST_F(ClsCarrovanTest, TwoRequestsGiveTwoDescriptionsOfTheSameWindow) {
  ComPtr<com::IModuleDescription> first = ModuleInfo();
  ComPtr<com::IModuleDescription> second = ModuleInfo();
  ASSERT_TRUE(first && second);
  // Each request creates a new description object, but both hold the same window.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(static_cast<FakeModuleDescription*>(first.Get())->window,
            static_cast<FakeModuleDescription*>(second.Get())->window);
}

TEST_F(ClsCarrovanTest, AFailingSetterEndsTheRequestWithItsError) {
  for (const std::string setter : {"ModuleGuid", "Kind", "Window", "Flag6"}) {
    // Each round resets the log and picks one failing setter. The last logged call must be that
    // setter, and last_created being null shows the partly filled description was released.
    FakeModuleDescription::fail_at = setter;
    FakeModuleDescription::calls.clear();
    EXPECT_FALSE(ModuleInfo(FakeModuleDescription::kSetterFailure)) << setter;
    ASSERT_FALSE(FakeModuleDescription::calls.empty());
    EXPECT_TRUE(FakeModuleDescription::calls.back().starts_with(setter + "="))
        << "no setter runs after the failing " << setter;
    EXPECT_EQ(FakeModuleDescription::last_created, nullptr)
        << "the half-filled description is released after " << setter;
  }
}

TEST_F(ClsCarrovanTest, WithoutTheHostsDescriptionClassModuleInfoFails) {
  // Revoking the registration before the request makes the plug-in fail. The fixture's destructor
  // revokes again at teardown.
  com::RevokeClassObject(com::kModuleDescriptionClsid);
  EXPECT_FALSE(ModuleInfo(com::REGDB_E_CLASSNOTREG));
}

TEST_F(ClsCarrovanTest, PlainOperationsAnswerAsTheHostExpects) {
  VARIANT_BOOL answer = 1;
  EXPECT_EQ(plugin->Enable(&answer), com::S_OK);
  EXPECT_EQ(answer, com::VARIANT_TRUE);
  EXPECT_EQ(plugin->Disable(&answer), com::S_OK);
  EXPECT_EQ(answer, com::VARIANT_FALSE);
  EXPECT_EQ(plugin->Term(&answer), com::S_OK);
  EXPECT_EQ(answer, com::VARIANT_TRUE);

  // `handled` starts at -1, so reading 0 proves the plug-in wrote that it did not handle the DMX
  // message.
  int32_t msg = com::kMessageDmxChange, channel = 1, value = 255, handled = -1;
  EXPECT_EQ(plugin->MessageHandle(&msg, &channel, &value, &handled), com::S_OK);
  EXPECT_EQ(handled, 0);

  std::string name;
  EXPECT_EQ(plugin->get_PluginName(&name), com::S_OK);
  EXPECT_EQ(name, "Carrovan Plugin");
  // A null out-pointer is rejected with E_POINTER.
  EXPECT_EQ(plugin->Enable(nullptr), com::E_POINTER);
}

TEST_F(ClsCarrovanTest, InitKeepsTheLatestHelper) {
  ComPtr<FakeHelper> first = com::MakeComObject<FakeHelper>();
  ComPtr<FakeHelper> second = com::MakeComObject<FakeHelper>();
  EXPECT_EQ(Init(first.Get()), com::VARIANT_TRUE);
  EXPECT_EQ(QorvHelper().Get(), first.Get());
  EXPECT_EQ(Init(second.Get()), com::VARIANT_TRUE);
  EXPECT_EQ(QorvHelper().Get(), second.Get());

  VARIANT_BOOL result = 1;
  // Even with every argument null, Init still writes false into `result`.
  EXPECT_EQ(plugin->Init(nullptr, nullptr, nullptr, &result), com::E_POINTER);
  EXPECT_EQ(result, com::VARIANT_FALSE);
  EXPECT_EQ(QorvHelper().Get(), second.Get()) << "a failed Init keeps the earlier helper";
}

TEST_F(ClsCarrovanTest, ConfigureReturnsWhileTheSettingsDialogStaysOpen) {
  VARIANT_BOOL answer = 0;
  EXPECT_EQ(plugin->Configure(&answer), com::S_OK);
  EXPECT_EQ(answer, com::VARIANT_TRUE);
  EXPECT_TRUE(frmConfig::Instance().loaded());
  EXPECT_TRUE(frmConfig::Instance().visible());
  // An empty record list means no message box or file dialog was shown.
  EXPECT_TRUE(ui.records().empty()) << "configuring asks nothing";
}

}  // namespace
}  // namespace qorv::carrovan
