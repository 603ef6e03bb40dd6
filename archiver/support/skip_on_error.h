#pragma once

#include <exception>
#include <utility>

namespace qorv::carrovan {

// Runs one step of a command that may fail without ending the command: the step's error
// is swallowed and the command goes on with its next step.
template <typename Step>
void SkipOnError(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
  } catch (const std::exception&) {
  }
}

}  // namespace qorv::carrovan
