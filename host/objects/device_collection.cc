/*
 * Serves the open project's devices to plug-ins by count and by one-based index, reading through
 * the shared project it was created with.
 */
#include "host/objects/device_collection.h"

#include "contract/guarded_call.h"
#include "host/objects/device_object.h"

namespace qorv::host {

com::HRESULT DeviceCollection::get_Count(int32_t* count) {
  return com::GuardedAnswer(count, [&] { return static_cast<int32_t>(project_->devices.size()); });
}

com::HRESULT DeviceCollection::Item(int32_t index, com::IQorvDevice** device) {
  if (!device) return com::E_POINTER;
  *device = nullptr;
  // Index 1 is devices[0]; 0, negatives and Count+1 are refused before any object is made, and
  // *device stays null then.
  if (index < 1 || static_cast<size_t>(index) > project_->devices.size()) {
    return com::E_INVALIDARG;
  }
  return com::GuardedAnswer(device, [&] {
    return com::MakeComObject<DeviceObject>(project_->devices[static_cast<size_t>(index - 1)])
        .Detach();
  });
}

}  // namespace qorv::host
