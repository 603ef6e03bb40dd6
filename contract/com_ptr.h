#pragma once

#include <type_traits>
#include <utility>

#include "contract/unknown.h"

namespace qorv::com {

// Owns one reference to an interface; copies AddRef, destruction Releases.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `raw`.
  explicit ComPtr(T* raw) : ptr_(raw) {
    if (ptr_) ptr_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.ptr_) {}
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  // From a pointer to a class that implements T.
  template <typename U>
  requires std::is_convertible_v<U*, T*> ComPtr(ComPtr<U> other) : ptr_(other.Detach()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  // Adopts a reference the caller already owns (as returned through an out-parameter).
  static ComPtr Attach(T* raw) {
    ComPtr result;
    result.ptr_ = raw;
    return result;
  }

  void Reset() {
    if (ptr_) std::exchange(ptr_, nullptr)->Release();
  }

  // For out-parameters: releases the current reference and hands out the slot.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &ptr_;
  }

  template <typename U>
  ComPtr<U> As() const {
    U* raw = nullptr;
    if (!ptr_ || Failed(ptr_->QueryInterface(U::kIid, reinterpret_cast<void**>(&raw)))) return {};
    return ComPtr<U>::Attach(raw);
  }

  // Hands the reference out through an out-parameter, as COM getters do.
  T* Detach() { return std::exchange(ptr_, nullptr); }

  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.ptr_ == b.ptr_; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace qorv::com
