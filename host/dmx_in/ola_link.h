#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/event_loop.h"
#include "platform/unique_fd.h"

namespace ola {
class DmxBuffer;
namespace client {
class OlaClient;
class Result;
struct DMXMetadata;
}  // namespace client
namespace network {
class TCPSocket;
}  // namespace network
}  // namespace ola

namespace qorv::host {

// One connection to the OLA daemon at a port of the loopback interface, registered for the
// universes taken from it, through OLA's C++ client on a socket of our own. The socket and
// a retry timer are descriptors of the user-interface thread's event loop, so frames
// arrive between that thread's other events and nothing waits for the daemon. Without a
// daemon, and after the daemon went away, it tries again every two seconds; it says so
// once, and says which universes it takes each time it has registered them. A peer counts
// as a daemon only once it has answered a registration, within two seconds; until then
// OLA's client reads from it only whole messages of the daemon's protocol, and a peer that
// sends anything else, closes or stays silent is left, said once, and tried again later.
class OlaLink {
 public:
  // A universe of the daemon and the slot its frames go to (0 for the host's channels
  // 1 to 512, 1 for 513 to 1024, ...).
  struct Universe {
    uint32_t universe;
    int slot;
  };
  struct Listener {
    // A frame arrived: the values of its channels from the first, at most 512.
    std::function<void(int slot, std::span<const uint8_t> values)> on_frame;
    // A read from the daemon has ended; the frames it brought may be handed on now.
    std::function<void()> after_read;
    // A line for the user.
    std::function<void(const std::string& line)> report;
  };

  OlaLink(uint16_t port, std::vector<Universe> universes, Listener listener);
  ~OlaLink();
  OlaLink(const OlaLink&) = delete;
  OlaLink& operator=(const OlaLink&) = delete;

  // Makes the first attempt; without a daemon it reports so and keeps trying.
  void Start();
  // Whether the universes are registered with a daemon now.
  bool registered() const { return registered_ == universes_.size() && client_ != nullptr; }

 private:
  bool Connect();
  void Register();
  void OnRegistered(uint64_t connection, uint32_t universe, int slot,
                    const ola::client::Result& result);
  void OnFetched(uint64_t connection, const ola::client::Result& result,
                 const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer);
  void OnDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer);
  void OnReadable();
  bool WholeMessageWaits();
  void Prove();
  void ConnectionEnded();
  void OnTimer();
  void Disconnect();
  enum class Repeat { kNo, kYes };
  void SetTimer(time_t seconds, Repeat repeat);
  void StopTimer();
  std::string Universes() const;

  uint16_t port_;
  std::vector<Universe> universes_;
  Listener listener_;
  // Counts connections, so that an answer meant for a closed one is told apart.
  uint64_t connection_ = 0;
  size_t registered_ = 0;
  // Whether the peer has answered a registration on this connection.
  bool proven_ = false;
  bool said_not_ola_ = false;
  std::unique_ptr<ola::network::TCPSocket> socket_;
  std::unique_ptr<ola::client::OlaClient> client_;
  platform::ui::DescriptorWatch socket_watch_;
  platform::UniqueFd timer_;
  platform::ui::DescriptorWatch timer_watch_;
};

}  // namespace qorv::host
