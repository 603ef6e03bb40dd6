/*
 * Wraps the open project as the COM project object that PluginHelper::get_project returns.
 */
#pragma once

#include <memory>

#include "contract/com_object.h"
#include "contract/plugin_helper.h"
#include "host/objects/project.h"

namespace qorv::host {

// The open project as plug-ins see it.
class ProjectObject final : public com::ComObject<com::IQorvProject> {
 public:
  // Shares ownership of the project, so it stays alive while a plug-in holds this object.
  explicit ProjectObject(std::shared_ptr<const Project> project) : project_(std::move(project)) {}

  com::HRESULT get_name(std::string* name) override;
  com::HRESULT get_BaseFilename(std::string* base_filename) override;

 private:
  std::shared_ptr<const Project> project_;
};

}  // namespace qorv::host
