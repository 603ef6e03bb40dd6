#pragma once

#include <new>
#include <stdexcept>

#include "contract/hresult.h"
#include "platform/error.h"

namespace qorv::com {

// Runs the body of an entry point so that no exception crosses the contract: a run-time
// error becomes the failure result of its number, anything else E_FAIL.
template <typename Body>
HRESULT GuardedCall(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const platform::Error& error) {
    return FromErrorNumber(error.number());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace qorv::com
