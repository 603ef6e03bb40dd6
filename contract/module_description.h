#pragma once

#include <string>

#include "contract/unknown.h"
#include "contract/variant_bool.h"

namespace qorv::com {

// The host's list of message numbers a plug-in wants through MessageHandle.
struct IMessageList : IUnknown {
  static constexpr GUID kIid = MakeGuid("{819E734C-4068-4A3E-ACBB-6FCC0D6C1769}");

  virtual HRESULT Add(int32_t message) = 0;
  virtual HRESULT get_Count(int32_t* count) = 0;
  // 1-based, as the host's collections are.
  virtual HRESULT Item(int32_t index, int32_t* message) = 0;

 protected:
  ~IMessageList() = default;
};

// The host's record that a plug-in fills on each ModuleInfo request. Plug-ins call the
// setters in the order they are declared; the getters are for the host.
struct IModuleDescription : IUnknown {
  static constexpr GUID kIid = MakeGuid("{2BEEE717-C92C-49CE-B69C-C924482913B4}");

  virtual HRESULT put_ModuleGuid(const std::string& value) = 0;
  virtual HRESULT put_ModuleName(const std::string& value) = 0;
  virtual HRESULT put_ModuleDescription(const std::string& value) = 0;
  virtual HRESULT put_ModuleAuthor(const std::string& value) = 0;
  virtual HRESULT put_Flag1(VARIANT_BOOL value) = 0;
  virtual HRESULT put_Flag2(VARIANT_BOOL value) = 0;
  virtual HRESULT put_Kind(int32_t value) = 0;
  virtual HRESULT put_WindowName(const std::string& value) = 0;
  virtual HRESULT putref_Window(IUnknown* window) = 0;
  virtual HRESULT put_Flag3(VARIANT_BOOL value) = 0;
  virtual HRESULT put_Flag4(VARIANT_BOOL value) = 0;
  virtual HRESULT put_Flag5(VARIANT_BOOL value) = 0;
  virtual HRESULT put_Flag6(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Messages(IMessageList** messages) = 0;

  virtual HRESULT get_ModuleGuid(std::string* value) = 0;
  virtual HRESULT get_ModuleName(std::string* value) = 0;
  virtual HRESULT get_ModuleDescription(std::string* value) = 0;
  virtual HRESULT get_ModuleAuthor(std::string* value) = 0;
  // Flags 1 to 6 by number.
  virtual HRESULT get_Flag(int32_t number, VARIANT_BOOL* value) = 0;
  virtual HRESULT get_Kind(int32_t* value) = 0;
  virtual HRESULT get_WindowName(std::string* value) = 0;
  virtual HRESULT get_Window(IUnknown** window) = 0;

 protected:
  ~IModuleDescription() = default;
};

// The class id under which the host registers its module-description class.
constexpr GUID kModuleDescriptionClsid = MakeGuid("{FC5E12F3-47F9-49EC-B813-B78474824DAC}");

}  // namespace qorv::com
