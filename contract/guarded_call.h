#pragma once

#include <new>
#include <stdexcept>

#include "contract/hresult.h"
#include "platform/error.h"

namespace qorv::com {

// A failure result of a call on another contract object, carried unchanged to the entry
// point that made the call.
class HresultError : public std::runtime_error {
 public:
  explicit HresultError(HRESULT result)
      : std::runtime_error("contract call failed"), result_(result) {}
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

inline void ThrowIfFailed(HRESULT result) {
  if (Failed(result)) throw HresultError(result);
}

// Runs the body of an entry point so that no exception crosses the contract: a run-time
// error becomes the failure result of its number, a failed contract call its own result,
// anything else E_FAIL.
template <typename Body>
HRESULT GuardedCall(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const platform::Error& error) {
    return FromErrorNumber(error.number());
  } catch (const HresultError& error) {
    return error.result();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// GuardedCall for an entry point that answers through an out-parameter: the body's value
// is stored only when the body succeeds.
template <typename T, typename Body>
HRESULT GuardedAnswer(T* answer, Body&& body) noexcept {
  if (!answer) return E_POINTER;
  return GuardedCall([&] { *answer = body(); });
}

}  // namespace qorv::com
