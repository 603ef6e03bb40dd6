#pragma once

#include <functional>

namespace qorv::platform::ui {

// The user-interface thread's event loop. Work that must not run inside the current call
// (socket events, window events) is posted and runs on the next pass.
void PostEvent(std::function<void()> event);

// One pass: runs the events pending when it starts, then the Ui backend's window events.
// Never blocks.
void DoEvents();

// Runs passes for that many milliseconds (the host's idle time).
void RunFor(int milliseconds);

}  // namespace qorv::platform::ui
