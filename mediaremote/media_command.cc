/*
 * Builds command texts from a keyword, a number with a blank before it when it is not negative,
 * and a closing "|".
 */
#include "mediaremote/media_command.h"

namespace qorv::vidmoor {

std::string FormatNumber(int32_t n) { return n >= 0 ? " " + std::to_string(n) : std::to_string(n); }

std::string CommandWithNumber(std::string_view keyword, int32_t n) {
  return std::string(keyword) + FormatNumber(n) + "|";
}

}  // namespace qorv::vidmoor
