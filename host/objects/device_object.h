/*
 * Wraps one Device as the COM device object that plug-ins receive from DeviceCollection::Item.
 */
#pragma once

#include "contract/com_object.h"
#include "contract/plugin_helper.h"
#include "host/objects/project.h"

namespace qorv::host {

// One device of the open project.
class DeviceObject final : public com::ComObject<com::IQorvDevice> {
 public:
  // Takes the device by value, so the object keeps its own copy.
  explicit DeviceObject(Device device) : device_(std::move(device)) {}

  com::HRESULT get_DefinitionName(std::string* name) override;
  com::HRESULT get_DeviceType(std::string* type) override;
  com::HRESULT get_StartAddress(int32_t* address) override;

 private:
  Device device_;
};

}  // namespace qorv::host
