#include "host/dmx_in/ola_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/network/TCPSocket.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "host/dmx_in/dmx_source.h"
#include "host/dmx_in/ola_frame.h"
#include "host/objects/dmx_universe.h"

namespace qorv::host {
namespace {

constexpr time_t kRetrySeconds = 2;
// A daemon answers a registration within milliseconds; a peer that has not within this long
// is not one.
constexpr time_t kAnswerSeconds = 2;
// The loopback interface completes a connection within microseconds; a daemon that does not
// take it within this long counts as not answering.
constexpr int kConnectMilliseconds = 250;

std::string ChannelRange(int slot) {
  const int32_t first = slot * DmxUniverse::kChannels + 1;
  return std::to_string(first) + "-" + std::to_string(first + DmxUniverse::kChannels - 1);
}

// A connection to the daemon, non-blocking and closed on exec (console tools the plug-ins
// start must not keep it open); none when nothing takes it in time, so a connect never
// holds up the user-interface thread for long.
std::unique_ptr<ola::network::TCPSocket> ConnectAtOnce(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  auto connection = std::make_unique<ola::network::TCPSocket>(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return connection;
  }
  pollfd connecting{.fd = fd, .events = POLLOUT, .revents = 0};
  int error = 0;
  socklen_t length = sizeof error;
  if (errno != EINPROGRESS || poll(&connecting, 1, kConnectMilliseconds) != 1 ||
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    return nullptr;
  }
  return connection;
}

// The connection is readable for the event loop only once `bytes` have come: until the peer
// has proven to be a daemon, the whole message it has begun, so that a half message waits
// without a busy loop; afterwards any byte.
void ReadableFrom(int fd, size_t bytes) {
  const int lowest = static_cast<int>(bytes);
  setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &lowest, sizeof lowest);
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
  SetTimer(kRetrySeconds, Repeat::kYes);
}

bool OlaLink::Connect() {
  std::unique_ptr<ola::network::TCPSocket> socket = ConnectAtOnce(port_);
  if (!socket) return false;
  auto client = std::make_unique<ola::client::OlaClient>(socket.get());
  if (!client->Setup()) return false;
  socket_ = std::move(socket);
  client_ = std::move(client);
  proven_ = false;
  client_->SetDMXCallback(ola::NewCallback(this, &OlaLink::OnDmx));
  socket_watch_ = platform::ui::DescriptorWatch(socket_->ReadDescriptor(), POLLIN,
                                                [this](short) { OnReadable(); });
  SetTimer(kAnswerSeconds, Repeat::kNo);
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
    // Before a daemon has answered, a failure is the client's own: the peer is gone or
    // silent, which its connection's end or the answer's deadline reports.
    if (!proven_) return;
    listener_.report("dmx-in: OLA on " + OlaAddress(port_) + " refused universe " +
                     std::to_string(universe) + ": " + result.Error());
    return;
  }
  Prove();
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
// away; otherwise OLA's client reads what came. A peer not yet proven gets to the client
// only one whole message of the daemon's protocol at a time: OLA's client reads anything
// else into nothing, over and over. Frames are handed on only once that read has ended, so
// a plug-in that lets events run while it handles one never reads from inside OLA's own read.
void OlaLink::OnReadable() {
  if (proven_ && socket_->IsClosed()) return ConnectionEnded();
  if (!proven_ && !WholeMessageWaits()) return;
  socket_->PerformRead();
  // The client closes a connection whose message it could not take.
  if (!socket_->ValidReadDescriptor()) return ConnectionEnded();
  listener_.after_read();
}

// Whether a whole message of the daemon's protocol waits at the head of the input; ends the
// connection when none can come.
bool OlaLink::WholeMessageWaits() {
  std::array<uint8_t, 4 + kMostOlaBytesBeforeAnswer> head;
  const ssize_t got =
      recv(socket_->ReadDescriptor(), head.data(), head.size(), MSG_PEEK | MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  const OlaFrameCheck check = got > 0 ? CheckOlaFrame({head.data(), static_cast<size_t>(got)})
                                      : OlaFrameCheck{OlaFrameCheck::Verdict::kForeign, 0};
  switch (check.verdict) {
    case OlaFrameCheck::Verdict::kComplete:
      return true;
    case OlaFrameCheck::Verdict::kIncomplete:
      ReadableFrom(socket_->ReadDescriptor(), check.bytes_needed);
      return false;
    case OlaFrameCheck::Verdict::kForeign:
      ConnectionEnded();
      return false;
  }
  return false;
}

// The first answer to a registration proves the peer a daemon: from now on OLA's client
// reads the connection as it comes.
void OlaLink::Prove() {
  if (proven_) return;
  proven_ = true;
  said_not_ola_ = false;
  StopTimer();
  ReadableFrom(socket_->ReadDescriptor(), 1);
}

// A connection ended: a daemon that had answered stopped; a peer that had not is no daemon.
// Either is said once, until a daemon answers again.
void OlaLink::ConnectionEnded() {
  const bool was_daemon = proven_;
  Disconnect();
  if (was_daemon) {
    listener_.report("dmx-in: OLA on " + OlaAddress(port_) +
                     " stopped; keeping the last DMX values, trying again every " +
                     std::to_string(kRetrySeconds) + " s");
  } else if (!said_not_ola_) {
    said_not_ola_ = true;
    listener_.report("dmx-in: the program on " + OlaAddress(port_) +
                     " takes the connection but does not answer as an OLA daemon (universe " +
                     Universes() + "); is the port right? olad's is 9010 unless started with " +
                     "-r PORT; trying again every " + std::to_string(kRetrySeconds) + " s");
  }
  SetTimer(kRetrySeconds, Repeat::kYes);
}

// Without a connection the timer says when to try again; with an unproven one, that the
// registration's answer is overdue.
void OlaLink::OnTimer() {
  uint64_t expirations = 0;
  (void)!read(timer_.get(), &expirations, sizeof expirations);
  if (!client_) {
    Connect();
  } else if (!proven_) {
    ConnectionEnded();
  }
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

void OlaLink::SetTimer(time_t seconds, Repeat repeat) {
  const itimerspec when{
      .it_interval = {.tv_sec = repeat == Repeat::kYes ? seconds : 0, .tv_nsec = 0},
      .it_value = {.tv_sec = seconds, .tv_nsec = 0}};
  timerfd_settime(timer_.get(), 0, &when, nullptr);
  if (!timer_watch_.active()) {
    timer_watch_ =
        platform::ui::DescriptorWatch(timer_.get(), POLLIN, [this](short) { OnTimer(); });
  }
}

void OlaLink::StopTimer() {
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
