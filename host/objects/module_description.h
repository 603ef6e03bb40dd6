#pragma once

#include <array>
#include <string>

#include "contract/com_object.h"
#include "contract/module_description.h"
#include "host/objects/message_list.h"

namespace qorv::host {

// The host's record of a plug-in, filled by the plug-in on each ModuleInfo request.
class ModuleDescription final : public com::ComObject<com::IModuleDescription> {
 public:
  ModuleDescription();

  // A module GUID that is not in braced form fails with E_INVALIDARG.
  com::HRESULT put_ModuleGuid(const std::string& value) override;
  com::HRESULT put_ModuleName(const std::string& value) override;
  com::HRESULT put_ModuleDescription(const std::string& value) override;
  com::HRESULT put_ModuleAuthor(const std::string& value) override;
  com::HRESULT put_Flag1(com::VARIANT_BOOL value) override { return SetFlag(1, value); }
  com::HRESULT put_Flag2(com::VARIANT_BOOL value) override { return SetFlag(2, value); }
  com::HRESULT put_Kind(int32_t value) override;
  com::HRESULT put_WindowName(const std::string& value) override;
  com::HRESULT putref_Window(com::IUnknown* window) override;
  com::HRESULT put_Flag3(com::VARIANT_BOOL value) override { return SetFlag(3, value); }
  com::HRESULT put_Flag4(com::VARIANT_BOOL value) override { return SetFlag(4, value); }
  com::HRESULT put_Flag5(com::VARIANT_BOOL value) override { return SetFlag(5, value); }
  com::HRESULT put_Flag6(com::VARIANT_BOOL value) override { return SetFlag(6, value); }
  com::HRESULT get_Messages(com::IMessageList** messages) override;

  com::HRESULT get_ModuleGuid(std::string* value) override;
  com::HRESULT get_ModuleName(std::string* value) override;
  com::HRESULT get_ModuleDescription(std::string* value) override;
  com::HRESULT get_ModuleAuthor(std::string* value) override;
  // Numbers outside 1 to 6 fail with E_INVALIDARG.
  com::HRESULT get_Flag(int32_t number, com::VARIANT_BOOL* value) override;
  com::HRESULT get_Kind(int32_t* value) override;
  com::HRESULT get_WindowName(std::string* value) override;
  // Null when no window was set.
  com::HRESULT get_Window(com::IUnknown** window) override;

 private:
  com::HRESULT SetFlag(int32_t number, com::VARIANT_BOOL value);

  std::string guid_;
  std::string name_;
  std::string description_;
  std::string author_;
  std::array<com::VARIANT_BOOL, 6> flags_{};
  int32_t kind_ = 0;
  std::string window_name_;
  com::ComPtr<com::IUnknown> window_;
  com::ComPtr<MessageList> messages_;
};

// Makes the class creatable by plug-ins under kModuleDescriptionClsid.
void RegisterModuleDescriptionClass();

}  // namespace qorv::host
