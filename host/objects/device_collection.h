#pragma once

#include <memory>

#include "contract/com_object.h"
#include "contract/plugin_helper.h"
#include "host/objects/project.h"

namespace qorv::host {

// The devices of the open project, in the order of its stage file.
class DeviceCollection final : public com::ComObject<com::IQorvDevices> {
 public:
  explicit DeviceCollection(std::shared_ptr<const Project> project)
      : project_(std::move(project)) {}

  com::HRESULT get_Count(int32_t* count) override;
  // An index outside 1 to Count fails with E_INVALIDARG.
  com::HRESULT Item(int32_t index, com::IQorvDevice** device) override;

 private:
  std::shared_ptr<const Project> project_;
};

}  // namespace qorv::host
