/*
 * Contract interface through which a host loads, unloads, hides and shows a plug-in's window and
 * reads or sets its state; each call returns an HRESULT and answers through an out-parameter.
 */
#pragma once

#include "contract/unknown.h"
#include "contract/variant_bool.h"

namespace qorv::com {

struct IExternalWindow : IUnknown {
  static constexpr GUID kIid = MakeGuid("{12999B8A-6940-4317-8F9D-5B232A46EE5A}");

  virtual HRESULT get_isOpen(VARIANT_BOOL* open) = 0;
  virtual HRESULT loadWindow(VARIANT_BOOL* result) = 0;
  virtual HRESULT unloadWindow(VARIANT_BOOL* result) = 0;
  virtual HRESULT hideWindow(VARIANT_BOOL* result) = 0;
  virtual HRESULT showWindow(VARIANT_BOOL* result) = 0;
  virtual HRESULT get_WindowState(int32_t* state) = 0;
  virtual HRESULT put_WindowState(int32_t state) = 0;

 protected:
  // Protected, so no caller can delete through this interface; lifetime goes through Release.
  ~IExternalWindow() = default;
};

}  // namespace qorv::com
