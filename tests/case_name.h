#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qorv::testing {

// Names each case of a parameterised test by its `name` member, so a run lists what every
// case checks instead of the bytes of its parameter.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace qorv::testing
