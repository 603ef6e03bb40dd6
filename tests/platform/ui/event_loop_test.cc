#include "platform/ui/event_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qorv::platform::ui {
namespace {

TEST(EventLoopTest, OnePassRunsOnlyTheEventsPendingWhenItStarts) {
  std::string trace;
  PostEvent([&] {
    trace += "a";
    PostEvent([&] { trace += "c"; });
  });
  PostEvent([&] { trace += "b"; });

  DoEvents();
  EXPECT_EQ(trace, "ab");
  DoEvents();
  EXPECT_EQ(trace, "abc");
  DoEvents();
  EXPECT_EQ(trace, "abc");
}

TEST(EventLoopTest, AFailingEventLeavesTheLaterOnesQueued) {
  std::string trace;
  PostEvent([] { throw std::runtime_error("socket gone"); });
  PostEvent([&] { trace += "later"; });

  EXPECT_THROW(DoEvents(), std::runtime_error);
  EXPECT_EQ(trace, "");
  DoEvents();
  EXPECT_EQ(trace, "later");
}

TEST(EventLoopTest, RunForWithNoTimeLeftStillRunsOnePass) {
  std::string trace;
  PostEvent([&] {
    trace += "a";
    PostEvent([&] { trace += "b"; });
  });
  RunFor(0);
  EXPECT_EQ(trace, "a");
  DoEvents();
  EXPECT_EQ(trace, "ab");
}

}  // namespace
}  // namespace qorv::platform::ui
