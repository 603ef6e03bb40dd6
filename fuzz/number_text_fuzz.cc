// The media window's reading of a typed start address on any text: a finite number or an
// overflow error, never anything else, and a blank inserted anywhere changes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "mediaremote/number_text.h"
#include "platform/error.h"

namespace {

namespace vidmoor = qorv::vidmoor;
using qorv::platform::Error;
using qorv::platform::kOverflow;

// The number read, or nullopt for an overflow.
std::optional<double> Read(std::string_view text) {
  try {
    double number = vidmoor::LeadingNumber(text);
    FUZZ_CHECK(std::isfinite(number));
    return number;
  } catch (const Error& error) {
    FUZZ_CHECK(error.number() == kOverflow);
    return std::nullopt;
  }
}

void CheckRounding(double number) {
  try {
    int32_t whole = vidmoor::RoundToInt32(number);
    FUZZ_CHECK(std::fabs(whole - number) <= 0.5);
  } catch (const Error& error) {
    FUZZ_CHECK(error.number() == kOverflow);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte places a blank, a tab or a line feed; the rest is the text.
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::optional<double> number = Read(text);
  if (number) CheckRounding(*number);

  std::string spaced(text);
  spaced.insert(data[0] % (text.size() + 1), 1, " \t\n"[data[0] % 3]);
  FUZZ_CHECK(Read(spaced) == number);
  return 0;
}
