#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "contract/com_ptr.h"

namespace qorv::com {

// Reference counting and QueryInterface for a class implementing `Interfaces`. The first
// interface answers for IUnknown, so identity comparisons through IUnknown hold.
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IUnknown::kIid || iid == First::kIid) {
      *object = static_cast<First*>(this);
    } else {
      static_cast<void>(
          ((iid == Rest::kIid && (*object = static_cast<Rest*>(this)) != nullptr) || ...));
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  uint32_t AddRef() override { return ++references_; }

  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<uint32_t> references_{0};
};

// Creates a reference-counted object and hands back its first reference.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace qorv::com
