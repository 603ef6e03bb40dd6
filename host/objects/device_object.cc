/*
 * Answers a plug-in's questions about one device from the copy held in the object, so a project
 * opened later does not change its answers.
 */
#include "host/objects/device_object.h"

#include "contract/guarded_call.h"

namespace qorv::host {

com::HRESULT DeviceObject::get_DefinitionName(std::string* name) {
  return com::GuardedAnswer(name, [&] { return device_.definition_name; });
}

com::HRESULT DeviceObject::get_DeviceType(std::string* type) {
  return com::GuardedAnswer(type, [&] { return device_.device_type; });
}

com::HRESULT DeviceObject::get_StartAddress(int32_t* address) {
  return com::GuardedAnswer(address, [&] { return device_.start_address; });
}

}  // namespace qorv::host
