#pragma once

#include "contract/unknown.h"

// The four entry points every plug-in library exports with C linkage, and the types the
// host uses to look them up.

namespace qorv::com {

using DllGetClassObjectFn = HRESULT (*)(const GUID& clsid, const GUID& iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

}  // namespace qorv::com

#define QORV_SERVER_EXPORT extern "C" __attribute__((visibility("default")))
