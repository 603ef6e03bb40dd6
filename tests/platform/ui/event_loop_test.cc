/*
 * Pins down the ordering rules of the UI event loop. DoEvents runs one pass over the events queued
 * when it begins; events posted during a pass wait for the next one, and an exception from one
 * event propagates while the later ones stay queued. DescriptorWatch ties a file descriptor to a
 * handler. A pass serves ready descriptors before posted events, Reset and assignment end a watch
 * even from inside a handler, and DoEventsWaiting returns early once a watched descriptor is
 * ready.
 */
#include "platform/ui/event_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/processes/pipe.h"

namespace qorv::platform::ui {
namespace {

TEST(EventLoopTest, OnePassRunsOnlyTheEventsPendingWhenItStarts) {
  std::string trace;
  PostEvent([&] {
    trace += "a";
    // Posted from inside a running event, so it waits for the following pass.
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

  // The failing event is not run again: the next pass runs only "later", and it does not throw.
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
  // A zero time budget still runs one full pass, but not the event that this pass posts.
  RunFor(0);
  EXPECT_EQ(trace, "a");
  DoEvents();
  EXPECT_EQ(trace, "ab");
}

TEST(DescriptorWatchTest, APassServesReadyDescriptorsBeforePostedEvents) {
  auto pipe = process::Pipe::Create();
  ASSERT_TRUE(pipe);
  std::string trace;
  DescriptorWatch watch(pipe->read_end.get(), POLLIN, [&](short revents) {
    // The handler consumes the byte, so the descriptor is not ready again on the next pass.
    trace += (revents & POLLIN) ? "readable;" : "other;";
    char byte;
    ASSERT_EQ(read(pipe->read_end.get(), &byte, 1), 1);
  });
  DoEvents();
  EXPECT_EQ(trace, "");

  ASSERT_EQ(write(pipe->write_end.get(), "x", 1), 1);
  PostEvent([&] { trace += "event;"; });
  DoEvents();
  EXPECT_EQ(trace, "readable;event;");

  // After Reset a new byte no longer reaches the handler.
  watch.Reset();
  ASSERT_EQ(write(pipe->write_end.get(), "y", 1), 1);
  DoEvents();
  EXPECT_EQ(trace, "readable;event;");
}

TEST(DescriptorWatchTest, AHandlerMayEndItsOwnWatchAndOthers) {
  auto first = process::Pipe::Create();
  auto second = process::Pipe::Create();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(write(first->write_end.get(), "x", 1), 1);
  ASSERT_EQ(write(second->write_end.get(), "x", 1), 1);
  int calls = 0;
  // later is declared first so that earlier's handler can reset it. earlier's handler runs first
  // and ends both watches, so later's handler is never called although its pipe is readable.
  DescriptorWatch later;
  DescriptorWatch earlier(first->read_end.get(), POLLIN, [&](short) {
    ++calls;
    earlier.Reset();
    later.Reset();
  });
  later = DescriptorWatch(second->read_end.get(), POLLIN, [&](short) { ++calls; });
  DoEvents();
  DoEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(earlier.active());
  EXPECT_FALSE(later.active());
}

TEST(DescriptorWatchTest, AWaitingPassEndsWhenADescriptorBecomesReady) {
  auto pipe = process::Pipe::Create();
  ASSERT_TRUE(pipe);
  bool served = false;
  DescriptorWatch watch(pipe->write_end.get(), POLLIN, [&](short) { served = true; });
  // A write end watched for POLLOUT is ready at once, so the 10-second wait must end well under 5
  // seconds.
  watch.set_events(POLLOUT);
  const auto started = std::chrono::steady_clock::now();
  DoEventsWaiting(10'000);
  EXPECT_TRUE(served);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace qorv::platform::ui
