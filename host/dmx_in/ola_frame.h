#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qorv::host {

// What the bytes at the head of a connection's input say about its first message, read the
// way OLA's client frames its messages: four bytes in the machine's byte order, the
// protocol version in the top four bits and the length of the body in the others.
struct OlaFrameCheck {
  enum class Verdict {
    kComplete,    // a whole message of OLA's protocol is there; the client may read it
    kIncomplete,  // it may become one; `bytes_needed` tells how many bytes that takes
    kForeign,     // no daemon sends this: another version, an empty or an outsized body
  };
  Verdict verdict;
  size_t bytes_needed;
};

// The longest message a daemon sends before it has answered the registration: the answer
// itself and the frames of a universe, a few hundred bytes each.
inline constexpr size_t kMostOlaBytesBeforeAnswer = 4096;

// Checks the head of the input, `head` (what a peek at the connection gave, possibly less
// than a whole message).
OlaFrameCheck CheckOlaFrame(std::span<const uint8_t> head);

}  // namespace qorv::host
