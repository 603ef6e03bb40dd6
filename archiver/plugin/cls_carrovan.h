#pragma once

#include <string>

#include "contract/com_object.h"
#include "contract/qorv_module.h"
#include "contract/qorv_plugin.h"

namespace qorv::carrovan {

constexpr com::GUID kClsCarrovanClsid = com::MakeGuid("{C856E396-3EC6-4916-BA84-6B1493A7CBA7}");
constexpr const char* kClsCarrovanProgId = "Carrovan.clsCarrovan";

// The archiver's plug-in class, as the host creates it. The tool window it hands out is
// one object for the plug-in's whole life.
class clsCarrovan : public com::ComObject<com::IQorvModule, com::IQorvPlugin> {
 public:
  std::string PluginName() const { return "Carrovan Plugin"; }

  com::HRESULT get_ModuleInfo(com::IModuleDescription** description) override;

  com::HRESULT Disable(com::VARIANT_BOOL* result) override;
  com::HRESULT Enable(com::VARIANT_BOOL* result) override;
  com::HRESULT Configure(com::VARIANT_BOOL* result) override;
  com::HRESULT Init(std::string* calling_app_title, std::string* my_filename,
                    com::IQorvPluginHelper** helper, com::VARIANT_BOOL* result) override;
  com::HRESULT MessageHandle(int32_t* msg, int32_t* arg1, int32_t* arg2, int32_t* result) override;
  com::HRESULT get_PluginName(std::string* name) override;
  com::HRESULT Term(com::VARIANT_BOOL* result) override;

 private:
  com::ComPtr<com::IModuleDescription> DescribeModule() const;
};

}  // namespace qorv::carrovan
