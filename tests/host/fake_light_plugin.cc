// A plug-in library for the host's tests: it asks for DMX changes and answers each one
// with a message box naming the message, its arguments and what the helper reads back
// on that channel, so a script's output shows what arrived.
#include <string>

#include "contract/class_factory.h"
#include "contract/class_registry.h"
#include "contract/com_object.h"
#include "contract/qorv_module.h"
#include "contract/qorv_plugin.h"
#include "contract/server_exports.h"
#include "platform/ui/msgbox.h"

namespace {

using namespace qorv::com;

constexpr GUID kFakeLightClsid = MakeGuid("{6B0C3E51-2F7A-4C1D-9E2B-7A5D4C3B2A19}");
constexpr const char* kProgId = "FakeLight.clsFakeLight";

// A COM object that serves both the module and the plug-in interface; the host learns of it
// through DllGetClassObject below.
class FakeLight final : public ComObject<IQorvModule, IQorvPlugin> {
 public:
  HRESULT get_ModuleInfo(IModuleDescription** description) override {
    // Without the host's description class the call fails with REGDB_E_CLASSNOTREG and writes
    // nothing to description.
    auto created = CreateInstance<IModuleDescription>(kModuleDescriptionClsid);
    if (!created) return REGDB_E_CLASSNOTREG;
    // The same GUID as kFakeLightClsid, so the described module and the exported class agree.
    created->put_ModuleGuid("{6B0C3E51-2F7A-4C1D-9E2B-7A5D4C3B2A19}");
    created->put_ModuleName("Fake Light");
    created->put_Kind(2);
    created->put_Flag6(VARIANT_TRUE);
    ComPtr<IMessageList> messages;
    created->get_Messages(messages.ReleaseAndGetAddressOf());
    // Listing kMessageDmxChange is what makes the host send DMX changes to MessageHandle.
    messages->Add(kMessageDmxChange);
    *description = created.Detach();
    return S_OK;
  }

  HRESULT Disable(VARIANT_BOOL* result) override { return Answer(result, VARIANT_FALSE); }
  HRESULT Enable(VARIANT_BOOL* result) override { return Answer(result, VARIANT_TRUE); }
  HRESULT Configure(VARIANT_BOOL* result) override { return Answer(result, VARIANT_FALSE); }
  HRESULT Term(VARIANT_BOOL* result) override { return Answer(result, VARIANT_TRUE); }

  HRESULT Init(std::string*, std::string*, IQorvPluginHelper** helper,
               VARIANT_BOOL* result) override {
    // Kept for MessageHandle, which uses it unchecked, so Init has to come before any message.
    helper_ = ComPtr<IQorvPluginHelper>(*helper);
    return Answer(result, VARIANT_FALSE);
  }

  HRESULT MessageHandle(int32_t* msg, int32_t* arg1, int32_t* arg2, int32_t* result) override {
    // The box shows -1 unless ReadChannel writes a value.
    int32_t value = -1;
    helper_->ReadChannel(arg1, &value);
    // For msg 7, arg1 3, arg2 200 and a read of 200, the text is "7 3 200 reads 200".
    qorv::platform::ui::MsgBox(std::to_string(*msg) + " " + std::to_string(*arg1) + " " +
                                   std::to_string(*arg2) + " reads " + std::to_string(value),
                               qorv::platform::ui::kOkOnly, "FakeLight");
    *result = 0;
    return S_OK;
  }

  HRESULT get_PluginName(std::string* name) override {
    *name = "Fake Light";
    return S_OK;
  }

 private:
  // Every lifecycle call succeeds; only the boolean written to result differs.
  static HRESULT Answer(VARIANT_BOOL* result, VARIANT_BOOL value) {
    *result = value;
    return S_OK;
  }

  ComPtr<IQorvPluginHelper> helper_;
};

}  // namespace

QORV_SERVER_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** object) {
  // Hands out a factory for FakeLight when clsid matches kFakeLightClsid.
  return GetClassObject<FakeLight>(kFakeLightClsid, clsid, iid, object);
}

// S_FALSE keeps the library loaded for the process's whole life.
QORV_SERVER_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }

// Maps the ProgId to kFakeLightClsid so the host can find the plug-in by name.
QORV_SERVER_EXPORT HRESULT DllRegisterServer() { return RegisterProgId(kProgId, kFakeLightClsid); }

QORV_SERVER_EXPORT HRESULT DllUnregisterServer() { return UnregisterProgId(kProgId); }
