/*
 * Tests GuardedCall and GuardedAnswer, which run a callable and turn its outcome into an HRESULT.
 * A platform::Error becomes the failure result of its error number, std::bad_alloc becomes
 * E_OUTOFMEMORY, and anything else becomes E_FAIL. A result thrown by ThrowIfFailed is kept
 * unchanged.
 */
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

TEST(GuardedCallTest, AFailedContractCallKeepsItsOwnResult) {
  EXPECT_EQ(GuardedCall([] { ThrowIfFailed(REGDB_E_CLASSNOTREG); }), REGDB_E_CLASSNOTREG);
  // S_FALSE counts as success, so ThrowIfFailed does not throw and the call ends with S_OK.
  EXPECT_EQ(GuardedCall([] { ThrowIfFailed(S_FALSE); }), S_OK);
}

TEST(GuardedCallTest, AnswerIsStoredOnlyOnSuccess) {
  // answer starts at 7, so the first call shows it overwritten and the failing call shows it left
  // at 3.
  int answer = 7;
  EXPECT_EQ(GuardedAnswer(&answer, [] { return 3; }), S_OK);
  EXPECT_EQ(answer, 3);
  EXPECT_EQ(GuardedAnswer(&answer,
                          []() -> int { throw platform::Error(platform::kOverflow, "overflow"); }),
            FromErrorNumber(platform::kOverflow));
  EXPECT_EQ(answer, 3);
  // A null answer pointer gives E_POINTER.
  EXPECT_EQ(GuardedAnswer(static_cast<int*>(nullptr), [] { return 1; }), E_POINTER);
}

}  // namespace
}  // namespace qorv::com
