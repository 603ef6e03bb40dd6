/*
 * Formats failed contract results as script output lines and throws them as ContractError.
 */
#include "host/script/contract_error.h"

#include <cstdio>

namespace qorv::host {

std::string ErrorLine(std::string_view operation, com::HRESULT result) {
  // Holds "0x", eight hex digits and the terminating null, e.g. "0x800A0006".
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(result));
  return "error " + std::string(operation) + " " + hex;
}

ContractError::ContractError(std::string_view operation, com::HRESULT result)
    : std::runtime_error(ErrorLine(operation, result)), result_(result) {}

void CheckCall(com::HRESULT result, std::string_view operation) {
  if (com::Failed(result)) throw ContractError(operation, result);
}

}  // namespace qorv::host
