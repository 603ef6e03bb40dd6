#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "contract/hresult.h"

namespace qorv::host {

// A contract call that returned a failure result. what() is the line a script prints,
// e.g. "error window.state 0x800A0006".
class ContractError : public std::runtime_error {
 public:
  ContractError(std::string_view operation, com::HRESULT result);
  com::HRESULT result() const { return result_; }

 private:
  com::HRESULT result_;
};

// "error <operation> <result in hex>".
std::string ErrorLine(std::string_view operation, com::HRESULT result);

// Throws ContractError when the result is a failure.
void CheckCall(com::HRESULT result, std::string_view operation);

}  // namespace qorv::host
