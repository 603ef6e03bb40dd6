#pragma once

#include <cstdint>

#include "contract/guid.h"
#include "contract/hresult.h"

namespace qorv::com {

// The root of every interface that crosses the contract. Objects count their references;
// the last Release destroys them. Each interface names its id as kIid.
struct IUnknown {
  static constexpr GUID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  static constexpr GUID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");

  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

}  // namespace qorv::com
