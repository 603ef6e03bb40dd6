#pragma once

#include <memory>

#include "contract/com_object.h"
#include "contract/plugin_helper.h"
#include "host/objects/dmx_universe.h"
#include "host/objects/project.h"

namespace qorv::host {

// The helper object the host hands to every plug-in's Init. It answers for whichever
// project is open now and for the current DMX values; until a project is opened it shows
// a new, unsaved one (no name, no file, no devices).
class PluginHelper final : public com::ComObject<com::IQorvPluginHelper> {
 public:
  void OpenProject(Project project);
  const Project& project() const { return *project_; }
  DmxUniverse& dmx() { return dmx_; }

  com::HRESULT get_project(com::IQorvProject** project) override;
  com::HRESULT get_Devices(com::IQorvDevices** devices) override;
  // A channel outside 1 to dmx().channels() fails with the invalid-argument error.
  com::HRESULT ReadChannel(int32_t* channel, int32_t* value) override;

 private:
  std::shared_ptr<const Project> project_ = std::make_shared<const Project>();
  DmxUniverse dmx_;
};

}  // namespace qorv::host
