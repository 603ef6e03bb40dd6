/*
 * Fakes the host's module-description object and its class registration for plug-in tests. Every
 * instance appends to one static call log and fails whichever setter matches the static fail_at,
 * so all descriptions created in a test share that state. last_created follows the newest live
 * instance, letting tests see whether a description was released. FakeModuleDescriptionClass
 * registers a class factory for the fake on construction and revokes it on destruction, clearing
 * the shared state on both sides so each test starts clean.
 */
#pragma once

#include <string>
#include <vector>

#include "contract/class_factory.h"
#include "contract/class_registry.h"
#include "contract/module_description.h"

namespace qorv::carrovan {

// The host's module description as a plug-in sees it: logs each setter call of every
// instance as "Name=value" and fails the setter named in `fail_at` with kSetterFailure.
class FakeModuleDescription : public com::ComObject<com::IModuleDescription> {
 public:
  // The HRESULT every failing setter returns, which tests expect the plug-in to pass back
  // unchanged.
  static constexpr com::HRESULT kSetterFailure = com::FromErrorNumber(13);
  static inline std::string fail_at;
  static inline std::vector<std::string> calls;
  // The constructor sets it, and the destructor clears it only if the dying instance is still the
  // newest one. Destroying an older instance leaves it pointing at the newer one.
  static inline FakeModuleDescription* last_created = nullptr;

  FakeModuleDescription() { last_created = this; }
  ~FakeModuleDescription() override {
    if (last_created == this) last_created = nullptr;
  }

  // Holds a reference to whatever putref_Window received, so tests can compare windows after the
  // plug-in lets go.
  com::ComPtr<com::IUnknown> window;

  com::HRESULT put_ModuleGuid(const std::string& v) override { return Set("ModuleGuid", v); }
  com::HRESULT put_ModuleName(const std::string& v) override { return Set("ModuleName", v); }
  com::HRESULT put_ModuleDescription(const std::string& v) override {
    return Set("ModuleDescription", v);
  }
  com::HRESULT put_ModuleAuthor(const std::string& v) override { return Set("ModuleAuthor", v); }
  com::HRESULT put_Flag1(com::VARIANT_BOOL v) override { return Set("Flag1", v); }
  com::HRESULT put_Flag2(com::VARIANT_BOOL v) override { return Set("Flag2", v); }
  com::HRESULT put_Kind(int32_t v) override { return Set("Kind", v); }
  com::HRESULT put_WindowName(const std::string& v) override { return Set("WindowName", v); }
  com::HRESULT putref_Window(com::IUnknown* v) override {
    window = com::ComPtr<com::IUnknown>(v);
    // The log records "set" or "nothing" rather than the pointer, so expected logs stay fixed from
    // run to run.
    return Set("Window", v ? "set" : "nothing");
  }
  com::HRESULT put_Flag3(com::VARIANT_BOOL v) override { return Set("Flag3", v); }
  com::HRESULT put_Flag4(com::VARIANT_BOOL v) override { return Set("Flag4", v); }
  com::HRESULT put_Flag5(com::VARIANT_BOOL v) override { return Set("Flag5", v); }
  com::HRESULT put_Flag6(com::VARIANT_BOOL v) override { return Set("Flag6", v); }
  // Reading the messages is logged as a call too, and it fails when fail_at is "Messages".
  com::HRESULT get_Messages(com::IMessageList**) override { return Set("Messages", "read"); }

  // Getters are unimplemented, because only the plug-in's writes are under test.
  com::HRESULT get_ModuleGuid(std::string*) override { return com::E_NOTIMPL; }
  com::HRESULT get_ModuleName(std::string*) override { return com::E_NOTIMPL; }
  com::HRESULT get_ModuleDescription(std::string*) override { return com::E_NOTIMPL; }
  com::HRESULT get_ModuleAuthor(std::string*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Flag(int32_t, com::VARIANT_BOOL*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Kind(int32_t*) override { return com::E_NOTIMPL; }
  com::HRESULT get_WindowName(std::string*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Window(com::IUnknown**) override { return com::E_NOTIMPL; }

 private:
  com::HRESULT Set(const std::string& name, const std::string& value) {
    // The call is logged before fail_at is checked, so the failing setter is the last entry. The
    // failure test relies on this.
    calls.push_back(name + "=" + value);
    return name == fail_at ? kSetterFailure : com::S_OK;
  }
  com::HRESULT Set(const std::string& name, int32_t value) {
    // Numbers are logged in decimal, so a true flag becomes "Flag1=-1".
    return Set(name, std::to_string(value));
  }
};

// Registers the fake as the host's module-description class for the life of the object.
class FakeModuleDescriptionClass {
 public:
  FakeModuleDescriptionClass() {
    // The log is cleared before registering, so earlier tests cannot leak calls into this one.
    FakeModuleDescription::calls.clear();
    com::RegisterClassObject(com::kModuleDescriptionClsid,
                             com::MakeComObject<com::ClassFactory<FakeModuleDescription>>().Get());
  }
  ~FakeModuleDescriptionClass() {
    com::RevokeClassObject(com::kModuleDescriptionClsid);
    // fail_at is reset here, so a failing setter chosen by one test never carries into the next.
    // last_created is left as the instances set it.
    FakeModuleDescription::fail_at.clear();
    FakeModuleDescription::calls.clear();
  }
};

}  // namespace qorv::carrovan
