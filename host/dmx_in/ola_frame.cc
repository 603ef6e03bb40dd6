/*
 * Splits a four-byte, native-order header into a version (top four bits) and a body length (low 28
 * bits) to judge whether a whole message is present.
 */
#include "host/dmx_in/ola_frame.h"

#include <cstring>

namespace qorv::host {
namespace {

constexpr size_t kHeaderBytes = 4;
constexpr uint32_t kProtocolVersion = 1;
constexpr int kVersionShift = 28;
constexpr uint32_t kLengthMask = (uint32_t{1} << kVersionShift) - 1;

}  // namespace

OlaFrameCheck CheckOlaFrame(std::span<const uint8_t> head) {
  using Verdict = OlaFrameCheck::Verdict;
  if (head.size() < kHeaderBytes) return {Verdict::kIncomplete, kHeaderBytes};
  uint32_t header = 0;
  std::memcpy(&header, head.data(), kHeaderBytes);
  const size_t length = header & kLengthMask;
  if (header >> kVersionShift != kProtocolVersion || length == 0 ||
      length > kMostOlaBytesBeforeAnswer) {
    return {Verdict::kForeign, 0};
  }
  const size_t whole = kHeaderBytes + length;
  // A version 1 header with length 20 needs 24 bytes; with 10 bytes peeked the verdict is
  // incomplete with bytes_needed 24.
  return {head.size() >= whole ? Verdict::kComplete : Verdict::kIncomplete, whole};
}

}  // namespace qorv::host
