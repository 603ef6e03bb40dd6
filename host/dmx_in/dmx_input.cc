#include "host/dmx_in/dmx_input.h"

#include <algorithm>
#include <map>

#include "host/script/contract_error.h"

namespace qorv::host {
namespace {

// Frames wait only while a plug-in lets events run in the middle of handing one on. Beyond
// this many, a new frame is merged into the last one waiting for its universe: a desk's
// frames carry whole states, so the latest values stay right.
constexpr size_t kMostWaitingFrames = 256;

// The universes by daemon port, in the order of the command line: one connection a daemon.
std::map<uint16_t, std::vector<OlaLink::Universe>> UniversesByPort(
    const std::vector<DmxSource>& sources) {
  std::map<uint16_t, std::vector<OlaLink::Universe>> by_port;
  for (size_t slot = 0; slot < sources.size(); ++slot) {
    by_port[sources[slot].port].push_back({sources[slot].universe, static_cast<int>(slot)});
  }
  return by_port;
}

}  // namespace

DmxInput::DmxInput(HostSession& session, const std::vector<DmxSource>& sources,
                   std::function<void(const std::string&)> report,
                   HostSession::FailureReport on_failure)
    : session_(session), on_failure_(std::move(on_failure)) {
  session_.helper().dmx().set_universes(static_cast<int>(sources.size()));
  received_.assign(static_cast<size_t>(session_.helper().dmx().channels()), -1);
  for (auto& [port, universes] : UniversesByPort(sources)) {
    links_.push_back(std::make_unique<OlaLink>(
        port, std::move(universes),
        OlaLink::Listener{
            .on_frame = [this](int slot, std::span<const uint8_t> values) { Queue(slot, values); },
            .after_read = [this] { HandOn(); },
            .report = report}));
  }
  for (const auto& link : links_) link->Start();
}

DmxInput::~DmxInput() = default;

bool DmxInput::FromOla(int32_t channel) const {
  return channel >= 1 && static_cast<size_t>(channel) <= received_.size();
}

std::optional<int32_t> DmxInput::Received(int32_t channel) const {
  if (!FromOla(channel) || received_[channel - 1] < 0) return std::nullopt;
  return received_[channel - 1];
}

bool DmxInput::registered() const {
  return std::ranges::all_of(links_, [](const auto& link) { return link->registered(); });
}

void DmxInput::Queue(int slot, std::span<const uint8_t> values) {
  if (frames_.size() >= kMostWaitingFrames) {
    const auto last = std::ranges::find(frames_.rbegin(), frames_.rend(), slot, &Frame::slot);
    if (last != frames_.rend()) {
      if (last->values.size() < values.size()) last->values.resize(values.size());
      std::ranges::copy(values, last->values.begin());
      return;
    }
  }
  frames_.push_back({slot, {values.begin(), values.end()}});
}

// A plug-in that lets events run while it handles a change may bring further frames; they
// wait here and are handed on after the current one, by the outer call.
void DmxInput::HandOn() {
  if (handing_on_ || frames_.empty()) return;
  handing_on_ = true;
  while (!frames_.empty()) {
    const Frame frame = std::move(frames_.front());
    frames_.pop_front();
    HandOnFrame(frame);
  }
  handing_on_ = false;
  if (on_frames_) on_frames_();
}

void DmxInput::HandOnFrame(const Frame& frame) {
  const int32_t first = frame.slot * DmxUniverse::kChannels + 1;
  const DmxUniverse& table = session_.helper().dmx();
  std::vector<HostSession::DmxChange> changes;
  changes.reserve(frame.values.size());
  for (size_t index = 0; index < frame.values.size(); ++index) {
    const int32_t channel = first + static_cast<int32_t>(index);
    const int16_t value = frame.values[index];
    int16_t& last = received_[channel - 1];
    if (last == value) continue;
    last = value;
    if (table.Value(channel) != value) changes.push_back({channel, value});
  }
  if (!changes.empty()) session_.SendDmxFrame(changes, on_failure_);
}

std::unique_ptr<DmxInput> OpenDmxInput(HostSession& session, const std::vector<DmxSource>& sources,
                                       std::ostream& lines, std::ostream& failures) {
  if (sources.empty()) return nullptr;
  return std::make_unique<DmxInput>(
      session, sources, [&lines](const std::string& line) { lines << line << std::endl; },
      [&failures](const LoadedPlugin& plugin, com::HRESULT hr) {
        failures << ErrorLine("dmx." + plugin.name(), hr) << std::endl;
      });
}

}  // namespace qorv::host
