#pragma once

#include <string>

#include "contract/plugin_helper.h"
#include "contract/variant_bool.h"

namespace qorv::com {

// Arguments the host passes by reference are pointers; results come back through the
// last parameter. Declared in slot order.
struct IQorvPlugin : IUnknown {
  static constexpr GUID kIid = MakeGuid("{02BEBEF9-2744-4964-B184-4D632F2A1256}");

  virtual HRESULT Disable(VARIANT_BOOL* result) = 0;
  virtual HRESULT Enable(VARIANT_BOOL* result) = 0;
  virtual HRESULT Configure(VARIANT_BOOL* result) = 0;
  virtual HRESULT Init(std::string* calling_app_title, std::string* my_filename,
                       IQorvPluginHelper** helper, VARIANT_BOOL* result) = 0;
  virtual HRESULT MessageHandle(int32_t* msg, int32_t* arg1, int32_t* arg2, int32_t* result) = 0;
  virtual HRESULT get_PluginName(std::string* name) = 0;
  virtual HRESULT Term(VARIANT_BOOL* result) = 0;

 protected:
  ~IQorvPlugin() = default;
};

// The message a plug-in asks for to hear of DMX changes: Arg1 channel, Arg2 value.
constexpr int32_t kMessageDmxChange = 15;

}  // namespace qorv::com
