#pragma once

#include <exception>

#include "platform/error.h"

namespace qorv::carrovan {

// Runs one step of a command that may fail without ending the command: whatever the step
// throws is swallowed, and the command goes on with its next step. A full disk is passed
// on: what the step could not write would be missing from everything after it.
template <typename Step>
void SkipOnError(Step&& step) {
  try {
    step();
  } catch (const platform::Error& error) {
    if (error.number() == platform::kDiskFull) throw;
  } catch (const std::exception&) {
  }
}

}  // namespace qorv::carrovan
