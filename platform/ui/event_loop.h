#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qorv::platform::ui {

// The user-interface thread's event loop. Work that must not run inside the current call
// (socket events, window events) is posted and runs on the next pass.
void PostEvent(std::function<void()> event);

// One pass: serves the watched descriptors that are ready now, runs the events pending
// when it starts, then the Ui backend's window events. Never blocks.
void DoEvents();

// One pass that, when no event is pending, first waits up to `milliseconds` for a watched
// descriptor to become ready (sleeps that long when none is watched).
void DoEventsWaiting(int milliseconds);

// Runs passes for that many milliseconds (the host's idle time), serving descriptors as
// soon as they become ready.
void RunFor(int milliseconds);

// A descriptor watched now and what it waits for (poll's events).
struct WatchedDescriptor {
  int fd;
  short events;
  bool operator==(const WatchedDescriptor&) const = default;
};

// The descriptors watched now, in the order they were watched: a toolkit whose loop waits
// on its own waits on these too, and runs DoEvents when one is ready.
std::vector<WatchedDescriptor> WatchedDescriptors();

// A descriptor whose readiness the event loop serves: each pass polls it and, when it is
// ready for any of `events` (poll's POLLIN, POLLOUT; errors and hang-ups always count),
// calls `on_ready` with poll's revents. Ends when the watch is destroyed or reset; a
// handler may end its own watch. User-interface thread only; the caller keeps the
// descriptor open while it is watched.
class DescriptorWatch {
 public:
  DescriptorWatch() = default;
  DescriptorWatch(int fd, short events, std::function<void(short revents)> on_ready);
  DescriptorWatch(DescriptorWatch&& other) noexcept;
  DescriptorWatch& operator=(DescriptorWatch&& other) noexcept;
  ~DescriptorWatch() { Reset(); }

  bool active() const { return id_ != 0; }
  void set_events(short events);
  void Reset();

 private:
  uint64_t id_ = 0;
};

}  // namespace qorv::platform::ui
