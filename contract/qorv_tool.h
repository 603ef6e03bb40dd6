/*
 * Declares the interface through which the host tells a tool to clear, load or save its project
 * data, asks whether to save, and sets its view mode.
 */
#pragma once

#include "contract/unknown.h"
#include "contract/variant_bool.h"

namespace qorv::com {

struct IQorvTool : IUnknown {
  static constexpr GUID kIid = MakeGuid("{02703B63-4BF3-4120-8CE1-5AB1C358CE30}");

  virtual HRESULT ClearProjectData() = 0;
  virtual HRESULT LoadProjectData() = 0;
  virtual HRESULT SaveProjectData() = 0;
  virtual HRESULT AskToSaveProjectData(VARIANT_BOOL* result) = 0;
  virtual HRESULT put_ViewMode(int32_t mode) = 0;

 protected:
  ~IQorvTool() = default;
};

}  // namespace qorv::com
