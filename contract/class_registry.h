#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/com_ptr.h"

namespace qorv::com {

// The process-wide class registry. The host registers the classes it offers to plug-ins
// (the module description) as class objects; plug-in libraries record their creatable
// classes under a ProgID ("Library.Class") from DllRegisterServer so that the host can find
// the class id of a library it has just loaded.

HRESULT RegisterClassObject(const GUID& clsid, IClassFactory* factory);
HRESULT RevokeClassObject(const GUID& clsid);

// Creates an instance of a registered class object; REGDB_E_CLASSNOTREG when unknown.
HRESULT CreateInstance(const GUID& clsid, const GUID& iid, void** object);

template <typename T>
ComPtr<T> CreateInstance(const GUID& clsid) {
  T* raw = nullptr;
  if (Failed(CreateInstance(clsid, T::kIid, reinterpret_cast<void**>(&raw)))) return {};
  return ComPtr<T>::Attach(raw);
}

// ProgIDs compare without regard to case, as the Windows registry does.
HRESULT RegisterProgId(std::string_view progid, const GUID& clsid);
HRESULT UnregisterProgId(std::string_view progid);
std::optional<GUID> ClsidFromProgId(std::string_view progid);
// The registered ProgIDs whose library part (the text before the first ".") equals
// `library` ignoring case, in the order they were registered.
std::vector<std::string> ProgIdsOfLibrary(std::string_view library);

}  // namespace qorv::com
