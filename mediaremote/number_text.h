#pragma once

#include <cstdint>
#include <string_view>

// Numbers typed into a window, read as the window's text boxes read them.
namespace qorv::vidmoor {

// The number a text begins with: blanks, tabs and line feeds are ignored wherever they
// stand; "." is the decimal point; an exponent may follow after E or D; "&H" and "&O"
// introduce a hexadecimal or octal number. Reading stops at the first character that
// cannot continue the number, and a text that does not begin with one gives 0. Throws
// Error(kOverflow) when the number is beyond the range of a double.
double LeadingNumber(std::string_view text);

// `number` rounded to the nearest 32-bit integer, halves to the even neighbour (2.5 gives
// 2). Throws Error(kOverflow) when the result is outside the 32-bit range.
int32_t RoundToInt32(double number);

}  // namespace qorv::vidmoor
