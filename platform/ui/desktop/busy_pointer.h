#pragma once

namespace qorv::platform::ui::desktop {

// While one lives, every window shows the busy pointer: the user's action runs and the
// windows answer nothing until it is done. Nested ones change nothing more.
class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace qorv::platform::ui::desktop
