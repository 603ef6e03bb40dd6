#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/dmx_in/dmx_source.h"
#include "host/dmx_in/ola_link.h"
#include "host/host_session.h"
#include "host/objects/dmx_universe.h"

namespace qorv::host {

// The host's DMX input from OLA. The universes of `sources` fill the host's channels in the
// order given, 512 each (the first 1 to 512, the second 513 to 1024, ...), so the session's
// table grows to hold them. A frame takes a channel when its value differs from the value
// the last frame brought for it; a channel it takes whose current value differs (the
// `dmx` statement or a fader may have set it meanwhile) is set, and the session hands the
// frame's changes to the plug-ins in channel order. A frame that changes nothing sends
// nothing. Frames are handed on from the user-interface thread's event loop, one after the
// other, never from inside another plug-in call's handling of one.
class DmxInput {
 public:
  // `sources`: 1 to DmxUniverse::kMostUniverses. `report` hears the lines for the user,
  // `on_failure` each plug-in whose handling of a change failed. Connects at once.
  DmxInput(HostSession& session, const std::vector<DmxSource>& sources,
           std::function<void(const std::string&)> report, HostSession::FailureReport on_failure);
  ~DmxInput();
  DmxInput(const DmxInput&) = delete;
  DmxInput& operator=(const DmxInput&) = delete;

  // Runs after frames have been handed on (the desktop panel shows the new values).
  void set_on_frames(std::function<void()> on_frames) { on_frames_ = std::move(on_frames); }

  // Whether a universe feeds that channel.
  bool FromOla(int32_t channel) const;
  // The value the last frame brought for that channel; none before the first frame.
  std::optional<int32_t> Received(int32_t channel) const;
  // Whether every universe is registered with its daemon now.
  bool registered() const;

 private:
  struct Frame {
    int slot;
    std::vector<uint8_t> values;
  };

  void Queue(int slot, std::span<const uint8_t> values);
  void HandOn();
  void HandOnFrame(const Frame& frame);

  HostSession& session_;
  HostSession::FailureReport on_failure_;
  std::function<void()> on_frames_;
  // Per channel of the table, the value the last frame brought, -1 before the first; the
  // table holds exactly the universes taken, so its size also says which channels OLA feeds.
  std::vector<int16_t> received_;
  std::deque<Frame> frames_;
  bool handing_on_ = false;
  std::vector<std::unique_ptr<OlaLink>> links_;
};

// The DMX input that `sources` ask for, none when they are empty. Its lines for the user go
// to `lines`; a plug-in's failure to handle a change goes to `failures` as the line a script
// prints for it.
std::unique_ptr<DmxInput> OpenDmxInput(HostSession& session, const std::vector<DmxSource>& sources,
                                       std::ostream& lines, std::ostream& failures);

}  // namespace qorv::host
