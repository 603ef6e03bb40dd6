#include "host/dmx_in/ola_link.h"

#include <fcntl.h>
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "host/dmx_in/dmx_source.h"
#include "host/objects/dmx_universe.h"

namespace qorv::host {
namespace {

constexpr time_t kRetrySeconds = 2;

std::string ChannelRange(int slot) {
  const int32_t first = slot * DmxUniverse::kChannels + 1;
  return std::to_string(first) + "-" + std::to_string(first + DmxUniverse::kChannels - 1);
}

}  // namespace

OlaLink::OlaLink(uint16_t port, std::vector<Universe> universes, Listener listener)
    : port_(port),
      universes_(std::move(universes)),
      listener_(std::move(listener)),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

OlaLink::~OlaLink() { Disconnect(); }

void OlaLink::Start() {
  if (Connect()) return;
  listener_.report("dmx-in: no OLA daemon answers on " + OlaAddress(port_) + " (universe " +
                   Universes() +
                   "); olad must run (olad -f, or the ola service); trying again every " +
                   std::to_string(kRetrySeconds) + " s");
  Retry();
}

// A refused connection on the loopback interface fails at once, so the connect never
// holds up the user-interface thread.
bool OlaLink::Connect() {
  const ola::network::IPV4SocketAddress address(ola::network::IPV4Address::Loopback(), port_);
  std::unique_ptr<ola::network::TCPSocket> socket(ola::network::TCPSocket::Connect(address));
  if (!socket) return false;
  // Console tools the plug-ins start must not keep the daemon's connection open.
  fcntl(socket->ReadDescriptor(), F_SETFD, FD_CLOEXEC);
  socket->SetReadNonBlocking();
  auto client = std::make_unique<ola::client::OlaClient>(socket.get());
  if (!client->Setup()) return false;
  socket_ = std::move(socket);
  client_ = std::move(client);
  client_->SetDMXCallback(ola::NewCallback(this, &OlaLink::OnDmx));
  socket_watch_ = platform::ui::DescriptorWatch(socket_->ReadDescriptor(), POLLIN,
                                                [this](short) { OnReadable(); });
  StopRetrying();
  Register();
  return true;
}

void OlaLink::Register() {
  registered_ = 0;
  for (const Universe& universe : universes_) {
    client_->RegisterUniverse(universe.universe, ola::client::REGISTER,
                              ola::NewSingleCallback(this, &OlaLink::OnRegistered, connection_,
                                                     universe.universe, universe.slot));
  }
}

void OlaLink::OnRegistered(uint64_t connection, uint32_t universe, int slot,
                           const ola::client::Result& result) {
  if (connection != connection_ || !client_) return;
  if (!result.Success()) {
    listener_.report("dmx-in: OLA on " + OlaAddress(port_) + " refused universe " +
                     std::to_string(universe) + ": " + result.Error());
    return;
  }
  ++registered_;
  // The universe's values from before this registration come with the answer to a fetch.
  client_->FetchDMX(universe, ola::NewSingleCallback(this, &OlaLink::OnFetched, connection_));
  listener_.report("dmx-in: universe " + std::to_string(universe) + " of OLA on " +
                   OlaAddress(port_) + " feeds channels " + ChannelRange(slot));
}

void OlaLink::OnDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer) {
  const std::span<const uint8_t> values(buffer.GetRaw(),
                                        std::min<size_t>(buffer.Size(), DmxUniverse::kChannels));
  for (const Universe& universe : universes_) {
    if (universe.universe == metadata.universe) listener_.on_frame(universe.slot, values);
  }
}

void OlaLink::OnFetched(uint64_t connection, const ola::client::Result& result,
                        const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer) {
  if (connection == connection_ && result.Success()) OnDmx(metadata, buffer);
}

// The daemon's socket is readable: a hang-up or an end of file means the daemon went
// away; otherwise OLA's client reads what came. Frames are handed on only once that read
// has ended, so a plug-in that lets events run while it handles one never reads from
// inside OLA's own read.
void OlaLink::OnReadable() {
  if (socket_->IsClosed()) {
    Disconnect();
    listener_.report("dmx-in: OLA on " + OlaAddress(port_) +
                     " stopped; keeping the last DMX values, trying again every " +
                     std::to_string(kRetrySeconds) + " s");
    Retry();
    return;
  }
  socket_->PerformRead();
  listener_.after_read();
}

void OlaLink::OnRetryTime() {
  uint64_t expirations = 0;
  (void)!read(timer_.get(), &expirations, sizeof expirations);
  Connect();
}

void OlaLink::Disconnect() {
  // Answers that OLA's client gives while it stops belong to the ended connection.
  ++connection_;
  socket_watch_.Reset();
  if (client_) client_->Stop();
  client_.reset();
  socket_.reset();
  registered_ = 0;
}

void OlaLink::Retry() {
  const itimerspec every{.it_interval = {.tv_sec = kRetrySeconds, .tv_nsec = 0},
                         .it_value = {.tv_sec = kRetrySeconds, .tv_nsec = 0}};
  timerfd_settime(timer_.get(), 0, &every, nullptr);
  timer_watch_ =
      platform::ui::DescriptorWatch(timer_.get(), POLLIN, [this](short) { OnRetryTime(); });
}

void OlaLink::StopRetrying() {
  timer_watch_.Reset();
  const itimerspec never{};
  timerfd_settime(timer_.get(), 0, &never, nullptr);
}

std::string OlaLink::Universes() const {
  std::string names;
  for (const Universe& universe : universes_) {
    names += (names.empty() ? "" : ", ") + std::to_string(universe.universe);
  }
  return names;
}

}  // namespace qorv::host
