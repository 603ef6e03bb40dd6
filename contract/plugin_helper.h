#pragma once

#include <string>

#include "contract/unknown.h"

namespace qorv::com {

struct IQorvProject : IUnknown {
  static constexpr GUID kIid = MakeGuid("{273AC11E-34B9-43DD-98C6-B8A9A40D059B}");

  virtual HRESULT get_name(std::string* name) = 0;
  // Full Windows path of the project's files without extension.
  virtual HRESULT get_BaseFilename(std::string* base_filename) = 0;

 protected:
  ~IQorvProject() = default;
};

struct IQorvDevice : IUnknown {
  static constexpr GUID kIid = MakeGuid("{76C627E0-65A5-4E8C-AEAD-3AE07C56B189}");

  virtual HRESULT get_DefinitionName(std::string* name) = 0;
  virtual HRESULT get_DeviceType(std::string* type) = 0;
  virtual HRESULT get_StartAddress(int32_t* address) = 0;

 protected:
  ~IQorvDevice() = default;
};

struct IQorvDevices : IUnknown {
  static constexpr GUID kIid = MakeGuid("{3ADB8E27-B316-4DC6-AEE8-F411672AC554}");

  virtual HRESULT get_Count(int32_t* count) = 0;
  // 1-based, in the project's order.
  virtual HRESULT Item(int32_t index, IQorvDevice** device) = 0;

 protected:
  ~IQorvDevices() = default;
};

// The host's helper object handed to Init.
struct IQorvPluginHelper : IUnknown {
  static constexpr GUID kIid = MakeGuid("{82F95DA2-E6D2-4A07-BB31-5D2AB2C56839}");

  virtual HRESULT get_project(IQorvProject** project) = 0;
  virtual HRESULT get_Devices(IQorvDevices** devices) = 0;
  // Current value 0 to 255 of a DMX channel.
  virtual HRESULT ReadChannel(int32_t* channel, int32_t* value) = 0;

 protected:
  ~IQorvPluginHelper() = default;
};

}  // namespace qorv::com
