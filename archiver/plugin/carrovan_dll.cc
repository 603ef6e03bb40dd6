// The library's entry points, as the host finds them.
#include "archiver/plugin/cls_carrovan.h"
#include "contract/class_factory.h"
#include "contract/class_registry.h"
#include "contract/server_exports.h"

using qorv::com::GUID;
using qorv::com::HRESULT;

QORV_SERVER_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** object) {
  return qorv::com::GetClassObject<qorv::carrovan::clsCarrovan>(qorv::carrovan::kClsCarrovanClsid,
                                                                clsid, iid, object);
}

// The tool window lives as long as the host process, so the library never unloads.
QORV_SERVER_EXPORT HRESULT DllCanUnloadNow() { return qorv::com::S_FALSE; }

QORV_SERVER_EXPORT HRESULT DllRegisterServer() {
  return qorv::com::RegisterProgId(qorv::carrovan::kClsCarrovanProgId,
                                   qorv::carrovan::kClsCarrovanClsid);
}

QORV_SERVER_EXPORT HRESULT DllUnregisterServer() {
  return qorv::com::UnregisterProgId(qorv::carrovan::kClsCarrovanProgId);
}
