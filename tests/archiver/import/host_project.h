/*
 * A test double that answers as both the host's plugin helper and its project from one stored base
 * filename; get_project hands out this same object, and devices and channel reads return
 * E_NOTIMPL.
 */
#pragma once

#include <string>

#include "contract/com_object.h"
#include "contract/plugin_helper.h"

namespace qorv::carrovan {

// The host's helper with its open project: the project's BaseFilename is all the import
// asks for.
class HostProject : public com::ComObject<com::IQorvProject, com::IQorvPluginHelper> {
 public:
  explicit HostProject(std::string base_filename) : base_filename_(std::move(base_filename)) {}

  com::HRESULT get_name(std::string* name) override {
    *name = base_filename_.substr(base_filename_.rfind('\\') + 1);
    return com::S_OK;
  }
  com::HRESULT get_BaseFilename(std::string* base_filename) override {
    *base_filename = base_filename_;
    return com::S_OK;
  }
  com::HRESULT get_project(com::IQorvProject** project) override {
    // The caller receives a counted reference to this object, so the count is raised before it is
    // handed out.
    AddRef();
    *project = this;
    return com::S_OK;
  }
  com::HRESULT get_Devices(com::IQorvDevices**) override { return com::E_NOTIMPL; }
  com::HRESULT ReadChannel(int32_t*, int32_t*) override { return com::E_NOTIMPL; }

 private:
  std::string base_filename_;
};

}  // namespace qorv::carrovan
