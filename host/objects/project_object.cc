/*
 * Answers plug-ins' name and BaseFilename queries from the project the object was created with,
 * even after another project is opened.
 */
#include "host/objects/project_object.h"

#include "contract/guarded_call.h"

namespace qorv::host {

com::HRESULT ProjectObject::get_name(std::string* name) {
  return com::GuardedAnswer(name, [&] { return project_->name; });
}

com::HRESULT ProjectObject::get_BaseFilename(std::string* base_filename) {
  return com::GuardedAnswer(base_filename, [&] { return project_->base_filename; });
}

}  // namespace qorv::host
