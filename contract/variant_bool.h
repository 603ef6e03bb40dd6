/*
 * Defines the 16-bit boolean that crosses the contract, with true as -1.
 */
#pragma once

#include <cstdint>

namespace qorv::com {

using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace qorv::com
