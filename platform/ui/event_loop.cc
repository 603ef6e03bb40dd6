/*
 * Runs the user-interface thread's loop from a queue of posted callbacks behind a mutex and a
 * table of descriptor watches. Each pass polls the watched descriptors, waiting only when the
 * queue is empty, and runs the handlers of the ready ones. It then runs the events queued at that
 * moment and then the backend's window events. RunFor repeats passes in slices of at most 5 ms
 * until its deadline. DescriptorWatch adds a table entry under a fresh nonzero id and removes it
 * on reset, move-assignment or destruction.
 */
#include "platform/ui/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {
namespace {

using Clock = std::chrono::steady_clock;
// Caps each wait in RunFor, so queued and window events get a pass at least every 5 ms even when
// no descriptor becomes ready.
constexpr Clock::duration kIdleSlice = std::chrono::milliseconds(5);

struct EventQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> events;
};

EventQueue& Queue() {
  // Never destroyed, so it stays usable during static destruction.
  static auto* queue = new EventQueue;
  return *queue;
}

size_t PendingCount() {
  EventQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  return queue.events.size();
}

std::optional<std::function<void()>> TakeNext() {
  EventQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  // The lock is released before the caller runs the event, so the event may post more.
  if (queue.events.empty()) return std::nullopt;
  auto event = std::move(queue.events.front());
  queue.events.pop_front();
  return event;
}

struct Watch {
  uint64_t id;
  int fd;
  short events;
  // Shared so that a handler that ends its own watch keeps running.
  std::shared_ptr<std::function<void(short)>> on_ready;
};

// Only the user-interface thread watches, so the table needs no lock.
struct WatchTable {
  uint64_t last_id = 0;
  std::vector<Watch> watches;

  Watch* Find(uint64_t id) {
    const auto found = std::ranges::find(watches, id, &Watch::id);
    return found == watches.end() ? nullptr : &*found;
  }
};

WatchTable& Watches() {
  static auto* table = new WatchTable;
  return *table;
}

// Polls every watched descriptor once, waiting up to `timeout` milliseconds, and runs the
// handlers of those that are ready, in the order they were watched.
void ServeDescriptors(int timeout) {
  WatchTable& table = Watches();
  // A nonzero timeout still polls an empty set, which sleeps for that long and paces RunFor.
  if (table.watches.empty() && timeout == 0) return;
  // Fds and ids are copied because handlers may add or remove watches, reallocating the table
  // while it is walked.
  std::vector<pollfd> polled;
  std::vector<uint64_t> ids;
  for (const Watch& watch : table.watches) {
    polled.push_back({.fd = watch.fd, .events = watch.events, .revents = 0});
    ids.push_back(watch.id);
  }
  // A timeout, no ready descriptor or a poll error serves nothing this pass.
  if (poll(polled.data(), polled.size(), timeout) <= 0) return;
  for (size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents == 0) continue;
    // An earlier handler may have ended this watch.
    const Watch* watch = table.Find(ids[i]);
    if (!watch) continue;
    // The copy of the shared pointer keeps the function alive if it erases its own watch.
    const auto handler = watch->on_ready;
    (*handler)(polled[i].revents);
  }
}

// One event at a time, so that an event that throws leaves the later ones queued.
void RunPendingEvents() {
  // Only events present at the start run, so events posted by them wait for the next pass and an
  // event that reposts itself cannot loop forever.
  for (size_t left = PendingCount(); left > 0; --left) {
    auto event = TakeNext();
    if (!event) return;
    (*event)();
  }
}

}  // namespace

void PostEvent(std::function<void()> event) {
  EventQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.events.push_back(std::move(event));
}

void DoEvents() { DoEventsWaiting(0); }

void DoEventsWaiting(int milliseconds) {
  // Posted work is never delayed by a wait; a negative wait counts as zero.
  ServeDescriptors(PendingCount() > 0 ? 0 : std::max(milliseconds, 0));
  RunPendingEvents();
  CurrentBackend().ServeWindowEvents();
}

void RunFor(int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  DoEvents();
  for (auto left = deadline - Clock::now(); left > Clock::duration::zero();
       left = deadline - Clock::now()) {
    // For 12 ms the waits are 5, 5 and then the rest rounded up. Rounding up makes 0.3 ms wait 1
    // ms, not 0, which would spin.
    const auto slice = std::chrono::ceil<std::chrono::milliseconds>(std::min(left, kIdleSlice));
    DoEventsWaiting(static_cast<int>(slice.count()));
  }
}

std::vector<WatchedDescriptor> WatchedDescriptors() {
  std::vector<WatchedDescriptor> watched;
  for (const Watch& watch : Watches().watches) watched.push_back({watch.fd, watch.events});
  return watched;
}

DescriptorWatch::DescriptorWatch(int fd, short events, std::function<void(short)> on_ready) {
  WatchTable& table = Watches();
  // Ids start at 1, so 0 marks a default-constructed, moved-from or reset watch.
  id_ = ++table.last_id;
  table.watches.push_back(
      {id_, fd, events, std::make_shared<std::function<void(short)>>(std::move(on_ready))});
}

DescriptorWatch::DescriptorWatch(DescriptorWatch&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

DescriptorWatch& DescriptorWatch::operator=(DescriptorWatch&& other) noexcept {
  if (this != &other) {
    Reset();
    // Reset first drops this watch's own entry, then takes over the other's id; the other's
    // destructor then removes nothing.
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void DescriptorWatch::set_events(short events) {
  // Does nothing for an inactive watch; the next poll uses the new events.
  if (Watch* watch = Watches().Find(id_)) watch->events = events;
}

void DescriptorWatch::Reset() {
  if (id_ == 0) return;
  std::erase_if(Watches().watches, [this](const Watch& watch) { return watch.id == id_; });
  id_ = 0;
}

}  // namespace qorv::platform::ui
