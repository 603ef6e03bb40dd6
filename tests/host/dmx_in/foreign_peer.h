/*
 * Stands in for the wrong program on a port, so the host's handling of a non-daemon peer can be
 * tested. The constructor binds a loopback listener and starts one thread that accepts connections
 * until the destructor signals it through a pipe and joins it. The test thread reads only port()
 * and the count of accepted connections. Every connection not closed at once stays open until the
 * peer is destroyed.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

namespace qorv::host::testing {

// A listener on a free loopback port that is not an OLA daemon: it greets every connection as
// many services do, keeps it without a word, closes it at once, or begins a message of the
// daemon's protocol (a header that announces 100 bytes, then 10 of them) and stalls.
class ForeignPeer {
 public:
  enum class Manner { kGreets, kStaysSilent, kClosesAtOnce, kBeginsAMessage };

  explicit ForeignPeer(Manner manner)
      : manner_(manner), listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The port is left 0 so bind picks a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_.get(), 8) != 0 ||
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(stop_, O_CLOEXEC) != 0) {
      // On any failure port_ stays 0 and no thread starts, which callers detect through port().
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ForeignPeer() {
    if (thread_.joinable()) {
      (void)!write(stop_[1], "x", 1);
      thread_.join();
    }
    for (const int fd : stop_) close(fd);
  }
  ForeignPeer(const ForeignPeer&) = delete;
  ForeignPeer& operator=(const ForeignPeer&) = delete;

  uint16_t port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  void Serve() {
    pollfd watched[] = {{.fd = listener_.get(), .events = POLLIN, .revents = 0},
                        {.fd = stop_[0], .events = POLLIN, .revents = 0}};
    // The loop ends when poll fails or when the stop pipe becomes readable.
    while (poll(watched, 2, -1) > 0 && watched[1].revents == 0) {
      platform::UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (connection.get() < 0) continue;
      ++accepted_;
      if (manner_ == Manner::kGreets) {
        constexpr std::string_view kGreeting = "220 service ready\r\n";
        (void)!write(connection.get(), kGreeting.data(), kGreeting.size());
      }
      if (manner_ == Manner::kBeginsAMessage) {
        // Version 1 sits in the top four bits and a body length of 100 in the rest. The 14 bytes
        // sent are the four header bytes and ten zero body bytes, so the message never completes.
        const uint32_t header = uint32_t{1} << 28 | 100;
        uint8_t begun[14] = {};
        std::memcpy(begun, &header, sizeof header);
        (void)!write(connection.get(), begun, sizeof begun);
      }
      if (manner_ != Manner::kClosesAtOnce) kept_.push_back(std::move(connection));
    }
  }

  Manner manner_;
  platform::UniqueFd listener_;
  int stop_[2] = {-1, -1};
  uint16_t port_ = 0;
  // Atomic because the serve thread counts while the test thread reads.
  std::atomic<int> accepted_ = 0;
  // Touched only by the serve thread; the kept connections close when the peer is destroyed.
  std::vector<platform::UniqueFd> kept_;
  std::thread thread_;
};

}  // namespace qorv::host::testing
