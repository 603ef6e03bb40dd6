#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "tests/platform/text_files.h"

namespace qorv::testing {

// Success when every line of `before` that `rewritten` does not claim is in `after`, byte for
// byte and in the same order.
inline ::testing::AssertionResult KeepsOtherLines(
    std::string_view before, std::string_view after,
    const std::function<bool(std::string_view)>& rewritten = [](std::string_view) {
      return false;
    }) {
  std::vector<std::string_view> old_lines = FileLines(before);
  std::vector<std::string_view> new_lines = FileLines(after);
  std::size_t next = 0;
  for (std::size_t index = 0; index < old_lines.size(); ++index) {
    if (rewritten(old_lines[index])) continue;
    while (next < new_lines.size() && new_lines[next] != old_lines[index]) ++next;
    if (next == new_lines.size()) {
      return ::testing::AssertionFailure()
             << "line " << index + 1 << " is lost: " << old_lines[index].substr(0, 80);
    }
    ++next;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qorv::testing
