/*
 * Reads the host's open project through the helper and splits its base filename at the last
 * backslash; each failed query returns the fields filled so far.
 */
#include "archiver/export/open_project.h"

#include "contract/com_ptr.h"
#include "contract/guarded_call.h"

namespace qorv::carrovan {

OpenProject ReadOpenProject(com::IQorvPluginHelper* helper) {
  OpenProject project;
  com::ComPtr<com::IQorvProject> host_project;
  if (helper == nullptr ||
      com::Failed(helper->get_project(host_project.ReleaseAndGetAddressOf())) || !host_project) {
    return project;
  }
  if (com::Failed(host_project->get_name(&project.name))) project.name.clear();
  if (com::Failed(host_project->get_BaseFilename(&project.base_filename))) return project;
  const std::size_t last = project.base_filename.find_last_of('\\');
  if (last == std::string::npos) return project;
  project.folder = project.base_filename.substr(0, last + 1);
  project.base_name = project.base_filename.substr(last + 1);
  return project;
}

}  // namespace qorv::carrovan
