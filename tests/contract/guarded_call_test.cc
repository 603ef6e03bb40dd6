#include "contract/guarded_call.h"

#include <gtest/gtest.h>

namespace qorv::com {
namespace {

TEST(GuardedCallTest, TurnsEveryExceptionIntoAFailureResult) {
  EXPECT_EQ(GuardedCall([] {}), S_OK);
  EXPECT_EQ(GuardedCall([] { throw platform::Error(platform::kOverflow, "overflow"); }),
            static_cast<HRESULT>(0x800A0006));
  EXPECT_EQ(GuardedCall([] { throw platform::Error(platform::kInvalidArgument, "bad"); }),
            static_cast<HRESULT>(0x800A0005));
  EXPECT_EQ(GuardedCall([] { throw std::bad_alloc(); }), E_OUTOFMEMORY);
  EXPECT_EQ(GuardedCall([] { throw std::runtime_error("other"); }), E_FAIL);
  EXPECT_EQ(GuardedCall([] { throw 42; }), E_FAIL);
}

TEST(GuardedCallTest, FailureResultsOfErrorNumbersAreFailures) {
  EXPECT_TRUE(Failed(FromErrorNumber(platform::kOverflow)));
  EXPECT_TRUE(Failed(FromErrorNumber(platform::kDialogCancelled)));
  EXPECT_EQ(FromErrorNumber(platform::kDialogCancelled), static_cast<HRESULT>(0x800A7FF3));
}

}  // namespace
}  // namespace qorv::com
