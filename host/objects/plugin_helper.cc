/*
 * Builds the project, device and channel answers plug-ins get from the helper's current project
 * and DMX table.
 */
#include "host/objects/plugin_helper.h"

#include "contract/guarded_call.h"
#include "host/objects/device_collection.h"
#include "host/objects/project_object.h"

namespace qorv::host {

void PluginHelper::OpenProject(Project project) {
  // Replaces the pointer rather than the project, so objects already handed out keep answering for
  // the project they were made with.
  project_ = std::make_shared<const Project>(std::move(project));
}

com::HRESULT PluginHelper::get_project(com::IQorvProject** project) {
  return com::GuardedAnswer(project,
                            [&] { return com::MakeComObject<ProjectObject>(project_).Detach(); });
}

com::HRESULT PluginHelper::get_Devices(com::IQorvDevices** devices) {
  return com::GuardedAnswer(
      devices, [&] { return com::MakeComObject<DeviceCollection>(project_).Detach(); });
}

com::HRESULT PluginHelper::ReadChannel(int32_t* channel, int32_t* value) {
  // A null channel fails first; an out-of-range one makes Value raise platform::Error inside
  // GuardedAnswer.
  if (!channel) return com::E_POINTER;
  return com::GuardedAnswer(value, [&] { return dmx_.Value(*channel); });
}

}  // namespace qorv::host
