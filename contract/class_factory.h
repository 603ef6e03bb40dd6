#pragma once

#include "contract/com_object.h"
#include "contract/guarded_call.h"

namespace qorv::com {

// The class object a plug-in library hands out from DllGetClassObject: it creates a new
// `T` for each request. Aggregation is not supported. A constructor that throws fails the
// request instead of unwinding into the host.
template <typename T>
class ClassFactory : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return GuardedCall([&] { ThrowIfFailed(MakeComObject<T>()->QueryInterface(iid, object)); });
  }

  HRESULT LockServer(bool) override { return S_OK; }
};

// What DllGetClassObject answers for the one class `T` a library offers under `clsid`.
template <typename T>
HRESULT GetClassObject(const GUID& clsid, const GUID& requested, const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (requested != clsid) return CLASS_E_CLASSNOTAVAILABLE;
  return GuardedCall(
      [&] { ThrowIfFailed(MakeComObject<ClassFactory<T>>()->QueryInterface(iid, object)); });
}

}  // namespace qorv::com
