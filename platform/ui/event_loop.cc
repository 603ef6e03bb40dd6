#include "platform/ui/event_loop.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ui/ui_backend.h"

namespace qorv::platform::ui {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::duration kIdleSlice = std::chrono::milliseconds(5);

struct EventQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> events;
};

EventQueue& Queue() {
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
  if (queue.events.empty()) return std::nullopt;
  auto event = std::move(queue.events.front());
  queue.events.pop_front();
  return event;
}

}  // namespace

void PostEvent(std::function<void()> event) {
  EventQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  queue.events.push_back(std::move(event));
}

// One event at a time, so that an event that throws leaves the later ones queued.
void DoEvents() {
  for (size_t left = PendingCount(); left > 0; --left) {
    auto event = TakeNext();
    if (!event) break;
    (*event)();
  }
  CurrentBackend().ServeWindowEvents();
}

void RunFor(int milliseconds) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    DoEvents();
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    std::this_thread::sleep_for(std::min(left, kIdleSlice));
  }
}

}  // namespace qorv::platform::ui
