#pragma once

#include <exception>

namespace qorv::carrovan {

// Runs one step of a command that may fail without ending the command: whatever the step
// throws is swallowed, and the command goes on with its next step.
template <typename Step>
void SkipOnError(Step&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace qorv::carrovan
