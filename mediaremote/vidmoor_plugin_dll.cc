// The library's entry points, as the host finds them.
#include "contract/class_factory.h"
#include "contract/class_registry.h"
#include "contract/server_exports.h"
#include "mediaremote/vidmoor_plugin.h"

using qorv::com::GUID;
using qorv::com::HRESULT;

QORV_SERVER_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** object) {
  return qorv::com::GetClassObject<qorv::vidmoor::VidmoorPlugin>(qorv::vidmoor::kVidmoorPluginClsid,
                                                                 clsid, iid, object);
}

// The window and its socket live as long as the host process, so the library never
// unloads.
QORV_SERVER_EXPORT HRESULT DllCanUnloadNow() { return qorv::com::S_FALSE; }

QORV_SERVER_EXPORT HRESULT DllRegisterServer() {
  return qorv::com::RegisterProgId(qorv::vidmoor::kVidmoorPluginProgId,
                                   qorv::vidmoor::kVidmoorPluginClsid);
}

QORV_SERVER_EXPORT HRESULT DllUnregisterServer() {
  return qorv::com::UnregisterProgId(qorv::vidmoor::kVidmoorPluginProgId);
}
