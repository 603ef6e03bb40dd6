/*
 * Declares the interface through which the host asks a plug-in to fill an IModuleDescription with
 * its details.
 */
#pragma once

#include "contract/module_description.h"

namespace qorv::com {

struct IQorvModule : IUnknown {
  static constexpr GUID kIid = MakeGuid("{450A8370-D553-40C6-8B2A-7265516EE036}");

  virtual HRESULT get_ModuleInfo(IModuleDescription** description) = 0;

 protected:
  ~IQorvModule() = default;
};

}  // namespace qorv::com
